// Bytes from the receiver's port: framed by the router, checked by each
// type's validator and decoded by the program's handlers into the fix,
// satellite, almanac, ephemeris, SBAS and epoch stores; the receiver's time
// comes from its time-and-date sentence, as in the program. Every whole
// measurement frame of the input is given the check byte its data asks for
// before it is fed, so that the fuzzer's changes to a satellite number or an
// angle are decoded rather than refused by the checksum.
//
// Before every frame and at the end the stores must agree with each other:
// - the epoch's measurements number 0 to 14, each an SBAS satellite (above
//   32) or a GPS one (1 to 32) with an elevation of at most 90 degrees;
// - the working satellite snapshot holds exactly the epoch's GPS
//   measurements, in order, with their elevations and azimuths, and the
//   working SBAS list the first two of its SBAS measurements (fewer when the
//   epoch has fewer), numbered as received;
// - the published snapshot and SBAS list hold at most 15 GPS and 2 SBAS
//   satellites; the fix names at most as many used satellites as it has
//   room for.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "comm/receiver/decode/receiver_decode_measurement.h"
#include "comm/receiver/messages/receiver_message_listener.h"
#include "comm/receiver/messages/receiver_message_types.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "comm/receiver/state/satellite_snapshot.h"
#include "tests/fuzz/support/fuzz_receiver.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

constexpr int kMostElevation = 90;

bool IsSbasNumber(int satellite) { return satellite > kLastGpsSatellite; }

void CheckPublished() {
  const SatelliteSnapshot snapshot = GetSatelliteSnapshot();
  fuzz::Check(snapshot.count >= 0 && snapshot.count <= kSnapshotEntries, "the published snapshot holds 0 to 15");
  for (int i = 0; i < snapshot.count; ++i) {
    fuzz::Check(!IsSbasNumber(snapshot.entries[i].satellite) && snapshot.entries[i].satellite != 0,
                "the published snapshot holds GPS satellites");
  }
  const SbasSatelliteList sbas = GetSbasSatelliteList();
  fuzz::Check(sbas.count <= kSbasListEntries, "the published SBAS list holds at most 2");
  for (int i = 0; i < sbas.count; ++i) {
    fuzz::Check(IsSbasNumber(sbas.entries[i].satellite), "the published SBAS list holds SBAS satellites");
  }
}

void CheckWorking() {
  const ReceiverEpochRecord& record = GetReceiverEpochRecord();
  const ReceiverMeasurementEpoch& epoch = record.epoch;
  fuzz::Check(epoch.count >= 0 && epoch.count <= kEpochMeasurements, "an epoch holds 0 to 14 measurements");
  const SatelliteSnapshot& snapshot = WorkingSatelliteSnapshot();
  const SbasSatelliteList& sbas = WorkingSbasSatelliteList();
  int gps = 0;
  int sbasSeen = 0;
  for (int i = 0; i < epoch.count; ++i) {
    fuzz::Check(epoch.elevation[i] <= kMostElevation, "a measurement's elevation is at most 90 degrees");
    if (record.system[size_t(i)] == MeasurementSystem::kSbas) {
      const int number = epoch.satellite[i] + kLastGpsSatellite;
      fuzz::Check(IsSbasNumber(number), "an SBAS measurement is of a satellite above 32");
      if (sbasSeen < kSbasListEntries) {
        fuzz::Check(sbasSeen < sbas.count && sbas.entries[sbasSeen].satellite == number &&
                        sbas.entries[sbasSeen].elevation == epoch.elevation[i] &&
                        sbas.entries[sbasSeen].azimuth == 2 * epoch.azimuth[i],
                    "the SBAS list holds the epoch's first SBAS satellites");
      }
      ++sbasSeen;
      continue;
    }
    fuzz::Check(record.system[size_t(i)] == MeasurementSystem::kGps && epoch.satellite[i] != 0 &&
                    !IsSbasNumber(epoch.satellite[i]),
                "a measurement is of a GPS or an SBAS satellite");
    fuzz::Check(gps < snapshot.count && snapshot.entries[gps].satellite == epoch.satellite[i] &&
                    snapshot.entries[gps].elevation == epoch.elevation[i] &&
                    snapshot.entries[gps].azimuth == 2 * epoch.azimuth[i] && snapshot.entries[gps].present == 1,
                "the snapshot holds the epoch's GPS satellites in order");
    ++gps;
  }
  fuzz::Check(snapshot.count == gps, "the snapshot holds nothing but the epoch's GPS satellites");
  fuzz::Check(sbas.count == (sbasSeen < kSbasListEntries ? sbasSeen : kSbasListEntries),
              "the SBAS list holds the epoch's first two SBAS satellites, no more");
  const PositionFix& fix = GetReceiverDecodeState().working.fix;
  fuzz::Check(fix.satellitesUsed <= sizeof fix.satellites, "the fix names no more used satellites than it holds");
}

// Gives every whole measurement frame (its header, its length, CR LF at
// the end) the check byte its data asks for, so that a changed satellite
// number, angle or count reaches the decoder instead of the checksum's
// refusal; the checksum's own refusals are the router's tests'.
void FixMeasurementChecks(std::vector<uint8_t>& bytes) {
  const ReceiverMessageTypeRow& row = ReceiverMessageTypeTable(kReceiverMca);
  // The header, the payload (its comma, the data and the check byte), CR LF.
  const std::string header = std::string(row.header) + ",";
  const size_t length = header.size() - 1 + size_t(row.payloadLength) + 2;
  for (size_t at = 0; at + length <= bytes.size(); ++at) {
    if (std::memcmp(bytes.data() + at, header.data(), header.size()) != 0) continue;
    uint8_t* frame = bytes.data() + at;
    if (frame[length - 2] != '\r' || frame[length - 1] != '\n') continue;
    uint8_t sum = 0;
    for (size_t i = header.size(); i + 3 < length; ++i) sum ^= frame[i];
    frame[length - 3] = sum;
  }
}

// Looks at the stores before every frame the router reads.
class StoreWatcher : public ReceiverMessageListener {
 public:
  uint8_t OnIdle(ReceiverMessageRouter&, const ReceiverFrame&) override {
    CheckWorking();
    CheckPublished();
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetReceiverState();
  StoreWatcher watcher;
  std::vector<uint8_t> bytes(data, data + size);
  FixMeasurementChecks(bytes);
  fuzz::FeedReceiverBytes(bytes.data(), bytes.size(), &watcher);
  CheckWorking();
  CheckPublished();
  return 0;
}
