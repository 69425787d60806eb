// A VectorObject is one decoded record of a layer: its type, absolute
// bounding box, the layer's grid, and the geometry and attributes its type
// decodes from the payload (object_types.h).
//
// Each type is a table of seven operations (reset, free, decode, window
// test, cell test, point test, nearest point). A type that builds on
// another calls the other's function explicitly where it needs the
// behaviour below its own (a point type's decode first runs the position
// decode; reset and free run the type's part and then the base part).
//
// Objects are pooled per collection (one per type code) and reused across
// records; lines and areas borrow the collection's two decode buffers.
// GUI thread only.
#pragma once
#include <cstdint>

#include "mapdb/vector/layer_types.h"

namespace ostrel {

struct MapCollection;
struct VectorObject;

struct VectorObjectOps {
  void (*reset)(VectorObject*);
  void (*free)(VectorObject*);
  void (*decode)(VectorObject*);
  // window in map units; inside (may be null) set to 1 when the object
  // lies entirely inside.
  bool (*windowTest)(VectorObject*, const MapWindow&, uint16_t* inside);
  bool (*cellTest)(VectorObject*, const CellRect&);
  bool (*pointTest)(VectorObject*, const MapUnitPoint&);
  bool (*nearestPoint)(VectorObject*, const MapUnitPoint&, int16_t outlineOnly, MapUnitPoint* out, uint16_t* index);
};

// The base operations every type starts from: reset clears the record and
// reference, decode does nothing, the window test misses, the cell test
// compares the bounding box, the point test holds, and the nearest point is
// the box centre.
extern const VectorObjectOps kBaseObjectOps;
void BaseReset(VectorObject* object);
void BaseFree(VectorObject* object);
void BaseDecode(VectorObject* object);
bool BaseWindowTest(VectorObject* object, const MapWindow& window, uint16_t* inside);
bool BaseCellTest(VectorObject* object, const CellRect& rect);
bool BasePointTest(VectorObject* object, const MapUnitPoint& point);
bool BaseNearestPoint(VectorObject* object, const MapUnitPoint& point, int16_t outlineOnly, MapUnitPoint* out, uint16_t* index);

enum ObjectState : uint8_t { kObjectEmpty = 0, kObjectAttached = 1, kObjectDecoded = 2 };
inline constexpr uint8_t kNoTypeCode = 255;
inline constexpr int32_t kNoRecordId = -1;
inline constexpr uint8_t kNoSemanticCode = 255;
inline constexpr uint16_t kNoPointIndex = 65535;
inline constexpr uint16_t kLabelTextLimit = 80;

// The optional label of points, lines and areas: text, level range.
struct PointLabelExtension {
  char text[kLabelTextLimit];
  uint8_t textLength;
  uint8_t levelMin, levelMax;
  uint16_t textPresent;
  uint16_t levelPresent;
};

// Where a line's points or an area's outline live.
enum DecodeBufferKind : uint8_t { kNoBuffer = 0, kScratchLineBuffer = 1, kScratchAreaBuffer = 2, kOwnBuffer = 3 };

struct VectorObject {
  // The layer's grid: map = integer x scale + offset.
  double scaleX, scaleY, offsetX, offsetY;
  CellRect cell;     // the record's node cell; its minimum is the origin
  uint32_t version;  // 0 forbids the vertex escapes
  uint8_t state;     // ObjectState
  uint16_t error;
  uint8_t typeCode;
  MapCollection* collection;
  const uint8_t* record;
  uint16_t readPos;
  uint16_t recordSize;
  ObjectRef ref;
  CellRect box;           // absolute layer integers
  uint16_t reservedByte;  // 1: the payload starts at 21
  const VectorObjectOps* ops;

