// The open job's features on the map: a full job layer of 5000 features with
// 200,000 vertices on the 384 x 384 map image (the last overlay of every
// redraw; it must stay well under a fiftieth of the 700 ms step), the hit
// test over the same job at a new point each time (the cache never
// answers), and one logged-vertex message as the frame handles it (the new
// piece of a 2000-vertex line and the flushes of the map layers).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "app/window/main_window_proc.h"
#include "frame/window/main_window.h"
#include "gis/job/feature_visibility.h"
#include "gis/job/job_state.h"
#include "gis/map/job_feature_hit.h"
#include "gis/map/open_feature_drawing.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "bench/map_screen_canvas.h"

namespace {

using namespace ostrel;

constexpr double kScale = 1000.0;  // pixels per degree: 100 vertex units a pixel
constexpr int kFeatures = 5000;
constexpr int kVerticesPerLine = 40;  // 5000 lines of 40: 200,000 vertices

// A canvas, a north-up view on 8 E 47 N over the whole image, and a job of
// one line type drawn as new types are, one pixel wide (a width of n draws
// n parallel lines).
void SetUpJobWorld(MapSet& set, int width = 1) {
  bench::SetUpMapScreenCanvas(set, kScale);
  set.Transform->SetViewport(ImageRect{0, 0, 383, 383});
  ResetJobState();
  auto type = std::make_unique<FeatureTypeRecord>();
  type->SetName("Trail");
  type->geometryKind = kFeatureLine;
  type->colour = 9;
  type->lineWidth = uint16_t(width);
  GetJobDocument().featureTypes.Append(std::move(type));
  ResetFeatureVisibility(1);
}

// Vertex units of map image point (x, y).
Vertex At(int x, int y) { return Vertex{800000 + (x - 191) * 100, -4700000 + (y - 191) * 100}; }

// Lines of 40 vertices zigzagging across the image, spread over it.
void AddLines(int count) {
  JobDocument& document = GetJobDocument();
  document.entries.Reserve(uint16_t(count + 1));
  for (int f = 0; f < count; ++f) {
    auto line = std::make_unique<LineGeometryRecord>();
    line->vertices.Reserve(kVerticesPerLine);
    const int x0 = (f * 37) % 360, y0 = (f * 53) % 360;
    for (int i = 0; i < kVerticesPerLine; ++i) {
      const Vertex v = At(x0 + (i * 7) % 24, y0 + i % 2 * 9 + i / 4);
      line->AppendVertex(v.x, v.y);
    }
    FeatureEntry entry;
    entry.geometry = std::move(line);
    document.entries.Append(std::move(entry));
  }
}

void TearDown() {
  ResetJobState();
  FreeFeatureVisibility();
  SetCurrentMapSet(nullptr);
  ResetDrawingLayers();
}

void JobLayerFullDraw(benchmark::State& state) {
  MapSet set;
  SetUpJobWorld(set, int(state.range(0)));
  AddLines(kFeatures);
  for (auto _ : state) DrawJobFeatures();
  state.counters["vertices"] = double(kFeatures) * kVerticesPerLine;
  TearDown();
}
BENCHMARK(JobLayerFullDraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void JobFeatureHitTest(benchmark::State& state) {
  MapSet set;
  SetUpJobWorld(set);
  AddLines(kFeatures);
  int step = 0;
  for (auto _ : state) {
    // A new point inside the map window each time.
    HitTestJobFeature(100 + step % 100, 150 + step % 7);
    ++step;
    benchmark::DoNotOptimize(GetJobState().pickedFeature);
  }
  TearDown();
}
BENCHMARK(JobFeatureHitTest)->Unit(benchmark::kMillisecond);

void VertexLoggedMessage(benchmark::State& state) {
  MapSet set;
  SetUpJobWorld(set);
  auto line = std::make_unique<LineGeometryRecord>();
  for (int i = 0; i < 2000; ++i) {
    const Vertex v = At(40 + (i / 10) % 300, 100 + i % 200);
    line->AppendVertex(v.x, v.y);
  }
  FeatureEntry entry;
  entry.geometry = std::move(line);
  GetJobDocument().entries.Append(std::move(entry));
  GetFeatureSlot(0).entry = &GetJobDocument().entries[0];
  auto& part = static_cast<LineGeometryRecord&>(*GetJobDocument().entries[0].geometry);
  MainWindowProc(win::WindowHandle{}, kMsgVertexLogged, 0, 0);  // the line so far
  int i = 0;
  for (auto _ : state) {
    // One more vertex, then the frame's handling of its message.
    state.PauseTiming();
    if (part.vertices.Count() > 60000) part.vertices.Reserve(2000);
    const Vertex v = At(40 + i % 300, 300 - i % 200);
    part.AppendVertex(v.x, v.y);
    ++i;
    state.ResumeTiming();
    MainWindowProc(win::WindowHandle{}, kMsgVertexLogged, 0, 0);
  }
  TearDown();
}
BENCHMARK(VertexLoggedMessage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
