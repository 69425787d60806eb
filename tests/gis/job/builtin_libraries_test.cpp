// The two built-in feature libraries.
#include <gtest/gtest.h>

#include "gis/job/builtin_libraries.h"
#include "tests/gis/job_fixture.h"

namespace ostrel::testing {
namespace {

using BuiltInLibrariesTest = JobFileTest;

// Runs EnsureBuiltInLibraries with both libraries missing, with one already there and with storage
// set to the card, then compares the files left behind with the expected bytes.
TEST_F(BuiltInLibrariesTest, WrittenWhenMissingExactlyAsListed) {
  EnsureBuiltInLibraries();
  EXPECT_EQ(Get("GENERIC.QVF"), jobwrite::GenericLibraryFile());
  EXPECT_EQ(Get("TUTORIAL.QVF"), jobwrite::TutorialLibraryFile());
  EXPECT_FALSE(Exists("GENERIC.QVF.TMP"));
  EXPECT_FALSE(Exists("TUTORIAL.QVF.TMP"));

  JobDocument tutorial;
  ASSERT_TRUE(tutorial.LoadFile("TUTORIAL.QVF"));
  EXPECT_EQ(Describe(tutorial), "kind 0 name  | Str Light:1/245 Road:1/524 Park:1/525 Soil dpth:23/4 | ");
  auto& condition = static_cast<MenuAttributeDefinition&>(*tutorial.featureTypes[0]->definitions[0]);
  // 65535 means that no menu item is the default.
  EXPECT_EQ(condition.defaultIndex, 65535);
  EXPECT_EQ(condition.items[2], "Needs paint");
}

TEST_F(BuiltInLibrariesTest, ExistingLibrariesAreLeftAlone) {
  // The text is no valid library, so it survives only if an existing file is kept unread. The
  // other library is still written.
  Put("GENERIC.QVF", "my own library");
  EnsureBuiltInLibraries();
  EXPECT_EQ(Get("GENERIC.QVF"), "my own library");
  EXPECT_EQ(Get("TUTORIAL.QVF"), jobwrite::TutorialLibraryFile());
}

TEST_F(BuiltInLibrariesTest, WrittenToTheCardWhenDataGoesThere) {
  root_.AddCard();
  // With the setting at 1 the file must go to the card and not also to the internal store.
  WriteSetting(setting::DataStorage, int32_t(1));
  EnsureBuiltInLibraries();
  EXPECT_TRUE(std::filesystem::exists(root_.Card() / "GENERIC.QVF"));
  EXPECT_FALSE(Exists("GENERIC.QVF"));
}

}  // namespace
}  // namespace ostrel::testing
