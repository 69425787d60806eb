/*
 * Turns a search record into a map object or into a point in radians, using the map set that is
 * current when the call is made. An entry reference is resolved through the attribute database
 * under the link file and type of the cursor's table. An object that is already known skips that
 * step: it is loaded from its layer and the centre of its box is used. Outputs mean something only
 * after a true result.
 */
#include "screens/waypoints/search/entry_location.h"

#include "geodesy/datums/geodesy_constants.h"
#include "mapdb/search/address_location.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/view/map_set.h"
#include "screens/waypoints/search/record_cursor.h"

namespace ostrel {

void MapUnitsToRadians(const MapUnitPoint& point, double& latitude, double& longitude) {
  // Map y grows southward, so its sign is turned: x 9.5 and y -47 become longitude 9.5 and
  // latitude +47 degrees before scaling.
  latitude = -point.y * kDegToRad;
  longitude = point.x * kDegToRad;
}

bool ResolveEntryObject(const RecordCursor& cursor, const EntryReference& ref, RecordObjectRef& out) {
  MapSet* set = CurrentMapSet();
  if (set == nullptr || set->AttributeDb == nullptr || cursor.Table == nullptr) return false;
  // Keeps the engine's current record for this scope, so a list walking the same database
  // continues from its own row.
  DbPositionKeeper keep(cursor.Database);
  return ResolveObjectReference(*set->AttributeDb, ref.reference, uint16_t(ref.sub), ref.category, cursor.SearchGroup,
                                cursor.Table->LinkFile, cursor.Table->LinkType, out);
}

bool LocateEntry(const RecordCursor& cursor, const EntryReference& ref, double& latitude, double& longitude) {
  MapSet* set = CurrentMapSet();
  if (set == nullptr || set->AttributeDb == nullptr || set->Collection == nullptr || cursor.Table == nullptr)
    return false;
  DbPositionKeeper keep(cursor.Database);
  MapUnitPoint centre{}, position{};
  if (!GetObjectPositionForRecord(*set->AttributeDb, *set->Collection, ref.reference, uint16_t(ref.sub),
                                  ref.category, cursor.SearchGroup, cursor.Table->LinkFile, cursor.Table->LinkType,
                                  centre, position))
    return false;
  // Reached only after a successful lookup, so a failed one leaves the caller's latitude and
  // longitude untouched.
  MapUnitsToRadians(position, latitude, longitude);
  return true;
}

bool LocateObject(const RecordCursor& cursor, const RecordObjectRef& object, double& latitude, double& longitude) {
  MapSet* set = CurrentMapSet();
  if (set == nullptr || set->Collection == nullptr || cursor.Table == nullptr) return false;
  MapCollection& collection = *set->Collection;
  const ObjectRef ref = object.ToObjectRef();
  const uint8_t* record = collection.FetchObject(object.layer, ref.node, ref.slot);
  MapLayer* layer = record != nullptr ? collection.FindLayerById(object.layer) : nullptr;
  VectorObject* loaded = layer != nullptr ? layer->LoadObject(ref, record) : nullptr;
  if (loaded == nullptr) return false;
  // The centre is copied out by value before the release, because the loaded object is not to be
  // used after it.
  const MapUnitPoint centre = ObjectBoxCentre(*loaded);
  layer->ReleaseObject();
  MapUnitsToRadians(centre, latitude, longitude);
  return true;
}

}  // namespace ostrel