  // The type's part.
  PointLabelExtension label;
  int32_t recordId;  // DbAddress of the attribute record, -1 none
  uint8_t semanticCode;
  LayerPoint position;  // points: the box minimum
  uint8_t valueByte;    // valued points
  uint8_t alignment;    // boxed points
  uint16_t boxValue;
  int32_t nameId;
  uint16_t pointCount;  // lines
  LayerPoint* points;
  LayerPoint* outline;    // areas: T points (and one spare)
  uint8_t* edgeFlags;     // per outline point; 0: the edge from it is not drawn
  uint16_t* ringStarts;   // R + 1 entries
  uint16_t outlineCount;  // T
  uint16_t ringCount;     // R
  void* buffer;
  uint8_t bufferKind;             // DecodeBufferKind
  struct DecodeScratch* scratch;  // the lender of a borrowed buffer

  // Sets the defaults (grid 0.1 x 0.1, no type, reserved byte 1) and the
  // base operations.
  static void Init(VectorObject* object);
  bool WindowTest(const MapWindow& window, uint16_t* inside);
  bool CellTest(const CellRect& rect);
  bool ContainsPoint(const MapUnitPoint& point);
  bool FindNearestPoint(const MapUnitPoint& point, int16_t outlineOnly, MapUnitPoint* out, uint16_t* index);
  // The attribute record of points, valued points, lines and areas.
  int32_t GetRecordId(uint16_t* hasId) const;
  MapWindow GetBoundsMapUnits() const;
  MapUnitPoint ToMap(int64_t x, int64_t y) const {
    return {LayerToMap(x, scaleX, offsetX), LayerToMap(y, scaleY, offsetY)};
  }
  void Reset();
  // Copies the record and reference in (fetching the record through the
  // collection when none is given); false with the error flag set when it
  // cannot. The error flag of an earlier record is cleared first.
  bool Attach(const uint8_t* rec, const ObjectRef& reference);
  // Takes the current layer context: false when its type differs.
  bool UpdateContext();
};

// A buffer of bytes for a line's points (which 0) or an area's outline
// (which 1): the collection's decode buffer when it is free and large
// enough, else an allocation; null when neither can be had.
void* BorrowDecodeBuffer(VectorObject* object, int which, uint32_t bytes);
// Gives the buffer back (the lender's flag cleared, an allocation freed).
void ReturnDecodeBuffer(VectorObject* object);

// A new object of type 11, 12, 13, 15 or 16; null for other codes.
VectorObject* CreateVectorObject(uint8_t typeCode);
void DestroyVectorObject(VectorObject* object);
// Attaches and decodes; the object's state is 2 when it worked.
void LoadVectorObject(VectorObject* object, const uint8_t* record, const ObjectRef& ref);

struct ObjectPool {
  uint16_t inUse[17];
  VectorObject* objects[17];

  VectorObject* Acquire(uint8_t typeCode);
  // Resets the object; true when it was the pool's.
  bool Release(VectorObject* object, uint8_t typeCode);
};

ObjectPool* CreateObjectPool();
void DestroyObjectPool(ObjectPool* pool);

inline constexpr uint32_t kScratchLineBytes = 32760;
inline constexpr uint32_t kScratchAreaBytes = 65528;

struct DecodeScratch {
  uint8_t* buffers[2];
  uint32_t capacity[2];
  uint16_t inUse[2];
};

DecodeScratch* CreateDecodeScratch();
void DestroyDecodeScratch(DecodeScratch* scratch);

// The x scaling of nearest-point searches at a reference point: the squared
// distance of two nearby map points is K dx^2 + dy^2 (in degrees of
// latitude), and Q = K's root x scale x / scale y in 12-bit fixed point for
// layer integers.
struct DistanceReference {
  MapUnitPoint point;
  int32_t latitude;  // whole degrees 0..90
  double k;
  double scaleX, scaleY, ratio;
  int32_t q;
};

DistanceReference& GetDistanceReference();
void SetDistanceReference(const MapUnitPoint& point);
// cos^2 and cos of whole degrees 0..90.
double CosSquaredDegrees(int degrees);
double CosDegrees(int degrees);
// |round(v)| taken modulo 180 and mirrored above 90: the whole-degree
// latitude of a map y.
int32_t LatitudeIndex(double y);

}  // namespace ostrel
