/*
 * Finds the objects of a search group nearest to a reference point by querying its layers again
 * and again in growing windows. SearchNearest fixes the reference and its cosine in the shared
 * state, then runs passes; each pass walks the layers, and each layer query offers its objects to
 * one sorted table that lives through all passes. The table's last row feeds back into the window
 * size once it is filled. The state's interrupted flag is only ever set here, so a caller that
 * reuses a state after a stop must clear it first.
 */
#include "screens/waypoints/search/search_nearest.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/vector_object.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "navigation/fix/position_fix.h"
#include "frame/base/unit_format_number.h"
#include "navigation/format/unit_format_tables.h"
#include "mapdb/search/search_group_lookups.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel {
namespace {

constexpr double kMetresPerDegree = 111120.0;
constexpr uint8_t kQueryMode = 3;
constexpr double kSmallestCosine = 0.01;
constexpr double kWidestHalfWidth = 180.0;

// Steps of the base map's search groups, degrees (55 km, 5.5 km, 110 km).
constexpr float kBaseSteps[13] = {0.4949604f, 0.4949604f, 0.4949604f, 0.04949604f, 0.4949604f,
                                  0.4949604f, 0.9899208f, 0.4949604f, 0.4949604f,  0.4949604f,
                                  0.4949604f, 0.4949604f, 0.4949604f};
// Steps of a detail map's search groups by their position in the map
// (550 m, 5.5 km, 5.5 km, 5.5 km, 16.5 km).
constexpr float kDetailSteps[5] = {0.004949604f, 0.04949604f, 0.04949604f, 0.04949604f, 0.1484881f};

// Brings the difference into -180 to 180: from 179 to -179 the raw value -358 becomes 2.
double WrapLongitudeDifference(double dx) {
  while (dx > 180.0) dx -= 360.0;
  while (dx < -180.0) dx += 360.0;
  return dx;
}

bool Interrupted(const NearestSearchState& state) {
  return state.pollInterrupt ? state.pollInterrupt() : CheckUserInterrupt();
}

bool AskWithQuestionWindow(const char* question) {
  auto* dialog = new YesNoDialog(question, GetUiMessage(text::kAttention), nullptr, 0);
  return dialog->Run() == kAnswerYes;
}

// "No object found within <Q> <unit> radius. Continue search?"
std::string ContinueQuestion(double threshold) {
  const DistanceUnitRow& unit = CurrentDistanceUnits();
  char number[kMaxFixedWidth + 1] = {};
  FormatFixedNumber(threshold * kMetresPerDegree * unit.bigFactor, "4", number);
  std::string text = GetUiMessage(text::kNoObjectFoundWithin);
  text += number;
  text += unit.bigGlyph;
  text += GetUiMessage(text::kContinueSearch);
  return text;
}

// The number of objects the filter category (and subcategory) holds, the
// search's target when below the default.
int CategoryTarget(const NearestSearchState& state) {
  // The target caps at the default, so a category holding 3 objects ends the search at 3 rows
  // instead of widening windows for objects that don't exist. A count of 0 makes the target 0,
  // which ends the search after its first pass.
  if (state.category == kNoSearchFilter || state.table == nullptr || !state.table->Search) return kNearestTarget;
  RecordSearch& search = *state.table->Search;
  if (state.category >= search.RangeCount()) return kNearestTarget;
  const SearchRange& range = search.Ranges[state.category];
  uint32_t count = range.count;
  if (state.subcategory != kNoSearchFilter) {
    if (state.subcategory >= range.categories.size()) return kNearestTarget;
    CategoryRecord record;
    search.ReadResultRecord(range.categories[state.subcategory], record);
    count = record.SecondWord();
  }
  return count < uint32_t(kNearestTarget) ? int(count) : kNearestTarget;
}

// Switches the filter category's display on for the search.
void ShowFilterCategory(NearestSearchState& state) {
  if (state.category == kNoSearchFilter || state.table == nullptr || !state.table->Search) return;
  RecordSearch& search = *state.table->Search;
  // An already shown category returns before categoryShown is touched, so the flag marks only a
  // display that this search switched on.
  if (state.category >= search.RangeCount() || search.Ranges[state.category].shown != 0) return;
  search.Ranges[state.category].shown = 1;
  RequestMapRefresh(kMapRefreshFull);
  state.categoryShown = 1;
}

bool AcceptsFilter(const NearestSearchState& state, const VectorObject* object) {
  if (state.category == kNoSearchFilter) return true;
  if (!AttributeTable::AcceptsObjectCategory(object, state.table)) return false;
  // The object's codes count from 1 and the filters from 0: value byte 5 matches category 4, and a
  // value byte of 0 matches none.
  if (int(object->valueByte) - 1 != state.category) return false;
  return state.subcategory == kNoSearchFilter || int(object->semanticCode) - 1 == state.subcategory;
}

// One pass over the group's layers with radius r; false when a key
// stopped it.
bool QueryLayers(NearestSearchState& state, double& r, SearchResultEntry* rows, int capacity) {
  const NameTable& group = *state.searchGroup;
  MapCollection* collection = state.set->Collection;
  for (uint16_t layerIndex : group.LayerIndexes) {
    if (Interrupted(state)) {
      state.interrupted = 1;
      return false;
    }
    MapLayer* layer = collection != nullptr ? collection->GetLayer(layerIndex) : nullptr;
    if (layer == nullptr) continue;
    // With the last row filled, anything farther than it can't enter the table, so the radius
    // shrinks to its distance: a measure of 0.04 gives 0.2 degrees. As r is a reference, the
    // smaller radius also holds for the layers that follow.
    if (!rows[capacity - 1].IsEmpty()) r = std::min(r, std::sqrt(double(rows[capacity - 1].measure)));
    // A degree of longitude shortens with the cosine, so the window widens to cover the same
    // ground: r 0.5 at cosine 0.5 gives 1 degree on either side.
    const double hx = std::min(r / state.cosine, kWidestHalfWidth);
    const double x = state.referenceX, y = state.referenceY;
    QueryLayerNearest(state, layer, x, y, hx, r, rows, capacity);
    // The part of the window beyond the 180th meridian, seen from the
    // reference's copy on the other side.
    if (state.interrupted == 0 && x - hx < -180.0) QueryLayerNearest(state, layer, x + 360.0, y, hx, r, rows, capacity);
    // With x 179.8 and hx 0.5 the window ends at 180.3, so a second query around -180.2 covers the
    // strip just past the meridian.
    if (state.interrupted == 0 && x + hx > 180.0) QueryLayerNearest(state, layer, x - 360.0, y, hx, r, rows, capacity);
    if (state.interrupted != 0) return false;
  }
  return true;
}

}  // namespace

