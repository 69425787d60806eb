// The open job's features on the real canvas over a north-up view of 1000
// pixels per degree centred on 8 E 47 N, so that 100 vertex units are one
// pixel and expected pixels follow from the vertex units: the job layer
// (type colours along segments, symbols with the revisited and grid icons,
// hidden types, parts out of view, far vertices), its labels, the progress
// drawing of the open line, and the hit test with its cache.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/window/main_window_proc.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "frame/window/main_window.h"
#include "gis/map/job_feature_hit.h"
#include "mapdb/config/icons/icon_set.h"
#include "platform/storage/device_root.h"
#include "tests/gis/map/job_layer_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using JobLayerTest = testing::JobLayerFixture;

TEST_F(JobLayerTest, DrawingTablesFallBackToTheNewTypeDefaultsForValuesFromTheFile) {
  FeatureTypeRecord type;
  struct Case {
    uint16_t colour, pattern, font;
    uint8_t drawnColour;
    uint16_t dash;
    int fontIndex;
  } cases[] = {{0, 0, 0, 0, 0xFFFF, 0},   {15, 1, 2, 15, 0xAAAA, 2}, {7, 2, 1, 7, 0xDBDB, 1},
               {16, 3, 3, 3, 0xFFFF, 1},  {0xFFFF, 0xFFFF, 0xFFFF, 3, 0xFFFF, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    type.colour = c.colour;
    type.linePattern = c.pattern;
    type.labelFont = c.font;
    EXPECT_EQ(FeatureColour(type), c.drawnColour);
    EXPECT_EQ(FeatureDashPattern(type), c.dash);
    EXPECT_EQ(FeatureLabelFontIndex(type), c.fontIndex);
  }
  GridFeatureTypeRecord grid;
  FeatureEntry entry;
  struct IconCase {
    uint16_t symbol;
    bool isGrid, revisited;
    int icon;
  } icons[] = {{0, false, false, 87},  {0, false, true, 88},  {1, false, false, 89}, {22, false, false, 131},
               {23, false, false, 87}, {23, false, true, 88}, {0, true, false, 131}, {5, true, true, 132}};
  for (const IconCase& c : icons) {
    SCOPED_TRACE(c.symbol);
    FeatureTypeRecord& t = c.isGrid ? grid : type;
    t.pointSymbol = c.symbol;
    entry.typeField = c.revisited ? kRevisitedBit : 0;
    EXPECT_EQ(FeatureIcon(entry, t), c.icon);
  }
}

TEST_F(JobLayerTest, LinesAndAreasTakeTheirTypesColourAndPatternAndHiddenOrOutOfViewPartsDrawNothing) {
  StandardTypes();
  AddEntry(kRoad, Line({{100, 150}, {200, 150}, {200, 250}}));  // horizontal then vertical
  AddEntry(kField, Polyline<AreaGeometryRecord>({V(120, 280), V(280, 280), V(280, 300), V(120, 280)}));
  AddEntry(kHidden, Line({{100, 200}, {180, 200}}));
  // Two parts: one in the window, one in the map image but beside the
  // visible window (x 72..311, y 62..321), which is out of view.
  auto multi = std::make_unique<MultiPartGeometry>();
  multi->parts.Append(Line({{230, 100}, {290, 100}}));
  multi->parts.Append(Line({{330, 20}, {370, 40}}));
  multi->parts.Append(std::make_unique<LineGeometryRecord>());  // an empty part
  AddEntry(kRoad, std::move(multi));
  AddEntry(kDotted, Line({{100, 120}, {300, 120}}));
  SetFeatureTypeVisible(kHidden, 0);

  DrawJobFeatures();

  for (int x = X(100) + 1; x < X(200); ++x) EXPECT_EQ(At(x, Y(150)), Logical(kRoadColour)) << x;
  for (int y = Y(150) + 1; y < Y(250); ++y) EXPECT_EQ(At(X(200), y), Logical(kRoadColour)) << y;
  for (int x = X(230) + 1; x < X(290); ++x) EXPECT_EQ(At(x, Y(100)), Logical(kRoadColour)) << x;
  // The area's base in the 0xAAAA pattern: every other pixel.
  int field = 0;
  for (int x = X(120) + 1; x < X(280); ++x) field += At(x, Y(280)) == Logical(kFieldColour) ? 1 : 0;
  EXPECT_NEAR(field, 80, 2);
  // Three pixels wide, dashed 0xDBDB: 12 of every 16 pixels on each row.
  for (int y = Y(120) - 1; y <= Y(120) + 1; ++y) {
    int dashed = 0;
    for (int x = X(100) + 1; x < X(300); ++x) dashed += At(x, y) == Logical(kDottedColour) ? 1 : 0;
    EXPECT_NEAR(dashed, (X(300) - X(100) - 1) * 12 / 16, 3) << y;
  }
  EXPECT_EQ(Ink(95, 195, 185, 205), 0) << "a hidden type draws nothing";
  EXPECT_EQ(Ink(320, 10, 383, 50), 0) << "a part out of view draws nothing";
}

TEST_F(JobLayerTest, PointsShowTheirTypesIconAndTheNextOneWhenRevisited) {
  // Icons of their own for the job's icons, so that they can be told apart.
  testing::TestRoot root(true);
  const std::filesystem::path saved = storage::DeviceRoot();
  storage::SetDeviceRoot(root.Path());
  mapwrite::IconSetWriter icons;
  for (int i = 0; i <= 132; ++i) {
    mapwrite::IconSpec spec;
    spec.width = 6;
    spec.height = 6;
    spec.bitsPerPixel = 8;
    const uint8_t colour = i == 87 ? 1 : i == 88 ? 2 : i == 131 ? 4 : i == 132 ? 6 : 8;
    spec.image = mapwrite::IconSetWriter::Pack(std::vector<uint8_t>(36, colour), 8);
    icons.Add(spec);
  }
  root.WriteFile("SD Card/wpt.ics", icons.Bytes());
  ASSERT_TRUE(LoadIconSet(3, "wpt.ics"));

  StandardTypes();
  struct Case {
    int x, y;
    uint16_t type;
    bool revisited;
    uint8_t icon;
  } cases[] = {{100, 100, kPoint, false, 87}, {160, 100, kPoint, true, 88}, {220, 100, kGrid, false, 131},
               {280, 100, kGrid, true, 132}};
  for (const Case& c : cases) AddEntry(c.type, Point(c.x, c.y), c.revisited);
  AddEntry(kPoint, Point(0, 0));  // outside the map window's margin
  DrawJobFeatures();
  std::vector<std::vector<gdi::Pixel>> drawn;
  for (const Case& c : cases) drawn.push_back(Around(X(c.x), Y(c.y)));
  EXPECT_EQ(Ink(0, 0, 20, 20), 0) << "a point within 8 pixels of the image's edge draws nothing";

  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(int(cases[i].icon));
    Paint(0, 0, 383, 383, kWhite);
    const int x = X(cases[i].x), y = Y(cases[i].y);
    DrawWaypointSymbol(x, y, cases[i].icon);
    EXPECT_GT(Ink(x - 12, y - 12, x + 11, y + 11), 0);
    EXPECT_EQ(drawn[i], Around(x, y));
    if (i > 0) {
      EXPECT_NE(drawn[i], drawn[i - 1]) << "the icons differ";
    }
  }
  CloseIconSets();
  storage::SetDeviceRoot(saved);
}

