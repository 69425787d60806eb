// The hot map primitives on the real canvas: glyph pixels of map text, thin
// polylines, the spans of a 5001-vertex polygon, cased polylines, block
// copies of the screen image and whole presents to the kit display.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/map_text.h"
#include "mapview/canvas/polygon_fill.h"
#include "mapview/screen/map_present.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"

namespace {

using namespace ostrel;

// The canvas as start-up leaves it, drawing into the map image.
void MakeCanvas() {
  // Static because Create is given its address and the canvas is used again by every later
  // benchmark; a local display would be gone when this function returns.
  static gui::GuiDisplay display;
  static bool made = false;
  // The library may call one benchmark function several times while it settles the iteration
  // count, so the settings reset and Create are held to the first call. The three calls after this
  // block run each time and undo drawing state left by an earlier run.
  if (!made) {
    ResetSettingsToFactory();
    GetMapCanvas().Create(&display);
    made = true;
  }
  InitDrawingState();
  BuildColorMap();
  SetCurrentSurface(kSurfaceMapImage);
}

// A closed zig-zag ring around the map image's centre.
std::vector<SurfacePoint> Ring(int vertices, double r1, double r2) {
  // Needs vertices of at least 2, as front() below must find a point. Even indices take r2 and odd
  // ones r1: Ring(201, 120, 180) has 200 distinct points 1.8 degrees apart, starting (371, 191),
  // (311, 195), and the repeated first point closes it to 200 segments.
  std::vector<SurfacePoint> ring;
  for (int i = 0; i < vertices - 1; ++i) {
    const double a = 2 * kPi * i / (vertices - 1), r = i % 2 ? r1 : r2;
    // Rounding can put neighbours of equal radius on one pixel: with 5001 vertices and r2 = 185,
    // points 0 and 2 both land on (376, 191).
    ring.push_back({int32_t(191 + std::lround(r * std::cos(a))), int32_t(191 + std::lround(r * std::sin(a)))});
  }
  ring.push_back(ring.front());
  return ring;
}

void BM_GlyphPixels(benchmark::State& state) {
  MakeCanvas();
  TextStyle style;
  style.font = gui::BuiltInFont(gui::BuiltInFontId::kB11Arial);
  style.color = 3;
  style.transparent = static_cast<uint8_t>(state.range(0) == 0);  // 1: plain, 0: haloed
  SetTextStyle(style);
  const char* text = "Route 66 Lakeview Drive";
  const int n = int(std::strlen(text));
  SetTextPosition({4, 100});
  // The glyph pixels one drawing writes: the set bits of the text, twice
  // with the halo.
  ClearCurrentSurface();
  // Saved before the layout call below sets the halo to 0, so that the count sees the bare glyphs;
  // the second layout call puts it back for the timed loop.
  const int32_t halo = GetDrawingState().textStyle.halo;
  SetTextLayout(0, 0, 0);
  DrawMapText(text, n);
  SetTextLayout(halo, 0, 0);
  // The cleared surface's colour in the canvas's own pixel form, so that it compares directly with
  // PixelAt.
  const gdi::Pixel paper = GetMapCanvas().LogicalPixel(GetBackgroundColor());
  int pixels = 0;
  for (int y = 90; y < 130; ++y) {
    for (int x = 0; x < 384; ++x) pixels += GetMapCanvas().PixelAt(x, y) != paper;
  }
  pixels *= halo ? 2 : 1;
  for (auto _ : state) DrawMapText(text, n);
  state.counters["texts/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["glyph pixels/s"] =
      benchmark::Counter(double(state.iterations()) * pixels, benchmark::Counter::kIsRate);
}

void BM_ThinPolyline(benchmark::State& state) {
  MakeCanvas();
  const std::vector<SurfacePoint> path = Ring(201, 120, 180);
  for (auto _ : state) {
    // Each segment is a call of its own, so the 201 points cost 200 calls per iteration, the
    // number the counter multiplies by.
    for (size_t i = 1; i < path.size(); ++i) DrawMapLine(path[i - 1], path[i]);
  }
  state.counters["segments/s"] =
      benchmark::Counter(double(state.iterations()) * double(path.size() - 1), benchmark::Counter::kIsRate);
}

void BM_PolygonSpans5001(benchmark::State& state) {
  MakeCanvas();
  const std::vector<SurfacePoint> ring = Ring(kPolygonEdgeCapacity, 150, 185);
  FillStyle fill;
  fill.color = 5;
  SetFillStyle(fill);
  // The polygon only points at the ring's vertices, so the ring must stay alive and unchanged
  // through the loop. The count is cast to 16 bits, which bounds the capacity constant at 65535.
  const MapPolygon polygon{uint16_t(ring.size()), ring.data()};
  for (auto _ : state) FillMapPolygon(polygon);
  state.counters["polygons/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["vertices/s"] =
      benchmark::Counter(double(state.iterations()) * double(ring.size()), benchmark::Counter::kIsRate);
}

void BM_CasedPolyline(benchmark::State& state) {
  MakeCanvas();
  SetMapClipRegion();
  std::vector<CanvasPoint> path;
  // DrawCasedPolyline takes canvas points, unlike DrawMapLine, so the ring is converted once,
  // outside the timing.
  for (SurfacePoint p : Ring(201, 120, 180)) path.push_back(MapImageToCanvas({p.x, p.y}));
  const int width = int(state.range(0));
  for (auto _ : state) DrawCasedPolyline(path.data(), int(path.size()), width, CasedLineStyle{3, 8});
  // Pairs with SetMapClipRegion above, so the clip does not outlast this run.
  ClearMapClipRegion();
  state.counters["segments/s"] =
      benchmark::Counter(double(state.iterations()) * double(path.size() - 1), benchmark::Counter::kIsRate);
}

void BM_BlockCopy(benchmark::State& state) {
  MakeCanvas();
  GraphicsOpRequest& request = GetGraphicsRequest();
  // Set once on the shared request; ExecuteBlockRequest is passed only the positions and the size.
  SetRequestColorMode(request, 0, uint8_t(state.range(0)));  // 0 copy, 1 transparent
  const SurfaceRect& from = kSurfaceTable[kSurfaceScreen];
  const SurfaceRect& to = kSurfaceTable[kSurfaceCursorScreen];
  for (auto _ : state) ExecuteBlockRequest({from.left, from.top}, {to.left, to.top}, 240, 320);
  state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Two bytes a pixel: 240 * 320 * 2 = 153,600 bytes per copy.
  state.SetBytesProcessed(int64_t(state.iterations()) * 240 * 320 * 2);
}

void BM_FullPresent(benchmark::State& state) {
  MakeCanvas();
  // Stays 0 afterwards, since MakeCanvas resets the settings only on its first call; this
  // benchmark is registered last.
  WriteSetting(setting::MapDataStripShown, int32_t(0));
  for (auto _ : state) {
    // Marked anew in each pass, so that no present finds the canvas already dealt with by the one
    // before.
    MarkMapCanvasPending();
    PresentMapCanvas(kSurfaceScreen);
  }
  state.counters["presents/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_GlyphPixels)->Arg(1)->Arg(0)->ArgName("haloed");
BENCHMARK(BM_ThinPolyline);
BENCHMARK(BM_PolygonSpans5001)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CasedPolyline)->Arg(1)->Arg(3)->Arg(7)->ArgName("width")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockCopy)->Arg(0)->Arg(1)->ArgName("mode")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullPresent)->Unit(benchmark::kMicrosecond);

}  // namespace

// Stands outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
