// The request block through which every map primitive draws: the shape of a
// blitter's command registers (an opcode, a colour and raster-mode byte, a
// block size, a source and a target point), followed by the controller
// state set once at start-up. Primitives fill the fields that change and
// execute the request at once; nothing is queued.
//
// Opcodes 208..215 draw a line between the source and target points (the
// program issues 213 for lines and points and 212 for polygon spans);
// 180..182 move a block from the source to the target (the program issues
// 180); any other opcode draws nothing.
//
// Raster modes (low nibble of colorMode): lines 0 copy, 1 OR, 2 AND, 3 XOR,
// 4 pen AND NOT pixel; blocks 0 copy, 1 copy leaving the target where the
// source is white, 3 with source = target fills black, 2 and 4 nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

constexpr uint8_t kOpLineFirst = 208;
constexpr uint8_t kOpPolygonSpan = 212;
constexpr uint8_t kOpLine = 213;
constexpr uint8_t kOpLineLast = 215;
constexpr uint8_t kOpBlockMove = 180;
constexpr uint8_t kOpBlockLast = 182;

enum RasterMode : uint8_t {
  kRasterCopy = 0,
  kRasterTransparent = 1,  // lines: OR
  kRasterMask = 2,         // lines: AND; blocks: nothing
  kRasterXor = 3,
  kRasterMaskPenNot = 4,   // lines only
};
constexpr uint8_t kRasterModeCount = 5;

constexpr int kLogicalColorCount = 16;

// Set once by the drawing state's start-up; the canvas reads only the
// logical colour values.
struct GraphicsControllerState {
  uint16_t linePattern;       // 0xFFFF
  uint16_t colorModeWord;     // 1: sixteen-colour mode
  int16_t alignMaskX;         // -2: layers on 2-pixel columns
  int16_t alignMaskY;         // -1
  uint16_t alignX;            // 2
  uint16_t alignY;            // 1
  uint8_t maskComposition;    // 2: cursor masks
  uint8_t spriteComposition;  // 1: transparent sprites
  uint8_t reserved[50];
  uint16_t logicalColors[kLogicalColorCount];  // 0x0RGB each
};

struct GraphicsOpRequest {
  uint16_t width;      // block width in pixels
  uint16_t height;     // block height
  uint16_t sourceX;    // block source, or a line's first end point
  uint16_t sourceY;
  uint16_t targetX;    // block target, or a line's second end point
  uint16_t targetY;
  uint16_t pattern;    // a line's dash pattern (0xFFFF solid)
  uint8_t colorMode;   // high nibble logical colour, low nibble raster mode
  uint8_t opcode;
  GraphicsControllerState controller;
};
static_assert(offsetof(GraphicsOpRequest, width) == 0);
static_assert(offsetof(GraphicsOpRequest, height) == 2);
static_assert(offsetof(GraphicsOpRequest, sourceX) == 4);
static_assert(offsetof(GraphicsOpRequest, sourceY) == 6);
static_assert(offsetof(GraphicsOpRequest, targetX) == 8);
static_assert(offsetof(GraphicsOpRequest, targetY) == 10);
static_assert(offsetof(GraphicsOpRequest, pattern) == 12);
static_assert(offsetof(GraphicsOpRequest, colorMode) == 14);
static_assert(offsetof(GraphicsOpRequest, opcode) == 15);
static_assert(offsetof(GraphicsOpRequest, controller) == 16);
static_assert(offsetof(GraphicsOpRequest, controller.logicalColors) == 80);
static_assert(sizeof(GraphicsOpRequest) == 112);

// The one request block (GUI thread).
GraphicsOpRequest& GetGraphicsRequest();

// Executes the request block now; nothing while the canvas has no window
// device context.
void ExecuteGraphicsRequest();

// Puts a line's end points (canvas pixels, stored as 16-bit values) and the
// opcode into the request and executes it; the colour, raster mode and
// pattern are those already in the request.
void ExecuteLineRequest(CanvasPoint from, CanvasPoint to, uint8_t opcode = kOpLine);
// A series of one-point line requests (ExecuteLineRequest(p, p)), each in
// the request's colour and raster mode as it stands when the point is
// added: every point but the last goes to the canvas straight, the last
// through the request when the series ends, so the request is left as the
// points one by one through it would leave it. For the pixels of glyphs
// and icons, which otherwise pass the whole request path one by one.
class PointRequestSeries {
 public:
  PointRequestSeries() = default;
  PointRequestSeries(const PointRequestSeries&) = delete;
  PointRequestSeries& operator=(const PointRequestSeries&) = delete;
  ~PointRequestSeries() { Finish(); }
  void Add(CanvasPoint p);
  void Finish();

 private:
  bool pending_ = false;
  CanvasPoint point_{};
  uint8_t colorMode_ = 0;
};

// The same for a block move of width x height pixels.
void ExecuteBlockRequest(CanvasPoint source, CanvasPoint target, int width, int height);

// Helpers of the colour and raster-mode byte.
constexpr uint8_t RequestColor(const GraphicsOpRequest& r) { return uint8_t(r.colorMode >> 4); }
constexpr uint8_t RequestRasterMode(const GraphicsOpRequest& r) { return uint8_t(r.colorMode & 0x0F); }
inline void SetRequestColorMode(GraphicsOpRequest& r, uint8_t color, uint8_t mode) {
  r.colorMode = uint8_t((color & 0x0F) << 4 | (mode & 0x0F));
}

}  // namespace ostrel