TEST_F(JobLayerTest, AFarVertexIsClippedAndNeverWrapsAcrossTheScreen) {
  StandardTypes();
  // From the view to the other side of the world and beyond the vertex
  // range: the segment runs off to one side, and nothing may appear on the
  // other.
  const Vertex start = V(150, 191);
  AddEntry(kRoad, Polyline({start, Vertex{INT32_MAX, start.y}}));
  AddEntry(kRoad, Polyline({V(150, 250), Vertex{17999999, V(150, 250).y + 1}}));
  DrawJobFeatures();
  for (int x = X(150) + 1; x <= 383; ++x) EXPECT_EQ(At(x, Y(191)), Logical(kRoadColour)) << x;
  EXPECT_EQ(Ink(0, 185, 146, 197), 0);
  EXPECT_GT(Ink(154, 245, 383, 255), 200);
  EXPECT_EQ(Ink(0, 245, 146, 255), 0);

  // Zoomed in to 2000 pixels per unit's hundred, a vertex at the far left
  // end of the range lies beyond the 32-bit pixel range.
  ResetJobState();
  StandardTypes();
  Paint(0, 0, 383, 383, kWhite);
  set_.Transform->SetScaleAndCentre(191, 191, kLongitude, -kLatitude, kScale * 200, 0);
  set_.Transform->SetViewport(ImageRect{0, 0, 383, 383});
  AddEntry(kRoad, Polyline({Vertex{800000, -4700000}, Vertex{-INT32_MAX, -4700000}}));
  // Up to the left at a slope of one half, the far end beyond the 32-bit
  // pixel range in x only: the slope must survive (a dashed line, 12 of 16
  // pixels drawn).
  AddEntry(kDotted, Polyline({Vertex{800000, -4699970}, Vertex{800000 - 2000000000, -4699970 - 1000000000}}));
  DrawJobFeatures();
  SetJobVertexQuantization();
  const MapImagePoint centre = VertexToScreen(800000, -4700000);
  EXPECT_NEAR(centre.x, 191, 2);
  for (int x = 0; x < centre.x; ++x) {
    EXPECT_TRUE(At(x, centre.y) == Logical(kRoadColour) || At(x, centre.y) == Logical(kDottedColour)) << x;
  }
  EXPECT_EQ(Ink(centre.x + 2, 0, 383, 383), 0) << "nothing wraps to the right";
  const MapImagePoint low = VertexToScreen(800000, -4699970);
  int onSlope = 0;
  for (int x = low.x - 150; x < low.x - 10; ++x) {
    const int y = low.y - (low.x - x) / 2;
    onSlope += Count(Logical(kDottedColour), x, y - 1, x, y + 1) > 0 ? 1 : 0;
  }
  EXPECT_GT(onSlope, 95);

  // Both ends far out on either side, across the whole image.
  ResetJobState();
  StandardTypes();
  Paint(0, 0, 383, 383, kWhite);
  AddEntry(kRoad, Polyline({Vertex{800000 - 2000000000, -4700000 - 3000}, Vertex{800000 + 2000000000, -4700000 + 3000}}));
  DrawJobFeatures();
  for (int x = 0; x <= 383; ++x) EXPECT_EQ(Count(Logical(kRoadColour), x, centre.y - 1, x, centre.y + 1), 1) << x;
}

