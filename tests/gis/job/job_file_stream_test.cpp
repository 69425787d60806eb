// The job file stream: modes, big-endian numbers, strings, short reads,
// write errors, names and the data storage root.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <csignal>
#include <string>

#include "frame/device/alarms.h"
#include "frame/settings/settings_store.h"
#include "frame/device/data_storage_root.h"
#include "gis/job/job_file_stream.h"
#include "gis/job/job_record_io.h"
#include "gis/job/record_memory.h"
#include "tests/gis/job_fixture.h"

namespace ostrel::testing {
namespace {

using JobFileStreamTest = JobFileTest;

TEST_F(JobFileStreamTest, NumbersAreWrittenBigEndianAndSummed) {
  JobFileStream out;
  ASSERT_TRUE(out.Open("N.QVJ", kJobFileCreate));
  out.WriteU8(0x01);
  out.WriteU16(0x0203);
  out.WriteU32(0x04050607);
  out.WriteI32(-2);
  out.WriteF32(1.0f);
  out.WriteF64(-2.0);
  EXPECT_EQ(out.ByteCount(), 1u + 2 + 4 + 4 + 4 + 8);
  // The sum adds the bytes as stored, not the values: -2 gives FF FF FF FE, 1.0f gives 3F 80 00 00
  // and -2.0 starts with C0, 1430 in all.
  EXPECT_EQ(out.RunningSum(), 1 + 2 + 3 + 4 + 5 + 6 + 7 + 0xFF * 3 + 0xFE + 0x3F + 0x80 + 0xC0);
  out.Close();
  // The length of 23 is given because the text holds zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(Get("N.QVJ"), std::string("\x01\x02\x03\x04\x05\x06\x07\xFF\xFF\xFF\xFE\x3F\x80\x00\x00"
                                      "\xC0\x00\x00\x00\x00\x00\x00\x00", 23));

  JobFileStream in;
  ASSERT_TRUE(in.Open("N.QVJ", kJobFileRead));
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  int32_t i32;
  float f32;
  double f64;
  EXPECT_TRUE(in.ReadU8(u8) && in.ReadU16(u16) && in.ReadU32(u32) && in.ReadI32(i32) &&
              in.ReadF32(f32) && in.ReadF64(f64));
  EXPECT_EQ(std::tuple(u8, u16, u32, i32, f32, f64), std::tuple(uint8_t(1), uint16_t(0x0203),
                                                                uint32_t(0x04050607), -2, 1.0f, -2.0));
  // All 23 bytes are used up. The failed read sets its output to 0, so the 0x0203 read before does
  // not linger.
  EXPECT_FALSE(in.ReadU16(u16));
  EXPECT_TRUE(in.IsReadShort());
  EXPECT_EQ(u16, 0);
}

