/*
 * Opens named data through MapDataFile, which chooses between a container subfile and plain files
 * on numbered roots, and through SubfileStream, which reads one subfile by absolute offset. The
 * tests plant different text under one name, so the bytes read back tell which source was opened.
 * A stream comes from Create, needs Open before Read and ends with Destroy; a failed read holds it
 * in error until Close and Open.
 */
#include <gtest/gtest.h>

#include "mapdb/containers/data_file_stream.h"
#include "tests/mapdb/container_fixture.h"

namespace ostrel {
namespace {

using ostrel::mapwrite::ContainerWriter;

TEST_F(ContainerFixture, KindMinusOneTakesTheSubfileBeforePlainFiles) {
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("cfg.ini", "inside").Bytes()));
  Put(2, "cfg.ini", "card");
  MapDataFile file;
  ASSERT_EQ(file.Open("cfg.ini", kDataFileAny), 1);
  EXPECT_EQ(file.Kind(), kDataFileSubfile);
  char buffer[6];
  EXPECT_EQ(file.Read(6, buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "inside");
  // Seek counts from the start, not from the six bytes already read: offset 2 of "inside" followed
  // by two bytes gives "si".
  EXPECT_EQ(file.Seek(2), 2);
  EXPECT_EQ(file.Read(2, buffer), 2);
  EXPECT_EQ(std::string(buffer, 2), "si");
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Read(1, buffer), -1);
  EXPECT_EQ(file.Seek(0), -1);
}

TEST_F(ContainerFixture, PlainFilesAreTriedCardFirstAndKindsStayOnTheirRoot) {
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("cfg.ini", "inside").Bytes()));
  Put(2, "other.ini", "card");
  Put(0, "other.ini", "internal");
  MapDataFile file;
  ASSERT_EQ(file.Open("other.ini", kDataFileAny), 1);
  EXPECT_EQ(file.Kind(), kDataFileCard);
  ASSERT_EQ(file.Open("other.ini", kDataFileInternal), 1);
  char buffer[8];
  EXPECT_EQ(file.Read(8, buffer), 8);
  EXPECT_EQ(std::string(buffer, 8), "internal");
  EXPECT_EQ(file.Open("cfg.ini", kDataFileInternal), 0);  // never looks into the containers
  EXPECT_EQ(file.Open("other.ini", kDataFileSubfile), 0);  // never opens a plain file
  // A refused Open also drops the file that the earlier successful Open had left in place.
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(ContainerFixture, AShortSubfileReadPutsTheStreamInErrorUntilReopened) {
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("s.bin", "12345").Bytes()));
  SubfileStream* stream = SubfileStream::Create("s.bin");
  ASSERT_EQ(SubfileStream::Open(stream), 1);
  char buffer[10];
  EXPECT_EQ(SubfileStream::Read(stream, 0, 3, 5, buffer), -1);  // only 2 remain
  EXPECT_NE(stream->error, 0u);
  // Offset 0 is in range, yet this read fails because the error left by the short read is sticky.
  EXPECT_EQ(SubfileStream::Read(stream, 0, 0, 1, buffer), -1);
  EXPECT_EQ(SubfileStream::Seek(stream, 0, 0), kSubfileStreamUnusable);
  SubfileStream::Close(stream);
  ASSERT_EQ(SubfileStream::Open(stream), 1);
  EXPECT_EQ(SubfileStream::Read(stream, 0, 3, 2, buffer), 2);
  EXPECT_EQ(SubfileStream::Read(stream, 0, -1, 1, buffer), -1);  // before the start
  SubfileStream::Destroy(stream);
  EXPECT_EQ(SubfileStream::Seek(nullptr, 0, 0), kSubfileStreamUnusable);
  EXPECT_EQ(SubfileStream::Open(nullptr), 0);
}

TEST(SubfileStreamNames, FourteenCharactersOrMoreAreRefused) {
  // Fourteen characters are one too many; the 13 of "abcdefghi.klm" still fit.
  EXPECT_EQ(SubfileStream::Create("abcdefghijklmn"), nullptr);
  EXPECT_EQ(SubfileStream::Create(""), nullptr);
  SubfileStream* stream = SubfileStream::Create("abcdefghi.klm");
  ASSERT_NE(stream, nullptr);
  EXPECT_STREQ(stream->name, "abcdefghi.klm");
  EXPECT_FALSE(stream->IsOpen());
  SubfileStream::Destroy(stream);
}

}  // namespace
}  // namespace ostrel
