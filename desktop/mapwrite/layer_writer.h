// Writes vector layer files for tests: the ".lay" data file (88-byte header
// in either field layout, then one record block per spatial index node) and
// its ".clt" locator (12-byte entries in node order), little-endian.
//
// Objects are given in layer integers (ToLayer converts map units). Each
// goes to the deepest index node whose cell (shifted cells clipped to the
// extent) contains its bounding box; its box is stored relative to that
// cell's lower-left corner with the smallest flag, and its payload is coded
// with the smallest forms unless a spec asks for a particular one.
//
// The writer keeps the rules and limits the format implies and refuses
// (throws mapwrite::WriteRefusal, a std::logic_error, on) what would break
// them: no empty payload, no version-1 byte vertex data starting with the
// difference (0, 0), no ring of one vertex, no object outside the extent, a
// map extent that is exactly the integer extent x scale + offset in 32-bit
// floats, and the limits of desktop/mapwrite/map_limits.h (points of a
// line, rings and vertices of an area, a record's payload, records of an
// index node, the file's size). Write() checks the header's limits too (the
// index depth, the extent and its deepest cells, the scales, the version
// and the type) and hands every refusal back as its result. Damaged files
// are made by editing the built bytes or with the raw record and override
// knobs, and with Build(), which writes any header it is given.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {

struct IntPoint {
  int32_t x, y;
  bool operator==(const IntPoint&) const = default;
};

struct IntBox {
  int32_t minX, minY, maxX, maxY;
};

// The end of a point, line or area payload: nothing, the record identifier
// in 2 or 4 bytes after the table byte, or a label extension.
struct IdTail {
  enum Form { kNone, kShort, kLong, kExtension };
  Form form = kNone;
  uint8_t table = 0;   // t of the short and long forms
  uint32_t value = 0;  // short: u16; long: the u32 stored (its top byte is ignored by readers); extension: identifier
  uint8_t flags = 0;   // extension: bit 0 identifier, bit 1 level range, bit 2 text
  uint8_t levelMin = 0, levelMax = 0;
  std::string text;

  static IdTail Short(uint8_t t, uint16_t low) { return {kShort, t, low, 0, 0, 0, {}}; }
  static IdTail Long(uint8_t t, uint32_t stored) { return {kLong, t, stored, 0, 0, 0, {}}; }
  static IdTail Extension(uint8_t flags, uint32_t id, uint8_t lo = 0, uint8_t hi = 0, std::string text = {}) {
    return {kExtension, 0, id, flags, lo, hi, std::move(text)};
  }
};

struct LineSpec {
  std::vector<IntPoint> points;
  uint8_t code = 0;
  IdTail tail;
  int mode = -1;        // first-point mode 0..3 (-1: the smallest that fits)
  bool corner = false;  // first and last point are box corners (the mode is found from them)
  int width = 0;        // bytes per difference: 1, 2 or 4 (absolute); 0: the smallest that fits
};

struct RingSpec {
  std::vector<IntPoint> vertices;
  int mode = -1;
  int width = 0;
  std::vector<uint8_t> edgeFlags{};  // one per vertex when the area stores flags (default all 1)
};

struct AreaSpec {
  std::vector<RingSpec> rings;
  uint8_t code = 0;
  IdTail tail;
  bool storeEdgeFlags = false;  // flag byte 0 and one flag per vertex
};

// The object type codes of a layer (its header's typeCode).
namespace layer_type {
inline constexpr uint8_t kPoint = 11, kArea = 12, kLine = 13, kBoxed = 15, kValued = 16;
}  // namespace layer_type

struct LayerHeaderSpec {
  uint8_t typeCode = layer_type::kPoint;
  uint16_t layerId = 1;
  uint32_t version = 1;
  bool layoutB = false;
  double scaleX = 1.0, scaleY = 1.0;
  float offsetX = 0.0f, offsetY = 0.0f;
  IntBox extent{0, 0, 1024, 1024};
  uint16_t depth = 0;
  // Stored instead of what the writer computes.
  std::optional<uint32_t> contentCount, largestBlock, firstNode, lastNode, rawVersion;
  std::optional<IntBox> storedExtent;  // integer extent as stored
  std::optional<std::string> magic;
  bool checkMapExtent = true;  // refuse a map extent that f32 cannot hold exactly
};

struct LayerFiles {
  std::string lay, clt;
};

