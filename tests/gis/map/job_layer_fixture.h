// The job layer's drawing on the real canvas over a north-up view of 1000
// pixels per degree centred on 8 E 47 N, so that 100 vertex units are one
// pixel and expected pixels follow from the vertex units: the job's six
// types (all visible), its entries and lines, and what the map image holds.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "frame/language/font_roles.h"
#include "gis/job/feature_visibility.h"
#include "gis/job/job_state.h"
#include "gis/map/open_feature_drawing.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/map_text.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/window/map_window.h"
#include "tests/mapview/canvas_fixture.h"

namespace ostrel::testing {

class JobLayerFixture : public CanvasTest {
 protected:
  static constexpr double kScale = 1000.0;  // pixels per degree
  static constexpr double kLongitude = 8.0, kLatitude = 47.0;
  static constexpr int kWhite = 0;

  // Vertex units of a map image point of the view.
  static Vertex V(int x, int y) { return Vertex{800000 + (x - 191) * 100, -4700000 + (y - 191) * 100}; }

  enum TypeIndex : uint16_t { kPoint, kRoad, kField, kHidden, kGrid, kDotted };
  static constexpr uint8_t kPointColour = 5, kRoadColour = 9, kFieldColour = 12, kHiddenColour = 10,
                           kDottedColour = 6;

  void SetUp() override {
    CanvasTest::SetUp();
    SelectLanguageFonts(0);
    SetMapLabelFonts();
    set_.Transform = new MapTransform();
    MapImageRect() = SurfaceRect{0, kMapRectRightLimit, 0, kMapRectBottomLimit};
    SetCurrentMapSet(&set_);
    CreateMapScreenLayers();
    View(kLongitude, kLatitude);
    ResetJobState();
    Paint(0, 0, 383, 383, kWhite);
  }
  void TearDown() override {
    ResetJobState();
    FreeFeatureVisibility();
    SetCurrentMapSet(nullptr);
    ResetDrawingLayers();
    CanvasTest::TearDown();
  }
  void View(double longitude, double latitude, double metric = 1.0) {
    MapTransform& t = *set_.Transform;
    t.SetScaleAndCentre(191, 191, longitude, -latitude, kScale, 0);
    t.SetViewport(ImageRect{0, 0, 383, 383});
    t.MetricFactor = metric;
    t.UpdateViewScale();
  }
  // Sets the view scale that the label rule reads.
  void ScaleTo(double scale) { View(kLongitude, kLatitude, scale * kScale); }

  static JobDocument& Document() { return GetJobDocument(); }
  static void AddType(const char* name, uint16_t kind, uint16_t colour, uint16_t pattern = 0, uint16_t width = 1,
                      uint16_t symbol = 0, bool grid = false) {
    std::unique_ptr<FeatureTypeRecord> type =
        grid ? std::make_unique<GridFeatureTypeRecord>() : std::make_unique<FeatureTypeRecord>();
    type->SetName(name);
    type->geometryKind = grid ? uint16_t(kFeatureGrid) : kind;
    type->colour = colour;
    type->linePattern = pattern;
    type->lineWidth = width;
    type->pointSymbol = symbol;
    ASSERT_GE(Document().featureTypes.Append(std::move(type)), 0);
  }
  // The job's six types, all visible.
  static void StandardTypes() {
    AddType("POST", kFeaturePoint, kPointColour);
    AddType("ROAD", kFeatureLine, kRoadColour);
    AddType("FIELD", kFeatureArea, kFieldColour, 1);
    AddType("DITCH", kFeatureLine, kHiddenColour);
    AddType("PLOT", kFeaturePoint, 3, 0, 1, 0, true);
    AddType("TRAIL", kFeatureLine, kDottedColour, 2, 3);
    ResetFeatureVisibility(1);
  }
  static int AddEntry(uint16_t type, std::unique_ptr<GeometryRecord> geometry, bool revisited = false) {
    FeatureEntry entry;
    entry.typeField = uint16_t(type | (revisited ? kRevisitedBit : 0));
    entry.geometry = std::move(geometry);
    const int index = Document().entries.Append(std::move(entry));
    ++GetJobState().changeCount;
    return index;
  }
  static std::unique_ptr<GeometryRecord> Point(int x, int y) {
    const Vertex v = V(x, y);
    return std::make_unique<VertexRecord>(v.x, v.y);
  }
  template <typename Line = LineGeometryRecord>
  static std::unique_ptr<Line> Polyline(const std::vector<Vertex>& vertices) {
    auto line = std::make_unique<Line>();
    for (const Vertex& v : vertices) EXPECT_TRUE(line->AppendVertex(v.x, v.y));
    return line;
  }
  static std::unique_ptr<LineGeometryRecord> Line(const std::vector<std::pair<int, int>>& points) {
    std::vector<Vertex> vertices;
    for (auto [x, y] : points) vertices.push_back(V(x, y));
    return Polyline(vertices);
  }
  // The map image column and row of the vertex units of (x, y) through the
  // transform's integer path: within 3 pixels of (x, y) (the fixed-point
  // factor of a path that must reach the whole vertex range is truncated
  // to 13 fraction bits at this scale).
  static int X(int x) {
    SetJobVertexQuantization();
    const int screen = VertexToScreen(V(x, 191).x, V(x, 191).y).x;
    EXPECT_LE(std::abs(screen - x), 3);
    return screen;
  }
  static int Y(int y) {
    SetJobVertexQuantization();
    const int screen = VertexToScreen(V(191, y).x, V(191, y).y).y;
    EXPECT_LE(std::abs(screen - y), 3);
    return screen;
  }
  static int Ink(int left, int top, int right, int bottom) {
    return (right - left + 1) * (bottom - top + 1) - Count(Logical(kWhite), left, top, right, bottom);
  }
  static int Width(const char* text, int font) {
    SetTextFont(MapLabelFont(font));
    return MeasureTextWidth(text, int(std::strlen(text)));
  }
  // The glyph pixels of a label drawn at (x, y) with a halo on a blank
  // image; the image is blank again afterwards.
  static std::vector<std::pair<int, int>> LabelPixels(int x, int y, const char* text, uint8_t colour, int font) {
    Paint(0, 0, 383, 383, kWhite);
    const uint8_t surface = SetCurrentSurface(kSurfaceMapImage);
    TextStyle saved;
    GetTextStyle(saved);
    SetTextFont(MapLabelFont(font));
    SetMapTextColor(colour);
    EXPECT_EQ(SetTextPosition(SurfacePoint{x, y}), 1);
    SetTextLayout(1, 0, 0);
    EXPECT_EQ(DrawMapText(text, int(std::strlen(text))), 1);
    GetDrawingState().textStyle = saved;
    SetCurrentSurface(surface);
    std::vector<std::pair<int, int>> glyphs;
    for (int py = 0; py < 384; ++py) {
      for (int px = 0; px < 384; ++px) {
        if (At(px, py) == Logical(colour)) glyphs.emplace_back(px, py);
      }
    }
    EXPECT_GT(glyphs.size(), 20u);
    Paint(0, 0, 383, 383, kWhite);
    return glyphs;
  }
  // The pixels of the 24 x 24 block around (x, y).
  static std::vector<gdi::Pixel> Around(int x, int y) { return Pixels(x - 12, y - 12, x + 11, y + 11); }

  MapSet set_;
};

}  // namespace ostrel::testing