int16_t CountFoundRows(const SearchResultEntry* rows, int capacity) {
  // Relies on the ascending order: the first empty row ends the count.
  int16_t found = 0;
  while (found < capacity && rows[found].measure <= kFoundSearchMeasure) ++found;
  return found;
}

SearchResultEntry* InsertSearchResult(SearchResultEntry* rows, int capacity, uint8_t kind,
                                      const SearchResultEntry& row) {
  if (capacity <= 0 || row.measure > rows[capacity - 1].measure) return nullptr;
  // Stops at the first slot whose predecessor is strictly nearer. The test above guarantees that
  // this slot lies inside the table.
  int place = capacity;
  while (place > 0 && row.measure <= rows[place - 1].measure) --place;
  int last = capacity - 1;  // the row that falls off
  // Wider passes read the same objects again, and this check keeps such a record to one row. If
  // the old row is farther or equal, its slot is the one given up and no other row is lost. With
  // measures 1, 4, 9 and a new 2 for the record at 9, place is 1 and last is 2, giving 1, 2, 4.
  if (kind != kObjectPoint) {
    for (int k = 0; k < capacity; ++k) {
      if (rows[k].IsEmpty() || rows[k].recordId != row.recordId) continue;
      if (k < place) return nullptr;
      last = k;
      break;
    }
  }
  // Runs from the far end down so that each row is copied before it is overwritten.
  for (int k = last; k > place; --k) rows[k] = rows[k - 1];
  rows[place] = row;
  rows[place].kind = kind;
  return &rows[place];
}

// The point (x, y) is both the window's centre and the origin of the distances, so a caller may
// pass the reference shifted by 360 degrees.
bool QueryLayerNearest(NearestSearchState& state, MapLayer* layer, double x, double y, double halfWidthX,
                       double halfWidthY, SearchResultEntry* rows, int capacity) {
  const MapWindow window{x - halfWidthX, x + halfWidthX, y - halfWidthY, y + halfWidthY};
  if (layer == nullptr || !layer->SetQueryWindow(window, kQueryMode)) return false;
  bool inserted = false;
  ObjectRef ref{};
  VectorObject* object = nullptr;
  while (layer->NextObject(&ref, nullptr, &object)) {
    ++state.objectsRead;
    if (object == nullptr || !AcceptsFilter(state, object)) continue;
    if (Interrupted(state)) {
      state.interrupted = 1;
      // Leaves the loop rather than the method, so that EndQuery still closes the query; rows
      // already inserted stay.
      break;
    }
    uint16_t hasId = 0;
    const int32_t recordId = object->GetRecordId(&hasId);
    if (hasId == 0 || recordId == kNoRecordId) continue;
    MapUnitPoint nearest{};
    if (!object->FindNearestPoint({x, y}, 0, &nearest, nullptr)) continue;
    const double dx = WrapLongitudeDifference(nearest.x - x), dy = nearest.y - y;
    SearchResultEntry row;
    // Squared degrees rank like distances without a square root. At cosine 0.5, dx 0.2 and dy 0.1
    // give 0.25 * 0.04 + 0.01 = 0.02.
    row.measure = float(state.cosineSquared * dx * dx + dy * dy);
    row.recordId = uint32_t(recordId);
    row.object = ref;
    if (SearchResultEntry* at = InsertSearchResult(rows, capacity, object->typeCode, row)) {
      // Map y is negated latitude, hence the sign change back.
      at->latitude = float(-nearest.y);
      at->longitude = float(nearest.x);
      inserted = true;
    }
  }
  layer->EndQuery();
  return inserted;
}

