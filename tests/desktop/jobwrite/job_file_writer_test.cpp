// The fixture writer and dump parser pinned to bytes worked out by hand and
// to bytes made independently with Python's struct module.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "desktop/jobwrite/job_file_writer.h"
#include "tests/build_paths.h"

namespace ostrel::jobwrite {
namespace {

// Bytes are read as unsigned char so that values from 0x80 up give indexes 0 to 15. 0xfd becomes
// digits[15] and digits[13], "fd", where a signed char could index before the table.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Takes two digits at a time. Writing the bound as i + 1 < size() keeps an empty string from
// wrapping below zero, and a last unpaired digit is dropped. std::stoi throws on a pair that
// doesn't start with a hex digit.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Header is not called, so the result is one record alone: its type byte, three zero bytes in
// these cases, the big-endian fields and a two-byte checksum.
std::string Framed(uint8_t type, const JobFields& fields) {
  JobFileWriter w;
  w.Record(type, fields);
  return w.Bytes();
}

TEST(JobFileWriter, RecordsMatchBytesWorkedOutByHand) {
  EXPECT_EQ(Hex(Framed(25, {int64_t(1)})), "1900000000010001");
  EXPECT_EQ(Hex(Framed(6, {int64_t(2), int64_t(1)})), "06000000000200010003");
  // The checksum adds up the field bytes, not words, and leaves out the type: 1 + 4 * 255 = 1021 =
  // 0x03fd.
  EXPECT_EQ(Hex(Framed(20, {int64_t(1), int64_t(-1)})), "1400000000000001ffffffff03fd");
}

TEST(JobFileWriter, HeaderIsMagicPaddedNameAndTwoCounts) {
  JobFileWriter w;
  w.Header("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 4, 0x1234);
  // The 26-letter name is cut to 20 bytes, ending at T, so the counts start at byte 24 whatever
  // the name's length.
  EXPECT_EQ(Hex(w.Bytes()), "50474a00" + Hex("ABCDEFGHIJKLMNOPQRST") + "0004" + "1234");
  JobFileWriter shortName;
  shortName.Header("JOB1", 1);
  EXPECT_EQ(shortName.Bytes().substr(4, 20), std::string("JOB1") + std::string(16, '\0'));
}

// The same records as tests/desktop/jobwrite/job_records_check.py, in its order.
std::vector<std::string> WriterRecords() {
  auto framed = [](uint8_t type, const JobFields& fields) { return Framed(type, fields); };
  return {
      framed(25, {int64_t(1)}),
      framed(6, {int64_t(2), int64_t(1)}),
      framed(20, {int64_t(1), int64_t(-1)}),
      framed(1, {std::string("Str Light"), int64_t(0), int64_t(19), int64_t(0), int64_t(1),
                 int64_t(1), int64_t(3)}),
      framed(2, {std::string("Condition"), int64_t(0),
                 std::vector<std::string>{"Good", "Needs repair", "Needs paint"}, int64_t(0xFFFF)}),
      framed(4, {std::string("# of bulbs"), int64_t(0), int64_t(0), 0.0, 4.0, 1.0}),
      framed(5, {std::string("Closest Ad"), int64_t(0x0101), int64_t(20), std::string("Unknown")}),
      framed(21, {12.5, JobVertices{{1, 2}, {-3, 4}, {2147483647, -2147483647 - 1}}}),
      framed(22, {3.0, JobVertices{{0, 0}, {10, 0}, {10, 10}}, 50.0}),
      framed(10, {int64_t(2250), 345600.5, -2694000.25, -4293000.5, 3857000.75, 1.5, 0.25,
                  int64_t(3), int64_t(0x2008), int64_t(180), int64_t(2500), int64_t(4100)}),
      framed(23, {std::string("Soil dpth"), int64_t(4), int64_t(0), int64_t(0), int64_t(1),
                  int64_t(1), int64_t(3), int64_t(8), int64_t(12), 20.0, 45.0}),
      framed(19, {int64_t(7), std::string("Site A"), std::string(), int64_t(9)}),
  };
}

TEST(JobFileWriter, RecordsMatchPythonStruct) {
  std::string command = std::string(OSTREL_PYTHON) + " " + OSTREL_TESTS_DIR + "/desktop/jobwrite/job_records_check.py";
  // The deleter runs pclose on every way out, including the early return of a failed ASSERT.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> lines;
  std::array<char, 4096> line;
  // fgets takes at most 4095 characters a call, so a longer line would arrive as two entries and
  // upset the count below.
  while (fgets(line.data(), int(line.size()), pipe.get()) != nullptr) {
    std::string text(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines.push_back(text);
  }
  std::vector<std::string> ours = WriterRecords();
  // This must stop the test on a mismatch, since the loop indexes lines by the size of ours. A
  // script that prints nothing also ends here.
  ASSERT_EQ(lines.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(Hex(ours[i]), lines[i]) << "record " << i;
}

TEST(JobFileDump, ParsesWhatTheWriterWrites) {
  JobFileWriter w;
  w.Header("JOB1", 1).JobKind(1).FeatureType("Road", 1).MenuDefinition("Pave", {"A", "B"}, 1);
  // Seven zero bytes between two records, which the parser has to pass over without ending the
  // dump or counting a record.
  w.Raw(std::string(7, '\0'));
  w.Entry(0, 0).Line(2.5, {{1, 2}, {3, 4}}).Block();
  JobFileDump dump = JobFileDump::Parse(w.Bytes());
  ASSERT_TRUE(dump.headerOk);
  EXPECT_TRUE(dump.complete);
  EXPECT_EQ(dump.name, "JOB1");
  EXPECT_EQ(dump.featureTypes, 1);
  ASSERT_EQ(dump.records.size(), 6u);
  EXPECT_EQ(dump.records[2].fields,
            (JobFields{std::string("Pave"), int64_t(0), std::vector<std::string>{"A", "B"}, int64_t(1)}));
  EXPECT_EQ(dump.records[4].fields, (JobFields{2.5, JobVertices{{1, 2}, {3, 4}}}));
  // Boundaries()[3] is the end of the third record, after the header, JobKind and FeatureType
  // ends. The fourth record therefore starts 7 bytes later, past the zeros.
  EXPECT_EQ(dump.records[3].offset, w.Boundaries()[3] + 7);
}

TEST(JobFileDump, StopsAtADamagedRecord) {
  JobFileWriter w;
  // The payload 00 01 sums to 1, but the record carries 2. The explicit length 2 keeps the leading
  // zero byte, and the good record after it shows that parsing does not pick up again.
  w.Header("", 0).JobKind(1).RawRecord(25, std::string("\0\1", 2), 0x0002).JobKind(2);
  JobFileDump dump = JobFileDump::Parse(w.Bytes());
  EXPECT_FALSE(dump.complete);
  EXPECT_EQ(dump.records.size(), 1u);
  // The end stays where the last good record finished, which is the damaged record's first byte.
  EXPECT_EQ(dump.end, w.Boundaries()[1]);
  // 4 + 24 bytes make a full 28-byte header, so only the fourth magic byte, 01 for 00, can fail
  // it.
  EXPECT_FALSE(JobFileDump::Parse(FromHex("50474a01") + std::string(24, '\0')).headerOk);
}

}  // namespace
}  // namespace ostrel::jobwrite
