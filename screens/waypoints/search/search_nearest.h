// The nearest-object search of the map search screen: the objects of one
// search group that lie nearest to a reference point, found by querying
// the group's layers in square windows of growing radius and kept in a
// small table sorted by distance, one row per attribute record (points
// excepted). Groups of a detail map ask whether to go on when nothing lies
// within a threshold that grows with every yes.
//
// Map coordinates: x = longitude, y = negated latitude, degrees. The
// distance measure is dx^2 c^2 + dy^2 in squared degrees (c the cosine of
// the reference latitude, at least 0.01); dx is taken across the 180th
// meridian the short way, and windows that reach past it are queried on
// both sides. GUI thread only; a key pressed meanwhile stops the search
// with the rows found so far.
#pragma once
#include <cstdint>
#include <functional>

#include "mapdb/vector/layer_types.h"

namespace ostrel {

class AttributeTable;
class MapSet;
struct MapLayer;
struct NameTable;

inline constexpr float kEmptySearchMeasure = 1.0e17f;
inline constexpr float kFoundSearchMeasure = 5.0e16f;
inline constexpr uint8_t kNoSearchFilter = 255;
inline constexpr int kNearestTarget = 8;
// The question threshold and its growth on each yes (82.5 km, 24.75 km).
inline constexpr float kFirstQuestionRadius = 0.7424406f;
inline constexpr double kQuestionRadiusStep = 0.22273218142548595;
// The growth of a detail group's radius after its passes (16.5 km).
inline constexpr double kDetailRadiusGrowth = 0.14848812095032396;
inline constexpr int kBasePasses = 100;
inline constexpr int kDetailPasses = 20;

struct SearchResultEntry {
  float latitude = 0;   // of the object's nearest point, degrees
  float longitude = 0;
  float measure = kEmptySearchMeasure;
  uint32_t recordId = 0;  // the attribute record (DbAddress), also the name id
  ObjectRef object{};     // as the layer walk returns it
  uint8_t kind = 0;       // 11 point, 12 area, 13 line, 16 valued point

  bool IsEmpty() const { return measure > kFoundSearchMeasure; }
};

// What the search reads from and writes to its screen.
struct NearestSearchState {
  MapSet* set = nullptr;
  uint8_t group = 0;    // search group
  uint8_t nearFix = 0;  // 1: around the current fix, else the reference
  double referenceX = 0, referenceY = 0;
  uint8_t category = kNoSearchFilter, subcategory = kNoSearchFilter;
  uint8_t categoryShown = 0;  // the search switched the category's display on
  uint8_t interrupted = 0;    // a key stopped the search
  float cosine = 1, cosineSquared = 1;
  const NameTable* searchGroup = nullptr;
  AttributeTable* table = nullptr;
  // Asks the continue question (its text); true on Yes. Unset: the yes/no
  // question window.
  std::function<bool(const char* question)> askContinue;
  // Polled before each layer and each accepted object; true stops the
  // search. Unset: CheckUserInterrupt (a key other than ENTER pressed).
  std::function<bool()> pollInterrupt;
  // What the last search did: passes run and objects read per pass.
  uint16_t passes = 0;
  uint32_t objectsRead = 0;
};

// Fills the table (capacity rows) and returns the number of valid rows,
// nearest first.
int16_t SearchNearest(NearestSearchState& state, SearchResultEntry* rows, int capacity, uint8_t group);

// Queries one layer in the window x +- halfWidthX, y +- halfWidthY and
// inserts its objects measured from (x, y); true when a row was inserted.
bool QueryLayerNearest(NearestSearchState& state, MapLayer* layer, double x, double y, double halfWidthX,
                       double halfWidthY, SearchResultEntry* rows, int capacity);

// Inserts the row into the table kept in ascending measure (equal measures
// put the new row first); except for points, a row of the same record
// nearer than the new one drops it and one farther is replaced. The row
// where it went, or null.
SearchResultEntry* InsertSearchResult(SearchResultEntry* rows, int capacity, uint8_t kind,
                                      const SearchResultEntry& row);

// The radius step of a search group (degrees) and whether it belongs to
// the base map.
double SearchRadiusStep(const MapSet& set, uint16_t group, bool* baseMap);

// The number of leading rows that hold an object.
int16_t CountFoundRows(const SearchResultEntry* rows, int capacity);

}  // namespace ostrel
