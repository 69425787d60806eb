// Bytes from the receiver's port recorded into a raw-data file: the router
// and the program's handlers decode them with the receiver's time known and
// a reference-station session recording, so every measurement, position,
// ephemeris, SBAS and ionosphere value reaches the record builders. The file
// must then read back: a header first, every epoch of 4 to 14 satellites,
// every check holding. (An "SBAS" block carries the receiver's text up to
// its "*hh"; a text with a '*' of its own, or none, cannot be told apart by
// length, so from such a block on nothing is judged.)
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "comm/receiver/state/receiver_decode_state.h"
#include "gis/job/job_state.h"
#include "gis/raw/raw_recording.h"
#include "tests/fuzz/support/fuzz_receiver.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/raw_file_dump.h"

namespace {

void CheckRawFile(const std::string& bytes) {
  using namespace ostrel;
  using testing::RawRecordKind;
  const testing::RawFileDump dump = testing::RawFileDump::Parse(bytes);
  bool afterSbasBlock = false;
  for (size_t i = 0; i < dump.records.size(); ++i) {
    const testing::DumpedRawRecord& r = dump.records[i];
    if (i == 0) fuzz::Check(r.kind == RawRecordKind::kHeader, "the header comes first");
    if (r.kind == RawRecordKind::kEpoch) {
      fuzz::Check(r.epoch.count >= 4 && r.epoch.count <= 14, "epochs hold 4 to 14 satellites");
    }
    afterSbasBlock = afterSbasBlock || (r.kind == RawRecordKind::kBlock && r.block.tag == "SBAS");
  }
  const bool atSbasBlock = bytes.compare(dump.used, 4, "SBAS") == 0;
  fuzz::Check(dump.complete || afterSbasBlock || atSbasBlock, "every record is whole and its checks hold");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  fuzz::ResetReceiverState();
  SetReceiverTime(2300, 302400.0);
  SetReferenceStationFlag(true);
  SetRawRecordingActive(true);
  fuzz::FeedReceiverBytes(data, size);
  StopRawRecording();
  SetReferenceStationFlag(false);
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::World().Internal())) {
    const std::string name = entry.path().filename().string();
    if (name.size() != 12 || name[0] != 'R' || name[8] != '.') continue;
    std::ifstream file(entry.path(), std::ios::binary);
    CheckRawFile(std::string(std::istreambuf_iterator<char>(file), {}));
    std::filesystem::remove(entry.path());
  }
  return 0;
}
