// Line primitives of the map: a line in the current line style with its
// trivial reject, one-pixel lines, wide lines laid as parallel one-pixel
// lines, and multi-coloured (cased) road segments. Lines that cross a
// surface edge are not clipped here: callers clip first (line_clipping.h).
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/canvas/drawing_state.h"

namespace ostrel {

// One line as the thin and wide line routines take it (canvas pixels).
struct LineRequest {
  uint8_t color = 3;          // logical colour
  uint8_t rasterMode = 0;
  uint16_t pattern = 0xFFFF;  // dash pattern
  CanvasPoint from;
  CanvasPoint to;
  uint8_t opcode = 213;
  uint8_t width = 1;
};

// One pixel row of a styled line: its dash pattern and colour (255: the
// current foreground colour, else a logical colour in the low byte).
struct StyledLineRecord {
  uint16_t pattern = 0xFFFF;
  uint16_t color = 255;
  uint16_t reserved = 0;
};

// 1 when drawn, 0 when both ends lie beyond the same edge of the current
// surface. Drawn in the current line style: the background colour when its
// colour choice is set, else the foreground colour; widths below 2 as one
// pixel, wider as parallel lines.
int DrawMapLine(SurfacePoint from, SurfacePoint to);
void DrawThinLine(const LineRequest& line);
// width parallel one-pixel lines shifted by i - width / 2 (i = 0 .. width - 1)
// across the line: in x for lines at least as steep as 45 degrees, else in y.
void DrawWideLine(const LineRequest& line);
// The same in the foreground colour with the style's width (at least 1) and
// raster mode, solid; the points are relative to the current surface.
void DrawThickSegment(SurfacePoint from, SurfacePoint to, const LineStyle& style);
// width parallel lines, line i in style record i's colour and pattern,
// shifted by i - width / 2 (odd widths) or i - width / 2 + 1 (even widths);
// width 0 or 1 draws one line in record 0's style. The points are relative
// to the current surface; the foreground colour is restored afterwards.
void DrawStyledPolyline(SurfacePoint from, SurfacePoint to, int width, const StyledLineRecord* style);

}  // namespace ostrel
