#include "navigation/stores/waypoint_sort.h"

#include <bit>
#include <vector>

#include "frame/base/critical_section.h"
#include "navigation/stores/nav_math.h"
#include "navigation/fix/position_fix.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

// The largest ordering term (antipodes): a waypoint that cannot be read goes
// to the end of the list.
constexpr float kFarthestTerm = 4.0f;

// One insertion pass over the elements `gap` apart: an element moves past
// keys strictly greater than its own only.
void GapPass(std::vector<float>& keys, std::vector<int16_t>& ids, size_t gap) {
  for (size_t i = gap; i < keys.size(); ++i) {
    const float key = keys[i];
    const int16_t id = ids[i];
    size_t j = i;
    for (; j >= gap && keys[j - gap] > key; j -= gap) {
      keys[j] = keys[j - gap];
      ids[j] = ids[j - gap];
    }
    keys[j] = key;
    ids[j] = id;
  }
}

// Shell sort with the gaps 2^(b-1) - 1, then halved down to 1, where b is the
// bit length of the count.
void ShellSort(std::vector<float>& keys, std::vector<int16_t>& ids) {
  const int bits = std::bit_width(keys.size());
  for (size_t gap = (size_t{1} << (bits - 1)) - 1; gap > 0; gap /= 2) GapPass(keys, ids, gap);
}

float OrderingTerm(double lat, double lon, int16_t id) {
  WaypointRecord record{};
  if (WaypointStore::Get(record, id) == 0) return kFarthestTerm;
  float term = 0.0f;
  return ApproxDistanceTerm(lat, lon, record.latitude, record.longitude, term);
}

}  // namespace

int SortWaypoints(double lat, double lon, uint8_t /*method*/, uint16_t* ids) {
  CriticalSectionGuard lock(GlobalDataLock());
  std::vector<int16_t> sorted = WaypointNameIndex::Slots();
  if (sorted.empty()) return 0;
  std::vector<float> keys;
  keys.reserve(sorted.size());
  for (int16_t id : sorted) keys.push_back(OrderingTerm(lat, lon, id));
  ShellSort(keys, sorted);
  for (size_t i = 0; i < sorted.size(); ++i) ids[i] = static_cast<uint16_t>(sorted[i]);
  return 1;
}

int SortWaypointsNearFix(int32_t method, uint16_t* ids) {
  PositionFix fix{};
  FixHeader header{};
  if (GetCurrentFix(fix, header) == 0) return 0;
  return SortWaypoints(fix.latitude, fix.longitude, static_cast<uint8_t>(method), ids);
}

}  // namespace ostrel
