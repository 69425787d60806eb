/*
 * Holds the satellite records twice, as working and published copies. The working ones are filled
 * through plain references, and readers see nothing of them until a publish step copies them.
 * Readers get values, so a later publish leaves what they hold unchanged.
 */
#include "comm/receiver/state/satellite_snapshot.h"

#include "frame/base/atomic_section.h"

namespace ostrel {
namespace {

SatelliteSnapshot workingSnapshot{};
SatelliteSnapshot publishedSnapshot{};
SbasSatelliteList workingSbas{};
SbasSatelliteList publishedSbas{};

}  // namespace

SatelliteSnapshot& WorkingSatelliteSnapshot() { return workingSnapshot; }
SbasSatelliteList& WorkingSbasSatelliteList() { return workingSbas; }

void PublishSatelliteSnapshot() {
  AtomicSection atomic;
  publishedSnapshot = workingSnapshot;
  publishedSbas = workingSbas;
}

void PublishEmptySatelliteSnapshot() {
  AtomicSection atomic;
  publishedSnapshot = workingSnapshot;
  // Only the count drops to 0; the old entries stay in place, so a reader must go by the count.
  publishedSbas.count = 0;
}

SatelliteSnapshot GetSatelliteSnapshot() {
  AtomicSection atomic;
  return publishedSnapshot;
}

SbasSatelliteList GetSbasSatelliteList() {
  AtomicSection atomic;
  return publishedSbas;
}

void ResetSatelliteSnapshots() {
  AtomicSection atomic;
  workingSnapshot = {};
  publishedSnapshot = {};
  workingSbas = {};
  publishedSbas = {};
}

}  // namespace ostrel
