/*
 * Manages the life of decoded map objects and sends their geometric tests to the table of their
 * type. Loading attaches a record, takes the grid and cell from the current layer context, and
 * then runs the type's decode; the tests consult the type only after that has succeeded. The pool
 * lends one object per type code, and large point buffers come from a shared scratch area or,
 * failing that, from an allocation. Each object remembers which of the two it holds, so the buffer
 * goes back to the right place.
 */
#include "mapdb/vector/vector_object.h"

#include "mapdb/vector/engine_object.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/object_types.h"
#include "mapdb/vector/record_block.h"

namespace ostrel {
namespace {

// Type codes index the pool directly, so this must equal the length of the arrays in ObjectPool.
constexpr uint8_t kPoolSlots = 17;

}  // namespace

void BaseDecode(VectorObject*) {}

bool BaseWindowTest(VectorObject*, const MapWindow&, uint16_t* inside) {
  if (inside != nullptr) *inside = 0;
  return false;
}

// Borders count: a box ending at x = 10 meets a cell starting there.
bool BaseCellTest(VectorObject* o, const CellRect& r) {
  return o->box.maxX >= r.minX && o->box.minX <= r.maxX && o->box.maxY >= r.minY && o->box.minY <= r.maxY;
}

bool BasePointTest(VectorObject*, const MapUnitPoint&) { return true; }

// The answer is the same centre whatever point is asked for. The corners are added in 64 bits
// because two coordinates near 2,000,000,000 exceed 32.
bool BaseNearestPoint(VectorObject* o, const MapUnitPoint&, int16_t, MapUnitPoint* out, uint16_t* index) {
  // Halves truncated toward zero.
  const int64_t cx = (int64_t(o->box.minX) + o->box.maxX) / 2, cy = (int64_t(o->box.minY) + o->box.maxY) / 2;
  if (out != nullptr) *out = o->ToMap(cx, cy);
  if (index != nullptr) *index = 0;
  return true;
}

// The entries are positional and must follow the member order of VectorObjectOps.
const VectorObjectOps kBaseObjectOps = {BaseReset,    BaseFree,      BaseDecode,      BaseWindowTest,
                                        BaseCellTest, BasePointTest, BaseNearestPoint};

// Leaves the type, collection, grid, error flag and decode buffer alone, so a buffer has to be
// handed back by the type's own part of the reset.
void BaseReset(VectorObject* o) {
  o->state = kObjectEmpty;
  o->record = nullptr;
  o->readPos = 0;
  o->recordSize = 0;
  o->ref = ObjectRef{};
  o->label.textPresent = 0;
  o->label.levelPresent = 0;
}

void BaseFree(VectorObject*) {}

void VectorObject::Init(VectorObject* o) {
  *o = VectorObject{};
  o->scaleX = o->scaleY = 0.1;
  o->typeCode = kNoTypeCode;
  o->reservedByte = 1;
  o->recordId = kNoRecordId;
  o->nameId = kNoRecordId;
  o->semanticCode = kNoSemanticCode;
  o->ops = &kBaseObjectOps;
}

VectorObject* CreateVectorObject(uint8_t typeCode) {
  const VectorObjectOps* ops = ObjectTypeOps(typeCode);
  if (ops == nullptr) return nullptr;
  auto* object = static_cast<VectorObject*>(EngineAlloc(sizeof(VectorObject), 1));
  if (object == nullptr) return nullptr;
  // Init overwrites the whole object, including its type code and operations, so it has to come
  // before the type's setup.
  VectorObject::Init(object);
  InitObjectType(object, typeCode);
  return object;
}

void DestroyVectorObject(VectorObject* object) {
  if (object == nullptr) return;
  object->ops->free(object);
  EngineFree(object);
}

void VectorObject::Reset() { ops->reset(this); }

bool VectorObject::UpdateContext() {
  const LayerContext& c = CurrentLayerContext();
  // A mismatch returns before anything is copied, so the object keeps its earlier grid and cell.
  if (c.typeCode != typeCode) return false;
  scaleX = c.scaleX;
  scaleY = c.scaleY;
  offsetX = c.offsetX;
  offsetY = c.offsetY;
  version = c.version;
  cell = c.cell;
  return true;
}

// The state becomes attached only at the very end, so each early return leaves the object empty.
// The reference must not be the object's own ref, which the base reset clears before it is copied.
bool VectorObject::Attach(const uint8_t* rec, const ObjectRef& reference) {
  Reset();
  // A record that failed before must not fail this one.
  error = 0;
  ref = reference;
  if (rec == nullptr) {
    rec = collection != nullptr ? collection->FetchObject(uint16_t(reference.layerId), reference.node, reference.slot)
                                : nullptr;
    if (rec == nullptr) {
      error = 1;
      return false;
    }
  }
  if (!UpdateContext()) {
    error = 1;
    return false;
  }
  // Only the pointer is kept, so the record's bytes must stay in place for as long as the object
  // reads them.
  record = rec;
  readPos = 0;
  recordSize = RecordSize(rec);
  if (recordSize < kRecordHeaderSize) {
    error = 1;
    return false;
  }
  // The box in the record is relative to the minimum corner of the node's cell, hence the context
  // must be taken first. With the cell at (1000, 2000), the values 5, 10, 25, 40 become 1005,
  // 2010, 1025, 2040.
  int32_t rel[4];
  RecordBox(rec, rel);
  box = {WrapAdd(rel[0], cell.minX), WrapAdd(rel[1], cell.minY), WrapAdd(rel[2], cell.minX),
         WrapAdd(rel[3], cell.minY)};
  readPos = uint16_t(reservedByte ? kRecordHeaderSize + 1 : kRecordHeaderSize);
  state = kObjectAttached;
  return true;
}

void LoadVectorObject(VectorObject* object, const uint8_t* record, const ObjectRef& ref) {
  if (object == nullptr || !object->Attach(record, ref)) return;
  // The record's block stays while the decode allocates.
  DecodePin pin(CurrentLayerContext().file);
  // A decode reports failure through error. The object then stays attached, not decoded, and
  // callers learn of it from the state because nothing is returned.
  object->ops->decode(object);
  if (object->error == 0) object->state = kObjectDecoded;
}

bool VectorObject::WindowTest(const MapWindow& window, uint16_t* inside) {
  if (state != kObjectDecoded) {
    if (inside != nullptr) *inside = 0;
    return false;
  }
  return ops->windowTest(this, window, inside);
}

bool VectorObject::CellTest(const CellRect& rect) { return state == kObjectDecoded && ops->cellTest(this, rect); }

// An object that is not decoded counts as containing the point, the opposite default to WindowTest
// and CellTest.
bool VectorObject::ContainsPoint(const MapUnitPoint& point) {
  return state != kObjectDecoded || ops->pointTest(this, point);
}

bool VectorObject::FindNearestPoint(const MapUnitPoint& point, int16_t outlineOnly, MapUnitPoint* out, uint16_t* index) {
  if (state != kObjectDecoded) {
    if (index != nullptr) *index = kNoPointIndex;
    return false;
  }
  // The reference is set outside the object and replaced by each search, so it has to be set
  // before the type's function runs.
  SetDistanceReference(point);
  return ops->nearestPoint(this, point, outlineOnly, out, index);
}

// hasId speaks for the type, not the record: a line without an attribute record gives 1 together
// with kNoRecordId.
int32_t VectorObject::GetRecordId(uint16_t* hasId) const {
  const bool has =
      typeCode == kObjectPoint || typeCode == kObjectValuedPoint || typeCode == kObjectArea || typeCode == kObjectLine;
  if (hasId != nullptr) *hasId = has ? 1 : 0;
  return has ? recordId : kNoRecordId;
}

MapWindow VectorObject::GetBoundsMapUnits() const {
  const MapUnitPoint lo = ToMap(box.minX, box.minY), hi = ToMap(box.maxX, box.maxY);
  // MapWindow takes both x values before the y values, unlike CellRect: a box of 10, 20, 30, 40 is
  // passed on in the order 10, 30, 20, 40.
  return {lo.x, hi.x, lo.y, hi.y};
}

void* BorrowDecodeBuffer(VectorObject* o, int which, uint32_t bytes) {
  // Giving back the old buffer first lets an object borrow the same scratch slot again, but it
  // also ends the use of any pointer from an earlier call.
  ReturnDecodeBuffer(o);
  DecodeScratch* s = o->collection != nullptr ? o->collection->scratch : nullptr;
  if (s != nullptr && !s->inUse[which] && s->buffers[which] != nullptr && s->capacity[which] >= bytes) {
    s->inUse[which] = 1;
    o->buffer = s->buffers[which];
    o->bufferKind = which == 0 ? kScratchLineBuffer : kScratchAreaBuffer;
    // The lender is remembered so that the flag cleared later is the one set here, even if the
    // object's collection changes.
    o->scratch = s;
    return o->buffer;
  }
  o->buffer = EngineAlloc(bytes, 0);
  o->bufferKind = o->buffer != nullptr ? kOwnBuffer : kNoBuffer;
  return o->buffer;
}

// Calling it twice is harmless because the kind is kNoBuffer after the first time. Pointers such
// as points and outline are not cleared and must not be used afterwards.
void ReturnDecodeBuffer(VectorObject* o) {
  if (o->bufferKind == kScratchLineBuffer || o->bufferKind == kScratchAreaBuffer) {
    if (o->scratch != nullptr) o->scratch->inUse[o->bufferKind == kScratchLineBuffer ? 0 : 1] = 0;
  } else if (o->bufferKind == kOwnBuffer) {
    EngineFree(o->buffer);
  }
  o->buffer = nullptr;
  o->bufferKind = kNoBuffer;
  o->scratch = nullptr;
}

VectorObject* ObjectPool::Acquire(uint8_t typeCode) {
  // There is one object per type, so a second request before the release gets null and the caller
  // must be ready for it.
  if (typeCode >= kPoolSlots || inUse[typeCode]) return nullptr;
  if (objects[typeCode] == nullptr) objects[typeCode] = CreateVectorObject(typeCode);
  if (objects[typeCode] == nullptr) return nullptr;
  inUse[typeCode] = 1;
  return objects[typeCode];
}

bool ObjectPool::Release(VectorObject* object, uint8_t typeCode) {
  bool pooled = false;
  if (typeCode < kPoolSlots && objects[typeCode] == object && object != nullptr) {
    inUse[typeCode] = 0;
    pooled = true;
  }
  // An object that is not the pool's is reset too, but not destroyed; it still belongs to the
  // caller.
  if (object != nullptr) object->Reset();
  return pooled;
}

ObjectPool* CreateObjectPool() {
  auto* pool = EngineNew<ObjectPool>();
  if (pool == nullptr) return nullptr;
  for (uint8_t type : {kObjectPoint, kObjectArea, kObjectLine, kObjectBoxedPoint, kObjectValuedPoint}) {
    // A failed creation leaves the slot null, and Acquire tries again on demand.
    pool->objects[type] = CreateVectorObject(type);
  }
  return pool;
}

void DestroyObjectPool(ObjectPool* pool) {
  if (pool == nullptr) return;
  // Objects still lent out are destroyed as well, so no borrower may hold one past this point.
  for (VectorObject* object : pool->objects) {
    if (object != nullptr) {
      object->Reset();
      DestroyVectorObject(object);
    }
  }
  EngineDelete(pool);
}

DecodeScratch* CreateDecodeScratch() {
  auto* scratch = EngineNew<DecodeScratch>();
  if (scratch == nullptr) return nullptr;
  const uint32_t sizes[2] = {kScratchLineBytes, kScratchAreaBytes};
  for (int i = 0; i < 2; ++i) {
    scratch->buffers[i] = static_cast<uint8_t*>(EngineAlloc(sizes[i], 0));
    // A missing buffer does not fail the whole scratch: BorrowDecodeBuffer passes over the null
    // slot and allocates instead.
    scratch->capacity[i] = scratch->buffers[i] == nullptr ? 0 : sizes[i];
  }
  return scratch;
}

// ReturnDecodeBuffer writes to the lender's flags, so objects must give back borrowed buffers
// before this runs.
void DestroyDecodeScratch(DecodeScratch* scratch) {
  if (scratch == nullptr) return;
  EngineFree(scratch->buffers[0]);
  EngineFree(scratch->buffers[1]);
  EngineDelete(scratch);
}

}  // namespace ostrel