TEST_F(JobLayerTest, LabelsShowAboveScaleFiftyWithTheirTrimmedNameAndPlacement) {
  StandardTypes();
  std::strcpy(Document().featureTypes[kPoint]->name, "POST  ");
  Document().featureTypes[kRoad]->labelFont = 2;
  AddEntry(kPoint, Point(150, 150));
  AddEntry(kRoad, Line({{200, 250}, {280, 250}}));
  AddEntry(kGrid, Point(150, 300));

  ScaleTo(50.0);
  DrawJobFeatures();
  EXPECT_EQ(Ink(100, 120, 250, 140), 0) << "no label at scale 50";

  // The point's label centred 17 pixels above it (trailing blanks not
  // measured), the line's 2 pixels right of its first vertex and 8 above.
  const auto post = LabelPixels(X(150) - Width("POST", 1) / 2, Y(150) - 17, "POST", kPointColour, 1);
  const auto road = LabelPixels(X(200) + 2, Y(250) - 8, "ROAD", kRoadColour, 2);
  Paint(0, 0, 383, 383, kWhite);
  ScaleTo(51.0);
  DrawJobFeatures();
  for (auto [x, y] : post) EXPECT_EQ(At(x, y), Logical(kPointColour)) << x << "," << y;
  for (auto [x, y] : road) EXPECT_EQ(At(x, y), Logical(kRoadColour)) << x << "," << y;
  EXPECT_EQ(Ink(100, 270, 200, 290), 0) << "grid types have no labels";
}