struct PlacedObject {
  uint32_t node;
  uint16_t slot;
};

struct BlockPlace {
  uint32_t node, offset, size;
};

class LayerWriter {
 public:
  explicit LayerWriter(const LayerHeaderSpec& header) : header_(header) {}

  // Map units to layer integers, rounding half away from zero.
  IntPoint ToLayer(double mapX, double mapY) const;

  // Each returns the object's index for Place().
  int AddPoint(IntPoint at, uint8_t table, uint8_t code, IdTail tail);
  // idBytes 0, 2, 3 or 4: how many identifier bytes follow the code.
  int AddValuedPoint(IntPoint at, uint8_t value, uint8_t code, int idBytes, uint32_t id);
  // c present: the name identifier is a << 16 | c.
  int AddBoxedPoint(IntBox box, uint8_t alignment, uint16_t a, uint16_t value, std::optional<uint16_t> c);
  int AddLine(const LineSpec& line);
  // A line with the smallest forms (LineSpec's defaults), its points not
  // copied.
  int AddLine(const std::vector<IntPoint>& points, uint8_t code, const IdTail& tail);
  int AddArea(const AreaSpec& area);
  // An area of rings with the smallest forms and no edge flags (RingSpec's
  // and AreaSpec's defaults), its rings not copied.
  int AddArea(const std::vector<std::vector<IntPoint>>& rings, uint8_t code, const IdTail& tail);
  // A record with any box and payload (no rule checked).
  int AddRaw(IntBox box, const std::string& payload);

  // Slots of the node's block left free (1-based; the objects fill the
  // others in order). The last slot of a block must be used.
  void SetFreeSlots(uint32_t node, std::vector<uint16_t> slots);

  LayerFiles Build();
  // Build() without the files' bytes: every object's place (Place(),
  // Blocks()) and every refusal Build() would make.
  void PlaceObjects();
  // Build() with every limit checked, the header's among them: the files,
  // or why the writer refused them.
  mapwrite::Checked<LayerFiles> Write();
  PlacedObject Place(int object) const { return placed_.at(size_t(object)); }
  const std::vector<BlockPlace>& Blocks() const { return blocks_; }
  // The node an object of that box goes to, and that node's cell.
  uint32_t NodeFor(const IntBox& box, IntBox* cell = nullptr) const;
  uint32_t NodeCount() const;

 private:
  // An object: its box and where its payload lies in payloads_ (one
  // string for all, not one each).
  struct Object {
    IntBox box;
    size_t offset, size;
  };
  // A ring as AddArea reads it (edgeFlags may be null: all 1).
  struct RingView {
    const std::vector<IntPoint>* vertices;
    int mode, width;
    const std::vector<uint8_t>* edgeFlags;
  };
  int Add(IntBox box, std::string_view payload);
  // The payload being made, emptied.
  std::string& Scratch() {
    scratch_.clear();
    return scratch_;
  }
  std::string_view PayloadOf(const Object& o) const { return {payloads_.data() + o.offset, o.size}; }
  int AddLine(const IntPoint* points, size_t n, uint8_t code, const IdTail& tail, int mode, bool corner, int width);
  int AddArea(const std::vector<RingView>& rings, uint8_t code, const IdTail& tail, bool storeEdgeFlags);
  // The objects by node (node << 32 | object, in the order added), each
  // one's node cell, and the bytes of their payloads.
  std::vector<uint64_t> ByNode(std::vector<IntBox>& cells, size_t& payloads) const;
  LayerFiles Lay(bool bytes);
  std::string Header(uint32_t contentCount, uint32_t largest, uint32_t first, uint32_t last) const;

  LayerHeaderSpec header_;
  std::vector<Object> objects_;
  std::string payloads_, scratch_;
  std::map<uint32_t, std::vector<uint16_t>> freeSlots_;
  std::vector<PlacedObject> placed_;
  std::vector<BlockPlace> blocks_;
};

// The bytes of one block as the format gives them: N, F, the free slot
// numbers, then the records (u16 L, box flag and values, payload).
std::string BlockBytes(uint16_t slotCount, const std::vector<uint16_t>& freeSlots,
                       const std::vector<std::string>& records);
// One record: the box relative to the cell origin with the smallest flag.
std::string RecordBytes(const IntBox& relative, const std::string& payload);

}  // namespace ostrel::mapwrite