TEST_F(JobFileStreamTest, AShortReadCountsOnlyTheBytesThatCame) {
  Put("S.QVJ", std::string("\x10\x20\x30", 3));
  JobFileStream in;
  ASSERT_TRUE(in.Open("S.QVJ", kJobFileRead));
  // The 0x55 filling would show in the sum if the five bytes that never came were counted: 96
  // would become 521.
  uint8_t buffer[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
  EXPECT_FALSE(in.ReadBytes(buffer, sizeof buffer));
  EXPECT_EQ(in.ByteCount(), 3u);
  EXPECT_EQ(in.RunningSum(), 0x10 + 0x20 + 0x30);  // the stale bytes are not summed
  EXPECT_TRUE(in.IsEof());
}

TEST_F(JobFileStreamTest, StringsIntoAFixedBufferKeepTheFirstCharactersAndReadPastTheRest) {
  JobFileStream out;
  ASSERT_TRUE(out.Open("T.QVJ", kJobFileCreate));
  out.WriteString("ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25
  out.WriteString("");
  out.WriteString("short");
  out.WriteU16(0xBEEF);
  out.Close();
  EXPECT_EQ(Get("T.QVJ").substr(0, 4), std::string("\x00\x19" "AB", 4));

  JobFileStream in;
  ASSERT_TRUE(in.Open("T.QVJ", kJobFileRead));
  std::array<char, 21> name;
  // The filling proves that the read puts the terminator itself: 20 characters and a zero fill the
  // 21 places.
  name.fill('#');
  EXPECT_TRUE(in.ReadString(name));
  EXPECT_STREQ(name.data(), "ABCDEFGHIJKLMNOPQRST");
  // Two length bytes and all 25 characters are consumed though only 20 are kept; otherwise the
  // next length would be read from the middle of the text.
  EXPECT_EQ(in.ByteCount(), 27u);
  EXPECT_TRUE(in.ReadString(name));
  EXPECT_STREQ(name.data(), "");
  std::string heap = "old";
  EXPECT_TRUE(in.ReadString(heap));
  EXPECT_EQ(heap, "short");
  uint16_t tail;
  EXPECT_TRUE(in.ReadU16(tail));
  EXPECT_EQ(tail, 0xBEEF);
}

TEST_F(JobFileStreamTest, HostileStringLengthsAllocateNothing) {
  // A negative length leaves the text as it was and reads nothing more.
  Put("H.QVJ", std::string("\x80\x00\x00\x05" "abcde" "\x7F\xFF" "xy", 13));
  JobFileStream in;
  ASSERT_TRUE(in.Open("H.QVJ", kJobFileRead));
  std::string text = "kept";
  EXPECT_FALSE(in.ReadString(text));
  EXPECT_EQ(text, "kept");
  // Only the length word was taken, so the next read starts at offset 2 and finds the intact
  // string behind it.
  EXPECT_EQ(in.ByteCount(), 2u);
  EXPECT_TRUE(in.ReadString(text));
  EXPECT_EQ(text, "abcde");
  // 32767 bytes announced, 2 present: the read fails before any allocation.
  ResetRecordMemoryCounter();
  EXPECT_FALSE(in.ReadString(text));
  EXPECT_TRUE(in.IsReadShort());
  EXPECT_EQ(text, "abcde");
  EXPECT_EQ(RecordMemoryCounter(), 0);
  std::array<char, 11> fixed;
  // Offset 9 is the 7F FF length word again: 2 bytes, then 2 + 5 for the first good string. The
  // fixed buffer ends up empty and terminated after the failure.
  ASSERT_TRUE(in.Seek(9));
  EXPECT_FALSE(in.ReadString(fixed));
  EXPECT_STREQ(fixed.data(), "");
}

TEST_F(JobFileStreamTest, LongHeapTextsAreChargedToTheRecordMemoryCounter) {
  std::string long_text(300, 'x');
  JobFileStream out;
  ASSERT_TRUE(out.Open("L.QVJ", kJobFileCreate));
  out.WriteString(long_text);
  out.WriteString(long_text);
  out.Close();
  JobFileStream in;
  ASSERT_TRUE(in.Open("L.QVJ", kJobFileRead));
  ResetRecordMemoryCounter();
  std::string text;
  EXPECT_TRUE(in.ReadString(text));
  // 300 characters and the terminator.
  EXPECT_EQ(RecordMemoryCounter(), 301);
  EXPECT_TRUE(in.ReadString(text));  // reused: no new room needed
  EXPECT_EQ(RecordMemoryCounter(), 301);
}

TEST_F(JobFileStreamTest, AppendingNeverTruncatesAndCountsFromTheFileLength) {
  Put("A.QVJ", "0123456789");
  JobFileStream stream;
  ASSERT_TRUE(stream.Open("A.QVJ", kJobFileAppend));
  // Counting from the existing 10 bytes makes ByteCount a file offset in append mode too.
  EXPECT_EQ(stream.ByteCount(), 10u);
  EXPECT_TRUE(stream.WriteBytes("ab", 2));
  EXPECT_EQ(stream.ByteCount(), 12u);
  stream.Close();
  EXPECT_EQ(Get("A.QVJ"), "0123456789ab");
  // Append mode creates a missing file, with a count from 0.
  ASSERT_TRUE(stream.Open("NEW.QVJ", kJobFileAppend));
  EXPECT_EQ(stream.ByteCount(), 0u);
  stream.Close();
  EXPECT_TRUE(Exists("NEW.QVJ"));
  // Creating replaces the file.
  ASSERT_TRUE(stream.Open("A.QVJ", kJobFileCreate));
  EXPECT_EQ(stream.ByteCount(), 0u);
  stream.Close();
  EXPECT_EQ(Get("A.QVJ"), "");
}

TEST_F(JobFileStreamTest, NamesThatWouldLeaveTheDataRootNeverOpen) {
  root_.WriteFile("secret.QVJ", "PGJ");
  JobFileStream stream;
  for (const char* name : {"..\\secret.QVJ", "../secret.QVJ", "/etc/passwd", "a:b.QVJ", "", ".."}) {
    SCOPED_TRACE(name);
    for (int mode : {kJobFileRead, kJobFileCreate, kJobFileAppend}) {
      EXPECT_FALSE(stream.Open(name, mode));
    }
  }
  // Create mode would have emptied the file, so its unchanged content shows that the name was
  // turned down before opening.
  EXPECT_EQ(root_.ReadFile("secret.QVJ"), "PGJ");
  EXPECT_FALSE(stream.Open("MISSING.QVJ", kJobFileRead));
}

TEST_F(JobFileStreamTest, NoMoreRecordsAreWrittenAfterAWriteError) {
  // A store that is full: the file may not grow past 24 bytes.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
  // write fail with an error instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit is lowered, since a process without privileges could not raise the hard
  // one again.
  limited.rlim_cur = 24;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

  JobFileStream stream;
  ASSERT_TRUE(stream.Open("F.QVJ", kJobFileCreate));
  JobKindRecord kind;
  FeatureEntryRecord entry;
  bool wrote = true;
  int written = 0;
  for (; written < 10 && wrote; ++written) {
    // Flushing each record brings the write error out here instead of leaving it in a buffer.
    wrote = WriteJobRecord(entry, stream) && stream.Flush();
  }
  EXPECT_FALSE(wrote);
  EXPECT_NE(stream.Error(), 0);
  uint32_t count = stream.ByteCount();
  EXPECT_FALSE(WriteJobRecord(kind, stream));
  EXPECT_EQ(stream.ByteCount(), count);
  stream.Close();

  // Limit and signal handling belong to the whole process, so they are put back before the file is
  // opened again and before other tests run.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  // Opened again, the stream writes once more.
  ASSERT_TRUE(stream.Open("F.QVJ", kJobFileAppend));
  EXPECT_EQ(stream.Error(), 0);
  EXPECT_TRUE(WriteJobRecord(kind, stream));
}

TEST_F(JobFileStreamTest, TheDataStorageRootFollowsTheSettingAndTheCard) {
  WriteSetting(setting::DataStorage, int32_t(0));
  EXPECT_EQ(GetStorageRoot(), 0);
  root_.AddCard();
  EXPECT_EQ(GetStorageRoot(), 0);
  WriteSetting(setting::DataStorage, int32_t(1));
  // Setting 1 selects the card and root 2 is its number; the two scales differ.
  EXPECT_EQ(GetStorageRoot(), 2);
  EXPECT_EQ(ReadSetting(setting::DataStorage), 1);
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kNoSdCard));

  // Files go where the root says.
  JobFileStream stream;
  ASSERT_TRUE(stream.Open("CARD.QVJ", kJobFileCreate));
  stream.Close();
  EXPECT_TRUE(std::filesystem::exists(root_.Card() / "CARD.QVJ"));

  root_.RemoveCard();
  EXPECT_EQ(GetStorageRoot(), 0);
  // Without the card the setting itself falls back to 0, so a card put in later is not used until
  // it is chosen again.
  EXPECT_EQ(ReadSetting(setting::DataStorage), 0);
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kNoSdCard));
  WriteSetting(setting::DataStorage, int32_t(7));
  EXPECT_EQ(GetStorageRoot(), 0);
}

