// Contour lines: the triangle tracer's cases, the layer drawing into the
// real map canvas (colours, widths, no-data cells, labels, the abort poll),
// a rendered PNG of the fixture, and a comparison with GDAL's gdal_contour
// on the same grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>
#include <fstream>
#include <set>
#include <sstream>

#include "frame/language/ui_language.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/street_labeler.h"
#include "mapview/topo/contour_mesh.h"
#include "mapview/topo/topo_scale.h"
#include "mapview/topo/topo_layer.h"
#include "platform/gui/core/display.h"
#include "platform/host/png_file.h"
#include "tests/build_paths.h"
#include "tests/mapview/topo_fixture.h"

namespace ostrel {
namespace {

using mapwrite::ElevationTile;
using mapwrite::IniWriter;
using testing::OneScaleIni;
using testing::PlaneTile;
using testing::SampleLatitude;
using testing::SampleLongitude;
using testing::TileFile;

struct Segment {
  ContourPoint p0, p1;
  int32_t level;
};

bool Collect(void* context, const ContourPoint& p0, const ContourPoint& p1, int32_t level) {
  static_cast<std::vector<Segment>*>(context)->push_back({p0, p1, level});
  return true;
}

// A height in contour units is floor((h - base) * 4096 / step): the whole
// steps and the step's fraction apart, as two floor divisions give it, for
// heights on and beside every step, far below and above the base, and
// steps of every size from the least.
TEST(ContourUnitsTest, AreTheFloorOfTheHeightInStepsOf4096) {
  auto reference = [](int64_t h, int64_t base, int64_t step) {
    const int64_t d = h - base;
    const int64_t q = FloorDivide(d, step);
    return q * 4096 + (d - q * step) * 4096 / step;
  };
  std::mt19937_64 random(7);
  int64_t compared = 0;
  for (const int32_t step : {kMinContourStep, 257, 1000, 3048, 4096, 65536, 1 << 20, INT32_MAX}) {
    for (const int32_t base : {0, -7, 123456, INT32_MIN + 1, INT32_MAX - 1}) {
      const double inverse = 1.0 / double(step);
      std::vector<int64_t> heights = {INT32_MIN, INT32_MAX, base, int64_t(base) - 1, int64_t(base) + 1};
      for (int k = -40; k <= 40; ++k)
        for (int64_t near : {int64_t(base) + int64_t(k) * step, int64_t(base) + int64_t(k) * step * 7 / 4096})
          for (int64_t off : {-1, 0, 1}) heights.push_back(near + off);
      for (int i = 0; i < 2000; ++i) heights.push_back(int64_t(int32_t(random())));
      for (int64_t h : heights) {
        h = std::clamp<int64_t>(h, INT32_MIN, INT32_MAX);
        ASSERT_EQ(ContourUnitsOf(h, base, step, inverse), reference(h, base, step))
            << "h " << h << " base " << base << " step " << step;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 90000);
}

TEST(TraceTriangleTest, Cases) {
  const ContourPoint p[3] = {{0, 0}, {64, 0}, {0, 64}};
  struct Case {
    const char* name;
    int64_t z[3];
    std::vector<int32_t> levels;
  } cases[] = {
      {"equal on a level", {4096, 4096, 4096}, {}},
      {"equal between levels", {5000, 5000, 5000}, {}},
      {"two crossings", {1000, 5000, 9000}, {1, 2}},
      {"low edge on a level", {4096, 4096, 8292}, {1, 2}},
      {"high edge on a level", {8192, 8192, 100}, {1, 2}},
      {"a vertex touching a level from below", {1, 2000, 4096}, {}},
      {"a vertex touching a level from above", {4096, 5000, 6000}, {}},
      {"negative levels", {-5000, -100, 3000}, {-1, 0}},
      {"many levels", {0, 2048, 5 * 4096 + 1}, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Segment> out;
    EXPECT_TRUE(TraceTriangleContours(p, c.z, &Collect, &out));
    std::vector<int32_t> levels;
    for (const Segment& s : out) levels.push_back(s.level);
    EXPECT_EQ(levels, c.levels);
  }
  // Where the segments lie: level 1 of (1000, 5000, 9000) runs from 50/64
  // of the way to P1 ((4096 - 1000) x 64 + 2000) / 4000) to 25/64 of the
  // way to P2.
  std::vector<Segment> out;
  const int64_t z[3] = {1000, 5000, 9000};
  TraceTriangleContours(p, z, &Collect, &out);
  EXPECT_EQ(out[0].p0, (ContourPoint{50, 0}));
  EXPECT_EQ(out[0].p1, (ContourPoint{0, 25}));
  // An edge exactly on a level is the segment itself, once.
  out.clear();
  const int64_t edge[3] = {4096, 4096, 8292};
  TraceTriangleContours(p, edge, &Collect, &out);
  EXPECT_EQ(out[0].p0, p[1]);
  EXPECT_EQ(out[0].p1, p[0]);
  out.clear();
  const int64_t top[3] = {8192, 8192, 100};
  TraceTriangleContours(p, top, &Collect, &out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].p0, p[1]);
  EXPECT_EQ(out[1].p1, p[0]);
  // A stop from the receiver ends the tracing.
  auto stop = [](void*, const ContourPoint&, const ContourPoint&, int32_t) { return false; };
  EXPECT_FALSE(TraceTriangleContours(p, z, stop, nullptr));
}

// A round hill with its top at (256, 256), the shared corner of the file's
// four tiles.
int Hill(int x, int y, int top) {
  const double r2 = double(x - 256) * (x - 256) + double(y - 256) * (y - 256);
  return int(std::lround(top - 0.2 * r2));
}

std::string HillFile(int top, bool holeAt11 = false) {
  return TileFile(2, 2, [&](int c, int r) -> std::optional<ElevationTile> {
    if (holeAt11 && c == 1 && r == 1) return std::nullopt;
    return PlaneTile(c, r, [top](int x, int y) { return Hill(x, y, top); });
  });
}

int gPolls = 0;
bool NeverAbort() {
  ++gPolls;
  return false;
}
bool AbortAtOnce() {
  ++gPolls;
  return true;
}

class TopoContourTest : public testing::TopoTest {
 protected:
  TopoContourTest() {
    GetMapCanvas().Destroy();
    GetMapCanvas().Create(&display_);
    InitDrawingState();
    BuildColorMap();
    GetMapCanvas().Raster().FillSolidRect(0, 0, 512, 1024, Pixel(0));
    WriteSetting(setting::DistanceUnits, int32_t{2});
    // The labeler fits each segment to its text in the label frame's font.
    ApplyLanguageFonts();
    SetTextFont(DefaultMapTextFont());
    GetStreetLabeler().SetMetrics();
    GetStreetLabeler().Reset();
  }
  ~TopoContourTest() override {
    ClearMapClipRegion();
    GetMapCanvas().Destroy();
  }
  static gdi::Pixel Pixel(int color) { return GetMapCanvas().LogicalPixel(color); }
  static int Count(int color, int left = 0, int top = 0, int right = 383, int bottom = 383) {
    int n = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) n += GetMapCanvas().PixelAt(x, y) == Pixel(color);
    }
    return n;
  }
  // The hill at 2 pixels per sample around its top: contours every 200 m.
  std::unique_ptr<TopoLayer> HillLayer(int top = 4900, bool hole = false, const char* labelMode = "2") {
    IniWriter ini = OneScaleIni("t.blx", "200 500 3");
    ini.Key("label_mode", labelMode);
    EXPECT_TRUE(Mount(ini.Text(), {{"t.blx", HillFile(top, hole)}}));
    auto layer = std::make_unique<TopoLayer>(&transform_, nullptr);
    EXPECT_TRUE(layer->HasData());
    View(2.0, 256, 256);
    layer->SelectScale(5);
    return layer;
  }
  void Clear() { GetMapCanvas().Raster().FillSolidRect(0, 0, 512, 1024, Pixel(0)); }

  gui::GuiDisplay display_;
};

TEST_F(TopoContourTest, DrawsTheViewsContoursWithWiderFifthLevels) {
  auto layer = HillLayer();
  const uint8_t foreground = GetForegroundColor();
  const uint8_t surface = GetCurrentSurface();
  EXPECT_TRUE(layer->DrawContours({0, 0, 383, 383}));
  EXPECT_EQ(layer->IsShown(), 1);
  const int normal = Count(5);
  EXPECT_GT(normal, 2000);
  EXPECT_EQ(Count(5, 0, 384, 511, 1023), 0) << "nothing outside the map image";
  EXPECT_EQ(GetForegroundColor(), foreground);
  EXPECT_EQ(GetCurrentSurface(), surface);
  // The ring at 3998 m (level 30, a fifth level) crosses row 191 about 134
  // pixels right of the top, the ring at 3798 m about 149 pixels: wide and
  // thin.
  auto run = [](int from, int to) {
    int n = 0;
    for (int x = from; x <= to; ++x) n += GetMapCanvas().PixelAt(x, 191) == Pixel(5);
    return n;
  };
  EXPECT_EQ(run(318, 332), 2);
  EXPECT_EQ(run(334, 346), 1);

  // Marine use: all lines one pixel wide, in the drawing state's first
  // default colour.
  Clear();
  WriteSetting(setting::PrimaryUsage, int32_t{1});
  GetDrawingState().elevationDefault = 9;
  layer->DrawContours({0, 0, 383, 383});
  EXPECT_EQ(Count(5), 0);
  EXPECT_GT(Count(9), 1500);
  EXPECT_LT(Count(9), normal);

  // Lines switched off: nothing drawn, the layer still shown.
  Clear();
  WriteSetting(setting::ShowTopoLines, int32_t{0});
  layer->DrawContours({0, 0, 383, 383});
  EXPECT_EQ(Count(9), 0);
  EXPECT_EQ(layer->IsShown(), 1);
}

TEST_F(TopoContourTest, ARenderedPngOfTheFixtureShowsContours) {
  auto layer = HillLayer();
  layer->DrawContours({0, 0, 383, 383});
  std::vector<uint32_t> rgb;
  for (int y = 0; y < 384; ++y) {
    for (int x = 0; x < 384; ++x) rgb.push_back(gdi::Rgb555ToRgb888(GetMapCanvas().PixelAt(x, y)));
  }
  const std::filesystem::path png = std::filesystem::path(OSTREL_BINARY_DIR) / "topo_contours.png";
  std::string error;
  ASSERT_TRUE(host::WritePng(png, rgb.data(), 384, 384, &error)) << error;
  std::vector<uint32_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(host::ReadPng(png, back, w, h, &error)) << error;
  const uint32_t contour = gdi::Rgb555ToRgb888(Pixel(5));
  EXPECT_GT(std::count(back.begin(), back.end(), contour), 2000);
}

TEST_F(TopoContourTest, NoDataCellsAndViewsOutsideTheData) {
  auto layer = HillLayer(4900, true);
  layer->DrawContours({0, 0, 383, 383});
  // Tile (2, 2) (samples 256 up, north-east of the top) has no data: the
  // image's upper right quarter stays empty but for the cells at its edge.
  EXPECT_EQ(Count(5, 200, 0, 383, 180), 0);
  EXPECT_GT(Count(5, 0, 200, 180, 383), 500);
  // A view away from every file: nothing drawn, not shown.
  Clear();
  View(2.0, 900, 900);
  layer->DrawContours({0, 0, 383, 383});
  EXPECT_EQ(Count(5), 0);
  EXPECT_EQ(layer->IsShown(), 0);
  // A zoom level without a scale: nothing.
  View(2.0, 256, 256);
  layer->SelectScale(9);
  layer->DrawContours({0, 0, 383, 383});
  EXPECT_EQ(Count(5), 0);
  EXPECT_EQ(layer->IsShown(), 0);
}

TEST_F(TopoContourTest, AContourStepOfZeroDrawsNothing) {
  ASSERT_TRUE(Mount(OneScaleIni("t.blx", "0 0 3").Text(), {{"t.blx", HillFile(4900)}}));
  TopoLayer layer(&transform_, nullptr);
  View(2.0, 256, 256);
  layer.SelectScale(5);
  EXPECT_TRUE(layer.DrawContours({0, 0, 383, 383}));
  EXPECT_EQ(Count(5), 0);
  EXPECT_EQ(layer.IsShown(), 1) << "the view shows data, without lines";
}

TEST_F(TopoContourTest, LabelsOnEveryFifthOrEveryContour) {
  struct Case {
    const char* mode;
    bool everyContour;
  } cases[] = {{"2", false}, {"1", false}, {"3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The hill from 1900 m down to below -2000 m: level 0 is in the view.
    auto layer = HillLayer(1900, false, c.mode);
    StreetLabeler& labeler = GetStreetLabeler();
    labeler.Reset();
    layer->PrepareLabels(&labeler);
    layer->DrawContours({0, 0, 383, 383});
    std::set<std::string> names;
    for (uint32_t i = 0; i < labeler.NamesUsed(); ++i) names.insert(labeler.Name(i).Text);
    EXPECT_EQ(names.count("0"), 0u) << "no label at 0 m";
    EXPECT_EQ(names.count("1000"), 1u);
    EXPECT_EQ(names.count("-1000"), 1u);
    bool other = false;
    for (const std::string& n : names) other = other || std::stoi(n) % 1000 != 0;
    EXPECT_EQ(other, c.everyContour);
    // Feet: the scale selected with the feet step (500 ft) labels every
    // 2500 ft (metres x 50 / 381, truncated, x 25).
    labeler.Reset();
    WriteSetting(setting::DistanceUnits, int32_t{1});
    layer->SelectScale(5);
    layer->DrawContours({0, 0, 383, 383});
    WriteSetting(setting::DistanceUnits, int32_t{2});
    layer->SelectScale(5);
    EXPECT_GE(labeler.FindNameSlot("2500"), 0);
    EXPECT_GE(labeler.FindNameSlot("-2500"), 0);
    // Without a labeler, or with a spacing of 0, no labels.
    labeler.Reset();
    layer->PrepareLabels(nullptr);
    layer->DrawContours({0, 0, 383, 383});
    EXPECT_EQ(labeler.NamesUsed(), 0u);
  }
}

TEST_F(TopoContourTest, TheAbortPollRunsEveryHundredSegments) {
  auto layer = HillLayer();
  gPolls = 0;
  layer->SetAbortPoll(&NeverAbort);
  EXPECT_TRUE(layer->DrawContours({0, 0, 383, 383}));
  const int polls = gPolls;
  EXPECT_GT(polls, 5);
  const int full = Count(5);
  Clear();
  gPolls = 0;
  layer->SetAbortPoll(&AbortAtOnce);
  EXPECT_FALSE(layer->DrawContours({0, 0, 383, 383}));
  EXPECT_EQ(gPolls, 1);
  EXPECT_GT(Count(5), 0);
  EXPECT_LT(Count(5), full / 2);
}

// GDAL's gdal_contour traces the same grid; our lines, traced on a mesh of
// 10 pixels (5 samples), lie within 2 pixels of its lines and miss none.
TEST_F(TopoContourTest, ContoursAgreeWithGdalContour) {
  WriteSetting(setting::PrimaryUsage, int32_t{1});  // one-pixel lines
  auto layer = HillLayer();
  layer->DrawContours({0, 0, 383, 383});
  // The file's samples, 128..383 both ways, rows from the south.
  const std::filesystem::path raw = root_.Path() / "hill.raw";
  {
    std::ofstream out(raw, std::ios::binary);
    for (int y = 128; y < 384; ++y) {
      for (int x = 128; x < 384; ++x) {
        const uint16_t v = uint16_t(int16_t(Hill(x, y, 4900)));
        out.put(char(v & 0xFF)).put(char(v >> 8));
      }
    }
  }
  char args[256];
  std::snprintf(args, sizeof args, " 256 256 %.17g %.17g %.17g 200 -2", SampleLongitude(128), SampleLatitude(128),
                testing::kSpacing);
  const std::string command = std::string(OSTREL_PYTHON3) + " " + OSTREL_SOURCE_DIR +
                              "/tests/mapview/gdal_contours.py " + raw.string() + args;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::vector<MapImagePointD>> lines(1);
  char text[256];
  while (std::fgets(text, sizeof text, pipe) != nullptr) {
    if (std::string(text).rfind("end", 0) == 0) {
      lines.emplace_back();
      continue;
    }
    double lon, lat, level;
    std::istringstream(text) >> lon >> lat >> level;
    lines.back().push_back(transform_.MapToScreenD(lon, -lat));
  }
  ASSERT_EQ(pclose(pipe), 0);
  ASSERT_GT(lines.size(), 10u);
  // GDAL's segments in buckets of 8 x 8 pixels, each in every bucket its
  // box grown by 2 pixels touches.
  constexpr int kBucket = 8, kBuckets = 384 / kBucket;
  std::vector<std::vector<std::pair<MapImagePointD, MapImagePointD>>> buckets(kBuckets * kBuckets);
  for (const auto& line : lines) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const MapImagePointD a = line[i], b = line[i + 1];
      const int x0 = std::max(0, int(std::floor((std::min(a.x, b.x) - 2) / kBucket)));
      const int x1 = std::min(kBuckets - 1, int(std::floor((std::max(a.x, b.x) + 2) / kBucket)));
      const int y0 = std::max(0, int(std::floor((std::min(a.y, b.y) - 2) / kBucket)));
      const int y1 = std::min(kBuckets - 1, int(std::floor((std::max(a.y, b.y) + 2) / kBucket)));
      for (int by = y0; by <= y1; ++by) {
        for (int bx = x0; bx <= x1; ++bx) buckets[size_t(by * kBuckets + bx)].push_back({a, b});
      }
    }
  }
  // The distance to the nearest of GDAL's lines, up to 3 pixels.
  auto distance = [&](double x, double y) {
    double best = 3;
    for (const auto& [a, b] : buckets[size_t(int(y) / kBucket * kBuckets + int(x) / kBucket)]) {
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return best;
  };
  int drawn = 0;
  double worst = 0;
  for (int y = 0; y < 384; ++y) {
    for (int x = 0; x < 384; ++x) {
      if (GetMapCanvas().PixelAt(x, y) != Pixel(5)) continue;
      ++drawn;
      worst = std::max(worst, distance(x, y));
    }
  }
  EXPECT_GT(drawn, 1500);
  EXPECT_LE(worst, 2.0) << "a contour pixel far from GDAL's lines";
  // Every point of GDAL's lines inside the image has a contour pixel near.
  int missed = 0, checked = 0;
  for (const auto& line : lines) {
    for (const MapImagePointD& p : line) {
      if (p.x < 3 || p.y < 3 || p.x > 380 || p.y > 380) continue;
      ++checked;
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy) {
        for (int dx = -2; dx <= 2 && !near; ++dx) {
          near = GetMapCanvas().PixelAt(int(std::lround(p.x)) + dx, int(std::lround(p.y)) + dy) == Pixel(5);
        }
      }
      missed += !near;
    }
  }
  EXPECT_GT(checked, 500);
  EXPECT_EQ(missed, 0);
}

}  // namespace
}  // namespace ostrel
