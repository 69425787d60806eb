// Placing a found record on the map: the map object its record refers to,
// the centre of that object's box, the point of the object nearest to it,
// and for a street address the point at a house number's fraction along
// the street line. Positions are map units (longitude and negated latitude
// in degrees). GUI thread only.
#pragma once
#include <cstdint>

#include "mapdb/search/name_records.h"
#include "mapdb/vector/layer_types.h"

namespace ostrel {

class AttributeDatabase;
class AttributeTable;
struct MapCollection;
struct VectorObject;

// The conversion of a layer's integers to map units.
struct VectorConversion {
  double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;

  static VectorConversion Of(const VectorObject& object);
  MapUnitPoint ToMap(LayerPoint p) const { return {LayerToMap(p.x, scaleX, offsetX), LayerToMap(p.y, scaleY, offsetY)}; }
};

// Map objects carry no name text of their own: every name comes from the
// attribute tables.
bool ObjectHasOwnName(const VectorObject* object);

// The map object of a record: reference 0 with sub-id 0 has none; a
// reference with bit 31 set names a link record (sub-id 0: none), read in
// the database of table configuration `config` with the engine's current
// record and scan put back afterwards. The layer is the configuration's
// layer of the category.
bool ResolveObjectReference(AttributeDatabase& database, int32_t reference, uint16_t subId, uint16_t category,
                            uint32_t config, int linkFile, int linkType, RecordObjectRef& out);

// The record's object: its box centre into centre (written once the object
// was fetched) and the point of the object nearest to it into position
// (the centre when there is none).
bool GetObjectPositionForRecord(AttributeDatabase& database, MapCollection& collection, int32_t reference,
                                uint16_t subId, uint16_t category, uint32_t config, int linkFile, int linkType,
                                MapUnitPoint& centre, MapUnitPoint& position);

// The mid-point of an object's converted box corners.
MapUnitPoint ObjectBoxCentre(const VectorObject& object);

// The point of an object (fetched by reference through layer `layerIndex`
// of the collection) nearest to `from`.
bool FindNearestPointOnObject(MapCollection& collection, const ObjectRef& ref, MapUnitPoint from, MapUnitPoint& out,
                              uint16_t layerIndex);

// The point at fraction t of a line object; its first point for t outside
// 0..1. False when the object is not a line that loads.
bool GetPointAlongStreet(MapCollection& collection, const RecordObjectRef& ref, MapUnitPoint& out, double t);

// The point at fraction t of a polyline's length (the x differences of each
// segment weighted by cos^2 of its start's latitude in whole degrees): the
// first point for t <= 0 or a single point, the last for t >= 1.
MapUnitPoint PointAlongPolyline(const LayerPoint* points, uint32_t count, double t, const VectorConversion& conversion);

// A negative object reference names link records: the reference without
// this bit is the first one's number.
inline constexpr uint32_t kLinkRecordBit = 0x80000000u;

// Link record `record` of a type: its object id and sub-id.
bool ReadLinkRecord(int database, int file, int type, uint32_t record, uint32_t& objectId, uint16_t& subId);

}  // namespace ostrel