TEST_F(JobFileStreamTest, CuttingTheTailKeepsTheCutBytesInTheSalvageFile) {
  const std::string head(30, 'h');
  Put("J.QVJ", head + "abc");
  EXPECT_TRUE(CutJobFileTail("J.QVJ", 30));
  EXPECT_EQ(Get("J.QVJ"), head);
  EXPECT_EQ(JobSalvageFileName("J.QVJ"), "J.CUT");
  EXPECT_EQ(Get("J.CUT"), "abc");
  // Nothing to cut.
  EXPECT_TRUE(CutJobFileTail("J.QVJ", 30));
  // A length past the end of the 30-byte file is an error, unlike a length equal to it.
  EXPECT_FALSE(CutJobFileTail("J.QVJ", 31));
  EXPECT_EQ(Get("J.QVJ"), head);
  // A tail of zeros carries nothing and is not kept; earlier salvage stays.
  Put("J.QVJ", head + std::string(3, '\0'));
  EXPECT_TRUE(CutJobFileTail("J.QVJ", 30));
  EXPECT_EQ(Get("J.QVJ"), head);
  EXPECT_EQ(Get("J.CUT"), "abc");
  // The salvage file collects: this tail is added behind the abc already there.
  Put("J.QVJ", head + "de");
  EXPECT_TRUE(CutJobFileTail("J.QVJ", 30));
  EXPECT_EQ(Get("J.CUT"), "abcde");
  // A length inside the header (a document that was never loaded) cuts
  // nothing.
  EXPECT_FALSE(CutJobFileTail("J.QVJ", 0));
  EXPECT_FALSE(CutJobFileTail("J.QVJ", 27));
  EXPECT_EQ(Get("J.QVJ"), head);
  EXPECT_FALSE(CutJobFileTail("NONE.QVJ", 30));
}

}  // namespace
}  // namespace ostrel::testing
