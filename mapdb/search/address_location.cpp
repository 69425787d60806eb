/*
 * Turns the object reference of a found record into a place on the map. GetObjectPositionForRecord
 * has ResolveObjectReference work out the layer, object id and sub-id, going through
 * ReadLinkRecord for a negative reference, then takes the box centre and asks
 * FindNearestPointOnObject for the closest point. GetPointAlongStreet starts from a reference
 * already resolved and leaves the measuring to PointAlongPolyline. Reading a link record moves the
 * engine's shared position, so that step runs under KeepCurrentRecord.
 */
#include "mapdb/search/address_location.h"

#include <cmath>
#include <vector>

#include "frame/base/byte_order.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/table_config.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/vector_object.h"

namespace ostrel {
namespace {

constexpr double kShortestSegment = 1e-7;

// The engine's current record and its type, put back when it goes.
class KeepCurrentRecord {
 public:
  explicit KeepCurrentRecord(int database) : database_(database) {
    // Address 0 stands for no current record; the type is then not asked for and stays -1, which
    // keeps the destructor from starting a scan.
    if (DbGetCurrentRecord(address_, database) != kDbOk) address_ = 0;
    if (address_ != 0 && DbGetCurrentRecordType(type_, database) != kDbOk) type_ = -1;
  }
  ~KeepCurrentRecord() {
    // The record goes back before its scan, the order ReadLinkRecord uses too.
    DbSetCurrentRecord(&address_, database_);
    if (address_ != 0 && type_ >= kDbRecordTypeBase) DbSetRecordScan(type_, database_);
  }
  KeepCurrentRecord(const KeepCurrentRecord&) = delete;
  KeepCurrentRecord& operator=(const KeepCurrentRecord&) = delete;

