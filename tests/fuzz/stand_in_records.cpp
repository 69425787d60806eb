// The record of the receiver stand-ins running on a device root
// (receiver_emulators.txt), as found there, perhaps edited or damaged: read,
// written back, read again.
//
// The target's own reading of the file: lines end at LF (the last may lack
// it); a line is a record when it has three tabs or more, its first field
// (the process number) is digits only and above 0, its second (the start
// time) digits only, its third (the pty) not empty; the rest of the line
// after the third tab is the path the stand-in found. Any other line is
// damaged and says nothing, as is one with a number its type cannot hold
// (a process number past 2^63 - 1, a start time past 2^64 - 1). It holds
// that
// - the reader takes exactly the records of that reading, in order, with
//   their fields (no damaged line taken, no record lost or altered);
// - written back, the text is those records' lines, each as it stood with
//   its LF (a number written without leading zeros), and reads back as the
//   same records.
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/gnss/receiver_port_mapping.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using ostrel::desktop::StandInRecord;

// Whether the text is digits only and its value no more than the largest
// of its type (given as digits); then the value.
bool DigitsUpTo(const std::string& text, const std::string& largest, unsigned long long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const size_t first = text.find_first_not_of('0');
  const std::string significant = first == std::string::npos ? "0" : text.substr(first);
  if (significant.size() > largest.size() || (significant.size() == largest.size() && significant > largest))
    return false;
  value = std::stoull(significant);
  return true;
}

struct Expected {
  StandInRecord record;
  std::string line;  // as written back
};

std::vector<Expected> OwnReading(const std::string& text) {
  std::vector<Expected> out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    from = end + 1;
    std::vector<std::string> fields;
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
      const size_t tab = line.find('\t', at);
      if (tab == std::string::npos) break;
      fields.push_back(line.substr(at, tab - at));
      at = tab + 1;
    }
    if (fields.size() < 3 || fields[2].empty()) continue;
    unsigned long long pid = 0, start = 0;
    if (!DigitsUpTo(fields[0], "9223372036854775807", pid) || pid == 0) continue;
    if (!DigitsUpTo(fields[1], "18446744073709551615", start)) continue;
    Expected e;
    e.record.pid = long(pid);
    e.record.start = start;
    e.record.pty = fields[2];
    e.record.earlier = line.substr(at);
    e.line = std::to_string(pid) + "\t" + std::to_string(start) + "\t" + e.record.pty + "\t" + e.record.earlier + "\n";
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using ostrel::fuzz::Check;
  const std::string text(ostrel::fuzz::AsText(data, size));
  const std::vector<StandInRecord> read = ostrel::desktop::ParseStandInRecords(text);
  const std::vector<Expected> expected = OwnReading(text);

  Check(read.size() == expected.size(), "the reader takes the records of the file, no more, no fewer");
  std::string written;
  for (size_t i = 0; i < read.size() && i < expected.size(); ++i) {
    Check(read[i] == expected[i].record, "each record in order with its fields as they stand");
    written += expected[i].line;
  }

  const std::string text2 = ostrel::desktop::StandInRecordsText(read);
  Check(text2 == written, "written back, the records' lines as they stood");
  Check(ostrel::desktop::ParseStandInRecords(text2) == read, "the written records read back the same");
  return 0;
}
