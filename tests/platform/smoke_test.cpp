/*
 * Checks that a fresh test root has its internal folder at once and the card folder only after
 * AddCard.
 */
#include <gtest/gtest.h>

#include "tests/support/test_root.h"

TEST(TestRoot, MakesInternalFolderAndCardOnRequest) {
  ostrel::testing::TestRoot root;
  EXPECT_TRUE(std::filesystem::is_directory(root.Internal()));
  EXPECT_FALSE(std::filesystem::exists(root.Card()));
  root.AddCard();
  EXPECT_TRUE(std::filesystem::is_directory(root.Card()));
}