 private:
  int database_;
  uint32_t address_ = 0;
  int16_t type_ = -1;
};

}  // namespace

VectorConversion VectorConversion::Of(const VectorObject& object) {
  return {object.scaleX, object.scaleY, object.offsetX, object.offsetY};
}

bool ObjectHasOwnName(const VectorObject* /*object*/) { return false; }

// Moves the engine's current record and scan and leaves them moved, so a caller that needs them
// kept holds a KeepCurrentRecord around the call. The outputs are written only after both fields
// were read.
bool ReadLinkRecord(int database, int file, int type, uint32_t record, uint32_t& objectId, uint16_t& subId) {
  if (file < 0 || type < kDbRecordTypeBase || record == 0) return false;
  uint32_t address = DbMakeAddress(uint32_t(file), record);
  int16_t current = 0;
  // The record at the address must be of the wanted type, or the field numbers worked out below
  // would not belong to it.
  if (DbSetCurrentRecord(&address, database) != kDbOk || DbGetCurrentRecordType(current, database) != kDbOk ||
      current != type || DbSetRecordScan(type, database) != kDbOk)
    return false;
  // Field numbers run on from type to type: type kDbRecordTypeBase + 2 has its object id at 2 *
  // kDbFieldsPerRecord and its sub-id one after that.
  const int fields = (type - kDbRecordTypeBase) * kDbFieldsPerRecord;
  uint8_t id[8] = {}, sub[8] = {};
  if (DbReadCurrentField(fields, id, database) != kDbOk || DbReadCurrentField(fields + 1, sub, database) != kDbOk)
    return false;
  objectId = LoadU32Le(id);
  subId = LoadU16Le(sub);
  return true;
}

bool ResolveObjectReference(AttributeDatabase& database, int32_t reference, uint16_t subId, uint16_t category,
                            uint32_t config, int linkFile, int linkType, RecordObjectRef& out) {
  if (reference == 0 && subId == 0) return false;
  const NameTable* table = database.TableConfig(config);
  RecordObjectRef ref{LookupCategoryLayer(table, category), uint32_t(reference), subId};
  // Bit 31 is the sign bit: 0x80000005 arrives negative and reads link record 5, whose object id
  // and sub-id replace the ones passed in. 0x80000000 leaves record 0, which ReadLinkRecord
  // refuses.
  if (reference < 0) {
    AttributeTable* owner = table != nullptr ? database.Table(table->TableIndex) : nullptr;
    if (subId == 0 || owner == nullptr) return false;
    // Lives to the end of this block, so the position is put back on the failing return as well.
    KeepCurrentRecord keep(owner->Database);
    if (!ReadLinkRecord(owner->Database, linkFile, linkType, uint32_t(reference) & ~kLinkRecordBit, ref.objectId, ref.subId))
      return false;
  }
  out = ref;
  return true;
}

MapUnitPoint ObjectBoxCentre(const VectorObject& object) {
  const MapUnitPoint a = object.ToMap(object.box.minX, object.box.minY);
  const MapUnitPoint b = object.ToMap(object.box.maxX, object.box.maxY);
  // The sum is the same whichever corner has the larger latitude after conversion.
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

bool FindNearestPointOnObject(MapCollection& collection, const ObjectRef& ref, MapUnitPoint from, MapUnitPoint& out,
                              uint16_t layerIndex) {
  MapLayer* layer = collection.GetLayer(layerIndex);
  if (layer == nullptr) return false;
  VectorObject* object = layer->LoadObject(ref, nullptr);
  if (object == nullptr) return false;
  uint16_t index = kNoPointIndex;
  MapUnitPoint nearest{};
  const bool found = object->FindNearestPoint(from, 0, &nearest, &index);
  // The point goes into a local, so it outlasts the release, and out keeps its old value when
  // nothing is found.
  layer->ReleaseObject();
  if (found) out = nearest;
  return found;
}

bool GetObjectPositionForRecord(AttributeDatabase& database, MapCollection& collection, int32_t reference,
                                uint16_t subId, uint16_t category, uint32_t config, int linkFile, int linkType,
                                MapUnitPoint& centre, MapUnitPoint& position) {
  RecordObjectRef ref;
  if (!ResolveObjectReference(database, reference, subId, category, config, linkFile, linkType, ref)) return false;
  const ObjectRef object = ref.ToObjectRef();
  // ref.layer is a layer id, looked up with FindLayerById; layerIndex further down is an index for
  // GetLayer. The two are not interchangeable.
  const uint8_t* record = collection.FetchObject(ref.layer, object.node, object.slot);
  MapLayer* layer = record != nullptr ? collection.FindLayerById(ref.layer) : nullptr;
  VectorObject* loaded = layer != nullptr ? layer->LoadObject(object, record) : nullptr;
  if (loaded == nullptr) return false;
  centre = ObjectBoxCentre(*loaded);
  // Released before the nearest-point search, which loads the object again for itself.
  layer->ReleaseObject();
  // Set beforehand because the search's result is ignored: if it fails, position stays at the
  // centre and the call still succeeds.
  position = centre;
  const uint16_t layerIndex = LookupCategoryStyle(database.TableConfig(config), category);
  FindNearestPointOnObject(collection, object, centre, position, layerIndex);
  return true;
}

bool GetPointAlongStreet(MapCollection& collection, const RecordObjectRef& ref, MapUnitPoint& out, double t) {
  const ObjectRef object = ref.ToObjectRef();
  const uint8_t* record = collection.FetchObject(ref.layer, object.node, object.slot);
  MapLayer* layer = record != nullptr ? collection.FindLayerById(ref.layer) : nullptr;
  if (layer == nullptr || layer->file->header.typeCode != kObjectLine) return false;
  // The line is decoded into an object created here, not through the layer's LoadObject, so it
  // must be reset and destroyed below whether or not it decoded.
  VectorObject* line = CreateVectorObject(kObjectLine);
  if (line == nullptr) return false;
  LoadVectorObject(line, record, object);
  const bool loaded = line->state == kObjectDecoded && line->pointCount > 0 && line->points != nullptr;
  if (loaded) {
    const VectorConversion conversion = VectorConversion::Of(*line);
    // A fraction of 1.2 gives the first point here, where PointAlongPolyline would give the last.
    out = t >= 0 && t <= 1 ? PointAlongPolyline(line->points, line->pointCount, t, conversion)
                           : conversion.ToMap(line->points[0]);
  }
  line->Reset();
  DestroyVectorObject(line);
  return loaded;
}

MapUnitPoint PointAlongPolyline(const LayerPoint* points, uint32_t count, double t, const VectorConversion& conversion) {
  if (count == 0 || points == nullptr) return {0, 0};
  if (t <= 0 || count == 1) return conversion.ToMap(points[0]);
  if (t >= 1) return conversion.ToMap(points[count - 1]);
  std::vector<double> cumulative(count, 0.0);
  MapUnitPoint start = conversion.ToMap(points[0]);
  for (uint32_t i = 1; i < count; ++i) {
    const MapUnitPoint end = conversion.ToMap(points[i]);
    // Degrees of longitude shrink away from the equator: at latitude 60 the weight is 0.25, so an
    // x difference of 0.2 counts as 0.1.
    const double w = CosSquaredDegrees(LatitudeIndex(start.y));
    const double dx = end.x - start.x, dy = end.y - start.y;
    cumulative[i] = cumulative[i - 1] + std::sqrt(dx * dx * w + dy * dy);
    start = end;
  }
  // With cumulative lengths 0, 3, 4 and t = 0.875 the target is 3.5; the search stops at i = 2 and
  // f is 0.5, halfway along the second segment.
  const double target = cumulative[count - 1] * t;
  uint32_t i = 1;
  while (i < count && target > cumulative[i]) ++i;
  if (i == count) i = 1;  // not found: the first segment
  const double length = cumulative[i] - cumulative[i - 1];
  // Repeated points make segments of no length; the end of such a segment is taken instead of
  // dividing by nearly zero.
  const double f = length < kShortestSegment ? 1.0 : (target - cumulative[i - 1]) / length;
  const MapUnitPoint a = conversion.ToMap(points[i - 1]), b = conversion.ToMap(points[i]);
  return {(1 - f) * a.x + f * b.x, (1 - f) * a.y + f * b.y};
}

}  // namespace ostrel
