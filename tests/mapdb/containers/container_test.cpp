/*
 * Checks how map containers are laid out, loaded and read through subfile handles. Images come
 * from ContainerWriter, some are patched afterwards with PokeU32, and the fixture attaches them as
 * container 0, the base, or 1, the detail container. An attach has to succeed before lookups and
 * opens can find anything. An opened subfile is read, sought and closed through its handle, and
 * failures show in the return value and in ContainerErrno, which the tests share and the fixture
 * resets.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/mapdb/container_fixture.h"

namespace ostrel {
namespace {

using ostrel::mapwrite::ContainerWriter;
using ostrel::mapwrite::PokeU32;

// Returns what was read, up to size bytes. A failed read and one at the end both give an empty
// string, so tests that need to tell them apart call ReadContainerSubfile directly.
std::string ReadAll(SubfileHandle handle, size_t size) {
  std::string out(size, '\0');
  int64_t n = ReadContainerSubfile(handle, out.data(), size);
  out.resize(n < 0 ? 0 : size_t(n));
  return out;
}

TEST(ContainerWriterGolden, OneEntryLaysOutCountsEntryAndData) {
  std::string bytes = mapwrite::ContainerWriter().Add("a.b", "xyz").Bytes();
  // Little-endian used count and capacity, then a 24-byte entry: 9 bytes of name, 4 of extension,
  // 3 of padding, the data offset and the size. The data starts at 8 + 24 = 32, which is 0x20. The
  // length 35 is given because the literal is full of NULs.
  const std::string golden("\x01\0\0\0\x01\0\0\0"
                           "a\0\0\0\0\0\0\0\0"
                           "b\0\0\0"
                           "\0\0\0"
                           "\x20\0\0\0"
                           "\x03\0\0\0"
                           "xyz",
                           35);
  EXPECT_EQ(bytes, golden);
}

struct CountsCase {
  // Signed, so that a count of -1 can be written into the image.
  int32_t used, capacity;
  bool valid;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const CountsCase& c, std::ostream* os) {
  *os << c.used << " of " << c.capacity << (c.valid ? ", valid" : ", invalid");
}

class ContainerCounts : public ContainerFixture, public ::testing::WithParamInterface<CountsCase> {};

TEST_P(ContainerCounts, DirectoryIsRefusedOutsideItsLimits) {
  mapwrite::ContainerWriter writer;
  for (int i = 0; i < 3; ++i) writer.Add("f" + std::to_string(i) + ".dat", "data");
  std::string bytes = writer.Bytes();
  // The counts are patched after writing, so the image can claim numbers that its three entries
  // don't bear out.
  mapwrite::PokeU32(bytes, 0, uint32_t(GetParam().used));
  mapwrite::PokeU32(bytes, 4, uint32_t(GetParam().capacity));
  bytes.resize(bytes.size() + 24 * 301, '\0');  // room for any capacity
  EXPECT_EQ(AttachBytes(0, bytes), GetParam().valid);
  // Attach marks the container open before it loads the directory, so a refusal has to clear that
  // mark again.
  EXPECT_EQ(GetContainerFileState(0).open, GetParam().valid);
}

// Valid means a capacity of 1 to 300 and a used count of at least 1, at most the capacity and
// below 300. So 299 of 300 passes, but 300 of 300 does not.
INSTANTIATE_TEST_SUITE_P(Limits, ContainerCounts,
                         ::testing::Values(CountsCase{3, 3, true}, CountsCase{1, 300, true},
                                           CountsCase{299, 300, true}, CountsCase{300, 300, false},
                                           CountsCase{1, 0, false}, CountsCase{1, 301, false},
                                           CountsCase{3, 2, false}, CountsCase{0, 3, false},
                                           CountsCase{-1, 3, false}));

TEST_F(ContainerFixture, ATruncatedDirectoryIsRefused) {
  std::string bytes = mapwrite::ContainerWriter().Add("a.b", "x").Add("c.d", "y").Bytes();
  // Two entries need 8 + 48 = 56 bytes; the file stops at 42, ten bytes into the second entry.
  EXPECT_FALSE(AttachBytes(0, bytes.substr(0, 8 + 24 + 10)));
}

TEST_F(ContainerFixture, NamesMatchWithoutCaseAndOnlyWhole) {
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("lay_info.ini", "abc").Add("basemap", "n").Bytes()));
  EXPECT_TRUE(ContainerHasSubfile(0, "LAY_INFO.INI"));
  EXPECT_TRUE(ContainerHasSubfile(0, "lay_info.ini"));
  EXPECT_TRUE(ContainerHasSubfile(0, "BASEMAP"));  // no extension
  EXPECT_FALSE(ContainerHasSubfile(0, "lay_info.in"));
  // The name field holds 8 characters and a NUL. Cutting the asked name to fit would turn it into
  // "lay_info" and find the wrong subfile.
  EXPECT_FALSE(ContainerHasSubfile(0, "lay_infox.ini"));  // 9-character base part
  EXPECT_FALSE(ContainerHasSubfile(0, "lay"));
  EXPECT_FALSE(ContainerHasSubfile(1, "lay_info.ini"));  // the detail container is closed
}

TEST_F(ContainerFixture, EntriesBeyondTheUsedCountAreNeverFound) {
  // The entry for c.d and its data are in the file; just the used count of 1 hides them.
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("a.b", "1").Add("c.d", "2").SetUsed(1).Bytes()));
  EXPECT_TRUE(ContainerHasSubfile(0, "a.b"));
  EXPECT_FALSE(ContainerHasSubfile(0, "c.d"));
}

TEST_F(ContainerFixture, DamagedEntriesAreRejectedAndTheRestStaysUsable) {
  std::string bytes = mapwrite::ContainerWriter()
                          .Add("longname.ext", "1")  // 8 + 3 characters, terminated
                          .Add("x.y", "2")
                          .Add("w.z", "3")
                          .Add("ok.dat", "4")
                          .Bytes();
  // Entry 0: fill the name field without a terminator.
  for (int i = 0; i < 9; ++i) bytes[mapwrite::ContainerWriter::EntryOffset(0) + size_t(i)] = 'N';
  // Entry 1: data beyond the end of the file; entry 2: offset + size wraps.
  mapwrite::PokeU32(bytes, mapwrite::ContainerWriter::EntryOffset(1) + 20, 1000);
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which lies inside the file, so a check of the
  // plain sum would let this entry through.
  mapwrite::PokeU32(bytes, mapwrite::ContainerWriter::EntryOffset(2) + 16, 0xFFFFFFF0u);
  mapwrite::PokeU32(bytes, mapwrite::ContainerWriter::EntryOffset(2) + 20, 0x20);
  // Damage inside an entry costs that entry alone, not the container.
  ASSERT_TRUE(AttachBytes(0, bytes));
  // The unterminated name must match neither as its full nine characters nor cut to eight.
  EXPECT_FALSE(ContainerHasSubfile(0, "NNNNNNNNN.ext"));
  EXPECT_FALSE(ContainerHasSubfile(0, "NNNNNNNN.ext"));
  EXPECT_FALSE(ContainerHasSubfile(0, "x.y"));
  EXPECT_FALSE(ContainerHasSubfile(0, "w.z"));
  SubfileHandle handle = OpenContainerSubfile("ok.dat", kSubfileReadMode);
  ASSERT_FALSE(SubfileHandleFailed(handle));
  EXPECT_EQ(ReadAll(handle, 10), "4");
}

TEST_F(ContainerFixture, SubfileReadsAreClippedAtTheEndAndSeekingClearsTheEndMark) {
  std::string data(100, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char('A' + i % 26);
  // With pad.bin in front, data.bin doesn't start where the data area does, so positions taken
  // from the wrong base would return other letters.
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("pad.bin", "zz").Add("data.bin", data).Bytes()));
  SubfileHandle handle = OpenContainerSubfile("DATA.BIN", kSubfileReadMode);
  ASSERT_FALSE(SubfileHandleFailed(handle));
  EXPECT_EQ(ContainerErrno(), 0);
  EXPECT_EQ(SeekContainerSubfile(handle, 60, 0), 60);
  // 100 bytes are asked for but 40 are left; the read stops there instead of running on.
  EXPECT_EQ(ReadAll(handle, 100), data.substr(60));  // 40 bytes
  EXPECT_EQ(ReadAll(handle, 10), "");
  EXPECT_EQ(SeekContainerSubfile(handle, 0, 0), 0);
  EXPECT_EQ(ReadAll(handle, 5), data.substr(0, 5));  // the end mark is gone
  EXPECT_EQ(ReadAll(handle, 0), "");                  // zero-byte read sets it
  EXPECT_EQ(ReadAll(handle, 5), "");
  // The end mark set by the empty read did not move the position, so it is still 5, and three back
  // is 2.
  EXPECT_EQ(SeekContainerSubfile(handle, -3, 1), 2);
  EXPECT_EQ(ReadAll(handle, 3), data.substr(2, 3));
}

TEST_F(ContainerFixture, SeeksStopAtTheEndAndRefuseTargetsBeforeTheStart) {
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("pad.bin", "zz").Add("d.bin", std::string(50, 'd')).Bytes()));
  SubfileHandle handle = OpenContainerSubfile("d.bin", kSubfileReadMode);
  // The last argument is the origin: 0 the start, 1 the current position, 2 the end. Ten past the
  // end stops at 50.
  EXPECT_EQ(SeekContainerSubfile(handle, 10, 2), 50);
  EXPECT_EQ(SeekContainerSubfile(handle, 20, 0), 20);
  EXPECT_EQ(SeekContainerSubfile(handle, -1, 0), -1);
  EXPECT_EQ(ContainerErrno(), kContainerInvalid);
  EXPECT_EQ(SeekContainerSubfile(handle, -21, 1), -1);  // would land in "pad.bin"
  EXPECT_EQ(SeekContainerSubfile(handle, 0, 1), 20);    // position kept
  // Exactly the start is still allowed; one byte further back would be refused.
  EXPECT_EQ(SeekContainerSubfile(handle, -50, 2), 0);
  EXPECT_EQ(SeekContainerSubfile(handle, 0, 3), -1);
  EXPECT_EQ(ContainerErrno(), kContainerInvalid);
  // Cut to 32 bits this offset would be 0 and pass as a seek to the end.
  EXPECT_EQ(SeekContainerSubfile(handle, INT64_MIN, 2), -1);
}

TEST_F(ContainerFixture, BadHandlesAndWriteModesFail) {
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("a.b", "x").Bytes()));
  // Mode 0 is the reading mode; the other three are refused although the subfile exists.
  for (int mode : {1, 2, 3}) {
    EXPECT_TRUE(SubfileHandleFailed(OpenContainerSubfile("a.b", mode)));
    EXPECT_EQ(ContainerErrno(), kContainerInvalid);
  }
  EXPECT_TRUE(SubfileHandleFailed(OpenContainerSubfile("none.b", 0)));
  EXPECT_EQ(ContainerErrno(), kContainerNoEntry);
  char byte;
  // The low 16 bits of a handle name the container. The first and last values name container 0,
  // which has nothing open at this point, and 7 names a container other than the two in use.
  for (SubfileHandle bad : {0x00050000u, 0x00000007u, kNoSubfile, 0x7FFF0000u}) {
    EXPECT_EQ(CloseContainerSubfile(bad), -1);
    EXPECT_EQ(ContainerErrno(), kContainerBadHandle);
    EXPECT_EQ(ReadContainerSubfile(bad, &byte, 1), -1);
    EXPECT_EQ(SeekContainerSubfile(bad, 0, 0), -1);
  }
  SubfileHandle handle = OpenContainerSubfile("a.b", 0);
  EXPECT_EQ(CloseContainerSubfile(handle), 0);
  // The first close gave the handle up, so the second one fails like any bad handle.
  EXPECT_EQ(CloseContainerSubfile(handle), -1);  // closed twice
}

TEST_F(ContainerFixture, SlotsAreLimitedByTheCapacityAndTheDetailContainerTakesOver) {
  // The writer sets the capacity to the number of entries, and the capacity also limits the open
  // subfiles: one for the base, two for the detail container. No handle is closed here, so the
  // slots fill up.
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("base.dat", "b").Bytes(), "b.vkx"));
  ASSERT_TRUE(AttachBytes(1, mapwrite::ContainerWriter().Add("only.dat", "d").Add("base.dat", "D").Bytes(), "d.imi"));
  SubfileHandle first = OpenContainerSubfile("base.dat", 0);
  EXPECT_EQ(first & 0xFFFF, 0u);  // a name in both comes from the base
  SubfileHandle second = OpenContainerSubfile("only.dat", 0);
  ASSERT_FALSE(SubfileHandleFailed(second));
  EXPECT_EQ(second & 0xFFFF, 1u);
  // The base was searched first and lacks only.dat; that miss must leave no error once the detail
  // container has it.
  EXPECT_EQ(ContainerErrno(), 0);
  EXPECT_EQ(ReadAll(second, 1), "d");
  // The base's one slot is taken: base.dat now comes from the detail container.
  SubfileHandle third = OpenContainerSubfile("base.dat", 0);
  ASSERT_FALSE(SubfileHandleFailed(third));
  EXPECT_EQ(ReadAll(third, 1), "D");
  EXPECT_TRUE(SubfileHandleFailed(OpenContainerSubfile("base.dat", 0)));
  // All three slots are taken now. The name exists, so the error is the one for slots and not
  // kContainerNoEntry.
  EXPECT_EQ(ContainerErrno(), kContainerNoSlot);
}

}  // namespace
}  // namespace ostrel
