// Where a named record of a search group lies on the map: its map object
// and the point of that object nearest to the object's centre, in WGS 84
// radians, for the result lists and the street address screen. GUI thread
// only; the engine's current record and scan are kept.
#pragma once
#include <cstdint>

#include "mapdb/search/name_records.h"

namespace ostrel {

struct EntryReference;
struct RecordCursor;

// The map object of an entry (a link record is followed).
bool ResolveEntryObject(const RecordCursor& cursor, const EntryReference& ref, RecordObjectRef& out);
// The entry's position (latitude, longitude: WGS 84 radians).
bool LocateEntry(const RecordCursor& cursor, const EntryReference& ref, double& latitude, double& longitude);
// The same for the object of a categorised table's entry (points of
// interest), whose record names its object directly.
bool LocateObject(const RecordCursor& cursor, const RecordObjectRef& object, double& latitude, double& longitude);

// A map unit point (longitude, negated latitude in degrees) as WGS 84
// radians.
void MapUnitsToRadians(const MapUnitPoint& point, double& latitude, double& longitude);

}  // namespace ostrel
