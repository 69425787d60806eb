/*
 * Exercises the stream functions for files on the storage roots: opening, creating, reading,
 * writing, seeking and closing, and also deleting, replacing, truncating and clearing the archive
 * attribute by name. An open call gives a StorageFile pointer, or null with the reason in an
 * optional error argument, and the tests hand that pointer to the other calls until StorageClose.
 * Written bytes may wait in the stream's buffer, so contents are compared on the host after a
 * flush or close. Names are matched without case, and names that would leave the root are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "frame/storage/storage_entries.h"
#include "frame/storage/storage_files.h"
#include "platform/storage/device_root.h"
#include "platform/storage/dos_attributes.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

class StorageFilesTest : public ::testing::Test {
 protected:
  StorageFilesTest() { storage::SetDeviceRoot(root_.Path()); }

  // Gives kStorageOk when a file was opened, otherwise the error reported. Closing null yields
  // kStorageOk, so one check serves both outcomes.
  StorageError CreateError(const char* name, int root) {
    StorageError error = kStorageOk;
    StorageFile* file = StorageCreate(name, root, &error);
    EXPECT_EQ(StorageClose(file), kStorageOk);
    return file ? kStorageOk : error;
  }

  ostrel::testing::TestRoot root_;
};

// What write streams still hold in their buffers, until a flush or close
// hands it to the medium; read streams hold nothing to write.
TEST_F(StorageFilesTest, BytesHeldBackAreTheWriteStreamsBufferedBytes) {
  // The figure covers all streams together, so the test compares against what was held at its
  // start.
  const uint64_t before = StorageBytesHeldBack();
  StorageFile* first = StorageCreate("A.BIN", 0);
  StorageFile* second = StorageCreate("B.BIN", 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(StorageWrite(first, "0123456789", 10), kStorageOk);
  EXPECT_EQ(StorageWrite(second, "abc", 3), kStorageOk);
  // 10 bytes from the first stream and 3 from the second; flushing the first then takes off its
  // 10.
  EXPECT_EQ(StorageBytesHeldBack(), before + 13);
  EXPECT_EQ(StorageFlush(first), kStorageOk);
  EXPECT_EQ(StorageBytesHeldBack(), before + 3);
  EXPECT_EQ(StorageClose(second), kStorageOk);
  EXPECT_EQ(StorageBytesHeldBack(), before);
  StorageFile* reader = StorageOpenRead("A.BIN", 0);
  ASSERT_NE(reader, nullptr);
  char read[4] = {};
  EXPECT_EQ(StorageRead(reader, read, sizeof read), sizeof read);
  EXPECT_EQ(StorageBytesHeldBack(), before);
  EXPECT_EQ(StorageClose(reader), kStorageOk);
  EXPECT_EQ(StorageClose(first), kStorageOk);
}

TEST_F(StorageFilesTest, WriteThenReadBack) {
  // Starting from an error value shows that a successful open writes kStorageOk itself.
  StorageError error = kStorageShortWrite;
  StorageFile* out = StorageOpenWrite("MEMORY.DAT", 0, &error);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(error, kStorageOk);
  EXPECT_EQ(StorageWrite(out, "line one\nline two\n", 18), kStorageOk);
  EXPECT_EQ(StorageFlush(out), kStorageOk);
  EXPECT_EQ(root_.ReadFile("DaVadero/MEMORY.DAT"), "line one\nline two\n");  // flushed through
  EXPECT_EQ(StorageClose(out), kStorageOk);

  // With no card folder root 5 falls back to the internal root, and the lower-case name finds the
  // same file.
  StorageFile* in = StorageOpenRead("memory.dat", 5);
  ASSERT_NE(in, nullptr);
  std::array<char, 64> line;
  EXPECT_EQ(StorageReadLine(in, line), 9u);
  EXPECT_STREQ(line.data(), "line one\n");
  EXPECT_EQ(StorageSeek(in, 5, SEEK_SET), 0);
  char bytes[32] = {};
  // 18 bytes less the 5 skipped leave 13. Asking for 32 comes up short, which sets the end mark
  // checked below.
  EXPECT_EQ(StorageRead(in, bytes, sizeof bytes), 13u);
  EXPECT_STREQ(bytes, "one\nline two\n");
  EXPECT_TRUE(StorageIsEof(in));
  EXPECT_EQ(StorageReadLine(in, line), 0u);
  EXPECT_EQ(StorageSeek(in, -100, SEEK_SET), -1);
  EXPECT_EQ(StorageClose(in), kStorageOk);
}

// A stream being read keeps where it stands and leaves out a seek to that
// place; every mix of seeks, reads, line reads, tells and flushes must still
// give the file's bytes at the right place, and the end mark as a real seek
// leaves it (cleared by every seek that succeeds).
TEST_F(StorageFilesTest, MixedSeeksAndReadsGiveTheBytesAtTheirPlace) {
  constexpr long kSize = 20000;  // several times a stream buffer
  std::string data(kSize, '\0');
  // i * 7 alone repeats every 256 bytes; the i / 251 term shifts it, so bytes 256 apart differ (0
  // at place 0, 1 at place 256) and a read from the wrong place shows.
  for (long i = 0; i < kSize; ++i) data[size_t(i)] = char((i * 7 + i / 251) & 0xFF);
  // These add to line ends the pattern already makes: place 38 gives 266 & 0xFF = 10, so a line
  // read from 30 ends there and not at 40.
  for (long i : {40L, 5000L, 12345L}) data[size_t(i)] = '\n';
  root_.WriteFile("DaVadero/mixed.bin", data);

  enum Kind { kSet, kCur, kEnd, kRead, kLine, kFlush };
  struct Step {
    Kind kind;
    long value;  // the seek's offset or the count to read
  };
  // The order matters, since each step starts where the last one left the stream. Among them are
  // seeks to the current place (10 after reading ten bytes, 7 twice), steps back over bytes just
  // read, a refused negative target, and places at and past the end.
  const Step steps[] = {
      {kRead, 10},    {kSet, 10},     {kRead, 5},       {kSet, 5000},  {kRead, 100},    {kCur, -100},
      {kRead, 100},   {kSet, 5100},   {kRead, 3},       {kCur, 0},     {kRead, 4096},   {kSet, 30},
      {kLine, 0},     {kSet, 30},     {kRead, 4},       {kLine, 0},    {kSet, 12000},   {kLine, 0},
      {kCur, -1},     {kRead, 2},     {kSet, -5},       {kRead, 1},    {kEnd, -50},     {kRead, 100},
      {kSet, kSize},  {kRead, 1},     {kSet, kSize},    {kCur, -20},   {kRead, 20},     {kRead, 5},
      {kSet, 9000},   {kFlush, 0},    {kSet, 9000},     {kRead, 8},    {kEnd, 0},       {kCur, -kSize},
      {kRead, 16},    {kSet, kSize + 10}, {kRead, 4},   {kSet, 16},    {kRead, 16},     {kSet, 7},
      {kSet, 7},      {kRead, 1},
  };
  StorageFile* in = StorageOpenRead("mixed.bin", 0);
  ASSERT_NE(in, nullptr);
  long at = 0;       // where the file's stream must stand
  bool end = false;  // whether the end mark must be set
  std::string got;
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& step = steps[k];
    SCOPED_TRACE(::testing::Message() << "step " << k);
    switch (step.kind) {
      case kSet:
      case kCur:
      case kEnd: {
        const int whence = step.kind == kSet ? SEEK_SET : step.kind == kCur ? SEEK_CUR : SEEK_END;
        // A kEnd step of -50 gives 19950, so the read of 100 after it gets 50 bytes and sets the
        // end mark.
        const long target = step.value + (step.kind == kSet ? 0 : step.kind == kCur ? at : kSize);
        EXPECT_EQ(StorageSeek(in, step.value, whence), target >= 0 ? 0 : -1);
        // A refused seek leaves place and end mark alone: after kSet -5 the next read goes on from
        // 12248.
        if (target >= 0) at = target, end = false;
        break;
      }
      case kRead: {
        got.assign(size_t(step.value), '?');
        // Past the end kSize - at is negative, -10 after the seek to kSize + 10, and the lower
        // bound turns that into an empty read.
        const long expected = std::max(0L, std::min(step.value, kSize - at));
        ASSERT_EQ(StorageRead(in, got.data(), got.size()), size_t(expected));
        // The start is capped at kSize because substr throws when it begins beyond the string's
        // end.
        EXPECT_EQ(got.substr(0, size_t(expected)), data.substr(size_t(std::min(at, kSize)), size_t(expected)));
        at += expected;
        // Reading exactly up to the end does not set the mark: 20 bytes from 19980 leave it clear,
        // and the following read of 5 sets it.
        if (expected < step.value) end = true;
        break;
      }
      case kLine: {
        std::array<char, 8192> line;
        // The stream passes the line end; the length counts up to a zero
        // byte, which the line from 12000 holds.
        const size_t newline = data.find('\n', size_t(at));
        // One byte of the buffer is kept for the terminator, so a line without an early end gives
        // at most 8191 bytes.
        const size_t taken = std::min(newline - size_t(at) + 1, line.size() - 1);
        const std::string expected = data.substr(size_t(at), taken);
        // From 12000 the first zero byte is at 12208 and the first line end at 12246: the call
        // returns 208 while the stream moves on 247 bytes.
        ASSERT_EQ(StorageReadLine(in, line), std::min(expected.find('\0'), taken));
        EXPECT_EQ(std::string(line.data(), taken), expected);
        at += long(taken);
        break;
      }
      case kFlush:
        EXPECT_EQ(StorageFlush(in), kStorageOk);
        break;
    }
    // Place and end mark are checked after every step, so a wrong one is reported at the step that
    // caused it.
    EXPECT_EQ(StorageTell(in), at);
    EXPECT_EQ(StorageIsEof(in), end);
  }
  EXPECT_EQ(StorageClose(in), kStorageOk);
}

TEST_F(StorageFilesTest, ReadLineStopsAtTheBufferSize) {
  root_.WriteFile("DaVadero/long.txt", "abcdefghij\n");
  StorageFile* in = StorageOpenRead("long.txt", 0);
  ASSERT_NE(in, nullptr);
  std::array<char, 4> small;
  // Four bytes hold three characters and the terminator; the rest of the line stays in the stream.
  EXPECT_EQ(StorageReadLine(in, small), 3u);
  EXPECT_STREQ(small.data(), "abc");
  std::array<char, 1> tiny;
  // A one-byte buffer has room for the terminator alone, so 0 comes back although the file is not
  // at its end.
  EXPECT_EQ(StorageReadLine(in, tiny), 0u);
  StorageClose(in);
}

TEST_F(StorageFilesTest, CreateTruncatesAnExistingFile) {
  root_.WriteFile("DaVadero/R___A24.123", "old contents");
  StorageFile* file = StorageCreate("R___A24.123", 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(StorageWrite(file, "new", 3), kStorageOk);
  EXPECT_EQ(StorageClose(file), kStorageOk);
  // The new text is shorter than the old, so leftovers of the old contents would show behind it.
  EXPECT_EQ(root_.ReadFile("DaVadero/R___A24.123"), "new");
}

TEST_F(StorageFilesTest, CreateNewNeverOpensAnExistingFile) {
  root_.WriteFile("DaVadero/R___A24.123", "old contents");
  StorageError error = kStorageOk;
  EXPECT_EQ(StorageCreateNew("R___A24.123", 0, &error), nullptr);
  EXPECT_EQ(error, kStorageNameUnusable) << "the recorder's cue to try the next name";
  EXPECT_EQ(root_.ReadFile("DaVadero/R___A24.123"), "old contents");
  EXPECT_EQ(StorageCreateNew("r___a24.123", 0, &error), nullptr) << "names match without case";
  EXPECT_EQ(error, kStorageNameUnusable);
  StorageFile* file = StorageCreateNew("R___B24.123", 0, &error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(StorageWrite(file, "new", 3), kStorageOk);
  EXPECT_EQ(StorageClose(file), kStorageOk);
  EXPECT_EQ(root_.ReadFile("DaVadero/R___B24.123"), "new");
  // A root without a folder gives a different error from a taken name, so a caller trying name
  // after name can tell when another name will not help.
  EXPECT_EQ(StorageCreateNew("x.dat", 2, &error), nullptr);
  EXPECT_EQ(error, kStorageCreateFailed) << "no card folder";
}

TEST_F(StorageFilesTest, CreateTellsAnUnusableNameFromOtherFailures) {
  std::filesystem::create_directories(root_.Internal() / "R___A24.123");
  root_.WriteFile("DaVadero/locked", "keep");
  // Without the owner's write permission the host file counts as read-only.
  std::filesystem::permissions(root_.Internal() / "locked", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  struct Case {
    const char* name;
    int root;
    StorageError error;
  } cases[] = {
      {"R___A24.123", 0, kStorageNameUnusable},  // a folder of that name
      {"locked", 0, kStorageNameUnusable},       // a read-only file
      {"..\\escape", 0, kStorageNameUnusable},
      {"a:b", 0, kStorageNameUnusable},
      {"", 0, kStorageNameUnusable},
      {"fine.dat", 2, kStorageCreateFailed},     // no card folder
      {"fine.dat", 0, kStorageOk},
  };
  for (const Case& c : cases) EXPECT_EQ(CreateError(c.name, c.root), c.error) << c.name;
  EXPECT_EQ(root_.ReadFile("DaVadero/locked"), "keep");
  std::filesystem::remove_all(root_.Internal());
  EXPECT_EQ(CreateError("fine.dat", 5), kStorageCreateFailed);  // no root at all
  // The name is judged before the root: with no root folder left, ".." still reports the name and
  // not the failed creation.
  EXPECT_EQ(CreateError("..", 5), kStorageNameUnusable);
}

TEST_F(StorageFilesTest, OpenReadRefusesFoldersAndBadNames) {
  std::filesystem::create_directories(root_.Internal() / "folder");
  EXPECT_EQ(StorageOpenRead("folder", 0), nullptr);
  EXPECT_EQ(StorageOpenRead("", 0), nullptr);
  EXPECT_EQ(StorageOpenRead("missing", 0), nullptr);
  // The file lies beside DaVadero, just where "..\\secret" would lead, so null shows a refusal and
  // not merely an absent file.
  root_.WriteFile("secret", "outside the roots");
  EXPECT_EQ(StorageOpenRead("..\\secret", 0), nullptr);
}

TEST_F(StorageFilesTest, AFullMediumIsReportedNotHidden) {
  std::error_code ec;
  // /dev/full can be opened but fails each write with a no-space error, which stands in for a full
  // medium. The test is skipped where the link or the device is not available.
  std::filesystem::create_symlink("/dev/full", root_.Internal() / "full.dat", ec);
  if (ec || !std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  StorageFile* file = StorageOpenWrite("full.dat", 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(StorageWrite(file, "x", 1), kStorageOk);  // still in the stream's buffer
  // The single byte was accepted into the buffer, so the failure first appears when the flush
  // hands it on.
  EXPECT_EQ(StorageFlush(file), kStorageShortWrite);
  // 65536 bytes are more than the stream buffers, so this write reaches the device and fails
  // itself.
  std::vector<char> block(1 << 16, 'x');
  EXPECT_EQ(StorageWrite(file, block.data(), block.size()), kStorageShortWrite);
  EXPECT_EQ(StorageClose(file), kStorageShortWrite);
}

TEST_F(StorageFilesTest, NullStreamsFailQuietly) {
  char byte;
  std::array<char, 8> line;
  // Closing null counts as success, so cleanup code need not test the pointer. Reads give 0 and
  // the end test gives true, which lets a read loop stop; writes and flushes report a short write.
  EXPECT_EQ(StorageClose(nullptr), kStorageOk);
  EXPECT_EQ(StorageRead(nullptr, &byte, 1), 0u);
  EXPECT_EQ(StorageReadLine(nullptr, line), 0u);
  EXPECT_EQ(StorageWrite(nullptr, &byte, 1), kStorageShortWrite);
  EXPECT_EQ(StorageFlush(nullptr), kStorageShortWrite);
  EXPECT_EQ(StorageSeek(nullptr, 0, SEEK_SET), -1);
  EXPECT_TRUE(StorageIsEof(nullptr));
}

TEST_F(StorageFilesTest, DeleteReportsItsOwnResult) {
  root_.WriteFile("DaVadero/old.txt", "x");
  std::filesystem::create_directories(root_.Internal() / "folder");
  EXPECT_EQ(StorageDelete("OLD.TXT", 0), kStorageOk);
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "old.txt"));
  EXPECT_EQ(StorageDelete("old.txt", 0), kStorageDeleteFailed);
  EXPECT_EQ(StorageDelete("folder", 0), kStorageDeleteFailed);
  EXPECT_EQ(StorageDelete("", 0), kStorageDeleteFailed);
  EXPECT_TRUE(std::filesystem::exists(root_.Internal() / "folder"));
  root_.WriteFile("DaVadero/keep", "x");
  // The path leads back to a file that exists, so only the check of the name can make this fail.
  EXPECT_EQ(StorageDelete("..\\DaVadero\\keep", 0), kStorageDeleteFailed);
  EXPECT_TRUE(std::filesystem::exists(root_.Internal() / "keep"));
}

TEST_F(StorageFilesTest, ReplacePutsOneFileInTheOthersPlaceOrChangesNothing) {
  root_.WriteFile("DaVadero/new.part", "new");
  root_.WriteFile("DaVadero/data.txt", "old");
  EXPECT_TRUE(StorageReplace("new.part", "data.txt", 0));
  EXPECT_EQ(root_.ReadFile("DaVadero/data.txt"), "new");
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "new.part"));
  // A missing source, a folder or a read-only target, and names leaving the
  // root change nothing.
  EXPECT_FALSE(StorageReplace("gone.part", "data.txt", 0));
  // The source is a real file in the refusals that follow, so both it and the target must be found
  // unchanged at the end.
  root_.WriteFile("DaVadero/other.part", "other");
  std::filesystem::create_directories(root_.Internal() / "folder");
  EXPECT_FALSE(StorageReplace("other.part", "folder", 0));
  root_.WriteFile("DaVadero/locked.txt", "locked");
  std::filesystem::permissions(root_.Internal() / "locked.txt", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_FALSE(StorageReplace("other.part", "locked.txt", 0));
  EXPECT_FALSE(StorageReplace("other.part", "..\\registry.txt", 0));
  EXPECT_FALSE(StorageReplace("", "data.txt", 0));
  EXPECT_EQ(root_.ReadFile("DaVadero/locked.txt"), "locked");
  EXPECT_EQ(root_.ReadFile("DaVadero/other.part"), "other");
  EXPECT_EQ(root_.ReadFile("DaVadero/data.txt"), "new");
}

TEST_F(StorageFilesTest, AppendKeepsTheFileAndTruncateCutsItInPlace) {
  root_.WriteFile("DaVadero/job.qvj", "0123456789");
  StorageFile* out = StorageOpenAppend("JOB.QVJ", 0);
  ASSERT_NE(out, nullptr);
  // The append stream stands at the end from the start, before a byte is written.
  EXPECT_EQ(StorageTell(out), 10);
  EXPECT_EQ(StorageWrite(out, "ab", 2), kStorageOk);
  EXPECT_EQ(StorageClose(out), kStorageOk);
  EXPECT_EQ(root_.ReadFile("DaVadero/job.qvj"), "0123456789ab");

  EXPECT_TRUE(StorageTruncate("job.qvj", 0, 4));
  EXPECT_EQ(root_.ReadFile("DaVadero/job.qvj"), "0123");
  // The file is 4 bytes long by now, so a length of 5 would extend it and is refused.
  EXPECT_FALSE(StorageTruncate("job.qvj", 0, 5));  // never lengthens
  EXPECT_FALSE(StorageTruncate("none.qvj", 0, 0));
  EXPECT_FALSE(StorageTruncate("..\\job.qvj", 0, 0));
  EXPECT_EQ(StorageTell(nullptr), -1);
}

TEST_F(StorageFilesTest, ArchiveAttributeClearsAndComesBackOnWrite) {
  StorageFile* file = StorageCreate("job.qvj", 0);
  ASSERT_EQ(StorageWrite(file, "1", 1), kStorageOk);
  ASSERT_EQ(StorageClose(file), kStorageOk);
  FileEntry entry{};
  ASSERT_EQ(StorageGetEntry("job.qvj", entry, 0), kStorageOk);
  // The attribute is masked out, so other bits in the value do not affect the test.
  EXPECT_EQ(entry.attributes & storage::kAttributeArchive, storage::kAttributeArchive);
  EXPECT_TRUE(StorageClearArchiveAttribute("JOB.QVJ", 0));
  ASSERT_EQ(StorageGetEntry("job.qvj", entry, 0), kStorageOk);
  EXPECT_EQ(entry.attributes & storage::kAttributeArchive, 0);
  // Creating the file again and writing to it must bring back the attribute cleared above.
  file = StorageCreate("job.qvj", 0);
  ASSERT_EQ(StorageWrite(file, "12", 2), kStorageOk);
  ASSERT_EQ(StorageClose(file), kStorageOk);
  ASSERT_EQ(StorageGetEntry("job.qvj", entry, 0), kStorageOk);
  EXPECT_EQ(entry.attributes & storage::kAttributeArchive, storage::kAttributeArchive);
  EXPECT_FALSE(StorageClearArchiveAttribute("missing", 0));
  EXPECT_FALSE(StorageClearArchiveAttribute("", 0));
}

// A file past 2 GiB and past 4 GiB (a map container's last subfile, a long
// raw recording) is written, sought and read at its far places on every
// build, a 32-bit one too, whose long ends at 2 GiB. The file is sparse:
// only the marks take room on the medium.
TEST_F(StorageFilesTest, PlacesPast2And4GiBAreWrittenSoughtAndRead) {
  // 2147483653 no longer fits a signed 32-bit offset, and 4294967303 cut to 32 bits would land on
  // place 7. Each place is also the 8-byte mark written there, so a read from a wrong place gives
  // a wrong value.
  const int64_t places[] = {(int64_t{1} << 31) + 5, (int64_t{1} << 32) + 7};
  StorageFile* out = StorageCreate("BIG.BIN", 0);
  ASSERT_NE(out, nullptr);
  for (int64_t place : places) {
    ASSERT_EQ(StorageSeek(out, place, SEEK_SET), 0) << place;
    ASSERT_EQ(StorageWrite(out, &place, sizeof place), kStorageOk);
  }
  ASSERT_EQ(StorageClose(out), kStorageOk);

  StorageFile* in = StorageOpenRead("BIG.BIN", 0);
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(StorageSeek(in, 0, SEEK_END), 0);
  // The last mark starts at 4294967303 and takes 8 bytes, so the file ends at 4294967311.
  EXPECT_EQ(StorageTell(in), places[1] + 8);
  for (int64_t place : places) {
    SCOPED_TRACE(place);
    ASSERT_EQ(StorageSeek(in, place, SEEK_SET), 0);
    EXPECT_EQ(StorageTell(in), place);
    int64_t mark = 0;
    ASSERT_EQ(StorageRead(in, &mark, sizeof mark), sizeof mark);
    EXPECT_EQ(mark, place);
    EXPECT_EQ(StorageTell(in), place + 8);
  }
  // From the far place back by a step of more than 2 GiB.
  ASSERT_EQ(StorageSeek(in, places[0] - places[1] - 8, SEEK_CUR), 0);
  EXPECT_EQ(StorageTell(in), places[0]);
  EXPECT_EQ(StorageClose(in), kStorageOk);
}

TEST_F(StorageFilesTest, ThreadsWriteTheirOwnFilesAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run. A failed assertion
    // ends the lambda of that thread and not the whole test.
    threads.emplace_back([t] {
      std::string name = "t" + std::to_string(t) + ".dat";
      for (int i = 0; i < 20; ++i) {
        StorageFile* file = StorageCreate(name, 0);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(StorageWrite(file, name.data(), name.size()), kStorageOk);
        ASSERT_EQ(StorageClose(file), kStorageOk);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t) {
    std::string name = "t" + std::to_string(t) + ".dat";
    // Each round truncates the file and writes its name once, so the contents must be the name
    // exactly, without bytes from another thread.
    EXPECT_EQ(root_.ReadFile("DaVadero/" + name), name);
  }
}

}  // namespace
}  // namespace ostrel
