// What the map primitives draw, told to an observer as they draw it: the
// shapes, pens, colours, symbols and texts of a render, for a benchmark to
// give another drawing library the very same work (bench/demo_view_bench).
// Without an observer (the program's runs) nothing is told; with one the
// drawing itself is unchanged. Colours come as the canvas's pixels of the
// logical colours; points relative to the surface drawn on. GUI thread.
#pragma once
#include <cstdint>

#include "mapdb/config/icons/map_bitmap.h"
#include "mapview/canvas/canvas_types.h"
#include "platform/gdi/bitmap16.h"
#include "platform/gui/base/gui_types.h"

namespace ostrel {

struct StyledLineRecord;

class CanvasObserver {
 public:
  virtual ~CanvasObserver() = default;
  // The whole surface filled.
  virtual void Fill(uint8_t surface, gdi::Pixel colour) = 0;
  // A polyline of a round pen of the width in the outer colour, then for
  // widths of 3 and more one 2 pixels narrower in the inner colour.
  virtual void CasedPolyline(uint8_t surface, const CanvasPoint* points, int count, int width, gdi::Pixel outer,
                             gdi::Pixel inner) = 0;
  // A segment as width parallel one-pixel lines, line i in colours[i].
  virtual void ParallelLines(uint8_t surface, SurfacePoint from, SurfacePoint to, int width,
                             const gdi::Pixel* colours) = 0;
  // A straight line of the width (0 and 1: one pixel).
  virtual void Line(uint8_t surface, SurfacePoint from, SurfacePoint to, int width, gdi::Pixel colour) = 0;
  // A polygon filled even-odd: count vertices, rings apart at kRingBreak.
  virtual void Polygon(uint8_t surface, const MapPolygon& polygon, gdi::Pixel colour) = 0;
  // A symbol's image (white is transparent) with its top-left corner at a
  // map image point.
  virtual void Symbol(const MapSymbol* symbol, MapImagePoint topLeft) = 0;
  // A text of n bytes from its box's corner (the top-left, or the
  // bottom-left when it reads upward) in the font, with a one-pixel halo
  // below and right of it in the halo colour when asked, over a box in the
  // box colour when asked.
  struct TextLook {
    const gui::GuiFont* font = nullptr;
    bool upward = false;
    bool halo = false;
    bool box = false;
    gdi::Pixel colour = 0, haloColour = 0, boxColour = 0;
  };
  virtual void Text(uint8_t surface, SurfacePoint at, const char* text, int n, const TextLook& look) = 0;
};

// The observer told of every primitive; null for none.
CanvasObserver*& CanvasObserverSlot();
inline CanvasObserver* CurrentCanvasObserver() { return CanvasObserverSlot(); }

}  // namespace ostrel