TEST_F(JobLayerTest, AScaleChangeWithSeventeenFeaturesInViewDrawsNoLabels) {
  StandardTypes();
  for (int i = 0; i < 16; ++i) AddEntry(kPoint, Point(90 + 12 * i, 300));
  struct Step {
    double scale;
    int extra;  // features added before the step
    bool labels;
  } steps[] = {{60.0, 0, true}, {70.0, 1, false}, {70.0, 0, true}, {80.0, 0, false}, {80.0, 0, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.scale);
    for (int i = 0; i < step.extra; ++i) AddEntry(kRoad, Line({{100, 100}, {120, 100}}));
    Paint(0, 0, 383, 383, kWhite);
    ScaleTo(step.scale);
    DrawJobFeatures();
    EXPECT_EQ(Ink(80, 270, 300, 288) > 0, step.labels);
  }
}

// The frame's handling of a logged vertex, with the replaced vertex or none.
void VertexLogged(const Vertex* replaced) {
  LoggedVertex copy{};
  if (replaced != nullptr) copy = LoggedVertex{replaced->x, replaced->y};
  MainWindowProc(win::WindowHandle{}, kMsgVertexLogged, replaced != nullptr ? reinterpret_cast<uintptr_t>(&copy) : 0,
                 0);
}

TEST_F(JobLayerTest, LoggingALineRedrawsOnlyTheLastThreeSegmentsAndTheNewOne) {
  StandardTypes();
  const int index = AddEntry(kRoad, Line({{100, 200}}));
  GetFeatureSlot(0).entry = &Document().entries[size_t(index)];
  auto& line = static_cast<LineGeometryRecord&>(*Document().entries[size_t(index)].geometry);
  VertexLogged(nullptr);
  for (int i = 1; i <= 8; ++i) {
    // Everything drawn so far is wiped, so that only this step's drawing
    // shows.
    Paint(0, 0, 383, 383, kWhite);
    const Vertex v = V(100 + 20 * i, 200);
    ASSERT_TRUE(line.AppendVertex(v.x, v.y));
    VertexLogged(nullptr);
    const int from = X(100 + 20 * std::max(0, i - 4)), to = X(100 + 20 * i);
    SCOPED_TRACE(i);
    EXPECT_EQ(Count(Logical(kRoadColour), from + 1, Y(200), to - 1, Y(200)), to - from - 1);
    EXPECT_EQ(Ink(0, 0, from - 1, 383), i >= 4 ? 0 : Ink(0, 0, from - 1, 383));
    EXPECT_EQ(Ink(to + 1, 0, 383, 383), 0);
  }
  EXPECT_EQ(Ink(0, 0, X(100 + 20 * 4) - 1, 383), 0) << "the early segments are not drawn again";
}