double SearchRadiusStep(const MapSet& set, uint16_t group, bool* baseMap) {
  const NameTable& table = set.NameTables[group];
  const bool base = table.MapIndex == 0;
  if (baseMap != nullptr) *baseMap = base;
  if (base) return kBaseSteps[group < std::size(kBaseSteps) ? group : 0];
  uint32_t position = group;
  // Detail steps go by the group's place within its own map: group 15 in a map whose first name
  // table is 13 has position 2. Positions past the step table use the first step.
  if (set.Groups != nullptr && table.MapIndex < set.GroupCount) position = group - set.Groups[table.MapIndex].FirstNameTable;
  return kDetailSteps[position < std::size(kDetailSteps) ? position : 0];
}

int16_t SearchNearest(NearestSearchState& state, SearchResultEntry* rows, int capacity, uint8_t group) {
  CategoryRecord scratch;
  ClearSearchRecord(scratch);
  state.passes = 0;
  state.objectsRead = 0;
  MapSet* set = state.set;
  if (rows == nullptr || capacity <= 0 || set == nullptr || set->NameTables == nullptr ||
      group >= set->NameTableCount)
    return 0;

  // A search around the fix overwrites the state's reference, converting radians to degrees and
  // negating the latitude. Without a fix the search ends here, before the caller's rows are
  // cleared, so only the returned 0 tells that they hold no result.
  if (state.nearFix != 0) {
    PositionFix fix{};
    FixHeader header{};
    if (GetCurrentFix(fix, header) == 0) return 0;
    state.referenceX = RadiansToDegrees(fix.longitude);
    state.referenceY = -RadiansToDegrees(fix.latitude);
  }
  // The lower bound keeps the division by the cosine in QueryLayers finite near the poles.
  const double cosine = std::max(std::cos(DegreesToRadians(-state.referenceY)), kSmallestCosine);
  state.cosine = float(cosine);
  state.cosineSquared = float(cosine * cosine);

  state.searchGroup = &set->NameTables[group];
  state.table = set->AttributeDb != nullptr ? set->AttributeDb->Table(state.searchGroup->TableIndex) : nullptr;
  if (state.table == nullptr) return 0;
  ShowFilterCategory(state);
  const int target = CategoryTarget(state);

  bool baseMap = true;
  const double step = SearchRadiusStep(*set, group, &baseMap);
  const int passes = baseMap ? kBasePasses : kDetailPasses;
  // Insertion compares against each row's measure, so the table must start out empty. It is not
  // cleared between passes.
  for (int k = 0; k < capacity; ++k) rows[k] = SearchResultEntry{};
  double threshold = kFirstQuestionRadius;

  double r = 0;
  int16_t found = 0;
  for (int pass = 0;; ++pass) {
    if (pass < passes) {
      r = (pass + 1) * step;
    } else if (baseMap || r > threshold) {
      break;
    } else {
      r += kDetailRadiusGrowth;
    }
    // Asks only while the table is empty, so a No can return 0 without dropping rows. A Yes raises
    // the threshold, which also lets the growth above continue.
    if (r > threshold && !baseMap && found == 0) {
      const std::string question = ContinueQuestion(threshold);
      const bool yes = state.askContinue ? state.askContinue(question.c_str()) : AskWithQuestionWindow(question.c_str());
      if (!yes) return 0;
      threshold += kQuestionRadiusStep;
    }
    ++state.passes;
    // QueryLayers may shrink the radius it is given; the copy keeps the growth of r from pass to
    // pass intact.
    double radius = r;
    const bool completed = QueryLayers(state, radius, rows, capacity);
    found = CountFoundRows(rows, capacity);
    if (!completed) break;
    // Without a filter the first pass that finds something is the last; with one, passes go on
    // until the target is met or the radius limits end the loop.
    if (state.category == kNoSearchFilter ? found > 0 : found >= target) break;
  }
  return found;
}

}  // namespace ostrel