TEST_F(JobLayerTest, AReplacedVertexErasesItsSegmentAndDrawsTheNewOne) {
  StandardTypes();
  const int index = AddEntry(kRoad, Line({{100, 200}, {150, 200}, {200, 150}}));
  GetFeatureSlot(0).entry = &Document().entries[size_t(index)];
  auto& line = static_cast<LineGeometryRecord&>(*Document().entries[size_t(index)].geometry);
  VertexLogged(nullptr);
  auto onSegment = [](int x0, int y0, int x1, int y1, uint8_t colour) {
    int n = 0;
    for (int k = 1; k < 20; ++k) {
      const int x = X(x0) + (X(x1) - X(x0)) * k / 20, y = Y(y0) + (Y(y1) - Y(y0)) * k / 20;
      n += Count(Logical(colour), x - 1, y - 1, x + 1, y + 1) > 0 ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(onSegment(150, 200, 200, 150, kRoadColour), 19);
  // Averaging moves the last vertex: the message carries the one replaced.
  const Vertex replaced = V(200, 150), moved = V(200, 250);
  ASSERT_TRUE(line.ReplaceLastVertex(moved.x, moved.y));
  VertexLogged(&replaced);
  EXPECT_EQ(onSegment(150, 200, 200, 150, kRoadColour), 0) << "the superseded segment is gone";
  EXPECT_EQ(Count(Logical(kWhite), X(160), Y(160), X(190), Y(190)), (X(190) - X(160) + 1) * (Y(190) - Y(160) + 1))
      << "back to the background";
  EXPECT_EQ(onSegment(150, 200, 200, 250, kRoadColour), 19);
  EXPECT_EQ(onSegment(100, 200, 150, 200, kRoadColour), 19);

  // A replaced vertex on the second-to-last vertex's screen point erases
  // nothing.
  const Vertex anchor = V(150, 200);
  SetJobVertexQuantization();
  Vertex same = anchor;
  for (int k = 1; k < 100 && same == anchor; ++k) {
    if (VertexToScreen(anchor.x + k, anchor.y) == VertexToScreen(anchor.x, anchor.y)) same.x = anchor.x + k;
  }
  ASSERT_NE(same, anchor);
  const Vertex further = V(250, 250);
  ASSERT_TRUE(line.ReplaceLastVertex(further.x, further.y));
  Paint(0, 0, 383, 383, kWhite);
  DrawJobFeatures();
  const std::vector<gdi::Pixel> before = Pixels(0, 0, 383, 383);
  const int32_t pair[2] = {same.x, same.y};
  DrawOpenFeatureSegmentTo(pair);
  EXPECT_EQ(Pixels(0, 0, 383, 383), before);
}

TEST_F(JobLayerTest, TwoVerticesOnOneScreenPointDrawNoSegment) {
  StandardTypes();
  Document().featureTypes[kRoad]->name[0] = '\0';  // no label either
  const Vertex a = V(150, 200);
  SetJobVertexQuantization();
  Vertex b = a;
  for (int k = 1; k < 100 && b == a; ++k) {
    if (VertexToScreen(a.x + k, a.y + k) == VertexToScreen(a.x, a.y)) b = Vertex{a.x + k, a.y + k};
  }
  ASSERT_NE(b, a);
  const int index = AddEntry(kRoad, Polyline({a, b}));
  GetFeatureSlot(0).entry = &Document().entries[size_t(index)];
  VertexLogged(nullptr);
  EXPECT_EQ(Ink(0, 0, 383, 383), 0);
}

TEST_F(JobLayerTest, AnOpenPointShowsItsSymbolAndLabelOnce) {
  StandardTypes();
  ScaleTo(100.0);
  const int index = AddEntry(kPoint, Point(200, 200));
  GetFeatureSlot(0).entry = &Document().entries[size_t(index)];
  VertexLogged(nullptr);
  EXPECT_GT(Ink(X(200) - 12, Y(200) - 12, X(200) + 11, Y(200) + 11), 0);
  EXPECT_GT(Count(Logical(kPointColour), 150, Y(200) - 20, 250, Y(200) - 8), 10) << "the label";
  Paint(0, 0, 383, 383, kWhite);
  VertexLogged(nullptr);
  EXPECT_EQ(Ink(0, 0, 383, 383), 0);
}

// The hit test at 1000 pixels per degree: the tolerance is 800 vertex
// units (4 pixels right and down), segments are hit within 400.
TEST_F(JobLayerTest, APointWithinToleranceBeatsALineFoundBeforeIt) {
  StandardTypes();
  AddEntry(kRoad, Line({{100, 200}, {300, 200}}));
  const int point = AddEntry(kPoint, Point(202, 203));
  AddEntry(kPoint, Point(204, 200));  // nearer, but hidden
  SetFeatureTypeVisible(kPoint, 1);
  HitTestJobFeature(200, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, 2) << "the nearest point";
  SetFeatureTypeVisible(kPoint, 0);
  HitTestJobFeature(200, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, 0) << "hidden points are skipped: the line";
  SetFeatureTypeVisible(kPoint, 1);
  Document().entries[2].typeField = kHidden;
  SetFeatureTypeVisible(kHidden, 0);
  HitTestJobFeature(200, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, point);
  EXPECT_EQ(GetJobState().pickedFeature, &Document().entries[size_t(point)]);
  std::string name;
  EXPECT_TRUE(GetPickedFeatureType(name));
  EXPECT_EQ(name, "POST");
}

TEST_F(JobLayerTest, SegmentsAlongTheAxesAndMultiPartPartsAreHitMidWay) {
  StandardTypes();
  AddEntry(kRoad, Line({{100, 100}, {300, 100}}));  // horizontal
  AddEntry(kRoad, Line({{100, 120}, {100, 300}}));  // vertical
  auto multi = std::make_unique<MultiPartGeometry>();
  multi->parts.Append(Line({{150, 150}, {180, 150}}));
  multi->parts.Append(std::make_unique<LineGeometryRecord>());
  multi->parts.Append(Line({{200, 250}, {280, 290}}));
  AddEntry(kField, std::move(multi));
  AddEntry(kHidden, Line({{120, 200}, {300, 200}}));
  SetFeatureTypeVisible(kHidden, 0);
  struct Case {
    int x, y;
    int picked;
  } cases[] = {{200, 100, 0}, {200, 103, 0}, {200, 105, -1}, {100, 210, 1}, {97, 210, 1},
               {95, 210, -1}, {240, 270, 2}, {165, 151, 2},  {200, 200, -1}, {50, 50, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    HitTestJobFeature(c.x, c.y);
    EXPECT_EQ(GetJobState().pickedFeatureIndex, c.picked);
    EXPECT_EQ(GetJobState().pickedFeature == nullptr, c.picked < 0);
  }
}

// The device's distance measure of a point from a segment, in double
// precision with each division truncated as the integer one is.
double SegmentMeasure(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double offset = std::trunc(px * dy / dx) - std::trunc(x0 * dy / dx) - py + y0;
  const double divisor = std::trunc(std::trunc(dy * dy / dx) / dx) + 1;
  return std::fabs(std::trunc(std::trunc(offset * (std::fabs(dx) + std::fabs(dy)) / divisor) / dx));
}

TEST_F(JobLayerTest, ASegmentFarEastIsHitAsTheMeasureInDoublePrecisionSays) {
  View(150.0, kLatitude);
  StandardTypes();
  // 0.05 degrees east and 0.03 south from 150 E 47 N: the products of the
  // measure pass the 32-bit range.
  const Vertex a{15000000, -4700000}, b{15005000, -4697000};
  AddEntry(kRoad, Polyline({a, b}));
  int hits = 0, misses = 0;
  for (int x = 160; x < 230; x += 3) {
    for (int y = 150; y < 230; y += 2) {
      const Vertex p = ScreenToVertex(x, y);
      const Vertex corner = ScreenToVertex(x + 4, y + 4);
      const double t = std::fabs(double(corner.x) - p.x) + std::fabs(double(corner.y) - p.y);
      if (p.x < a.x + t || p.x > b.x - t) continue;  // away from the ends, where the vertices decide
      const double d = SegmentMeasure(p.x, p.y, a.x, a.y, b.x, b.y);
      HitTestJobFeature(x, y);
      const bool hit = GetJobState().pickedFeatureIndex == 0;
      EXPECT_EQ(hit, d <= std::trunc(t / 2)) << x << "," << y << " measure " << d << " tolerance " << t;
      (hit ? hits : misses) += 1;
    }
  }
  EXPECT_GT(hits, 10);
  EXPECT_GT(misses, 10);
}

TEST_F(JobLayerTest, ARepeatedHitTestKeepsItsResultUntilTheJobOrTheVisibilityChanges) {
  StandardTypes();
  AddEntry(kRoad, Line({{100, 200}, {300, 200}}));
  auto& line = static_cast<LineGeometryRecord&>(*Document().entries[0].geometry);
  HitTestJobFeature(200, 200);
  ASSERT_EQ(GetJobState().pickedFeatureIndex, 0);
  // Moved without the job's knowledge: the same point and scale do not
  // search again.
  for (Vertex& v : line.vertices) v.y += 5000;
  HitTestJobFeature(200, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, 0);
  HitTestJobFeature(201, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, -1) << "another point searches";
  for (Vertex& v : line.vertices) v.y -= 5000;
  HitTestJobFeature(201, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, -1) << "the same point again";
  ++GetJobState().changeCount;
  HitTestJobFeature(201, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, 0) << "the job changed";
  SetFeatureTypeVisible(kRoad, 0);
  HitTestJobFeature(201, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, -1) << "the visibility changed";
  SetFeatureTypeVisible(kRoad, 1);
  View(kLongitude, kLatitude + 0.05);
  HitTestJobFeature(201, 200);
  EXPECT_EQ(GetJobState().pickedFeatureIndex, -1) << "the view moved at the same scale";
}

}  // namespace
}  // namespace ostrel
