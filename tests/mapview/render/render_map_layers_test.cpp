// The draw loop on the render fixture (tests/support/render_map_set),
// judged by the colours of the map image: areas, roads and symbols where
// their objects lie and nothing where none lies; the detail map at its
// level; the order of passes, groups and layers; the super-layer rule, the
// level filter, per-object styles from the attribute colour lists, and the
// marine background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapview/view/map_coordinates.h"
#include "platform/gui/base/gui_types.h"
#include "tests/mapview/render_fixture.h"

namespace ostrel {
namespace {

using mapwrite::IntBox;
using mapwrite::IntPoint;
using mapwrite::LayerFiles;
using mapwrite::LayerWriter;
using testing::RenderLayer;
using testing::kBlack;
using testing::kBlue;
using testing::kCyan;
using testing::kDarkBlue;
using testing::kGreen;
using testing::kMagenta;
using testing::kOrange;
using testing::kRed;
using testing::kWhite;
using testing::kYellow;

gdi::Pixel Pixel(int colour) { return GetMapCanvas().LogicalPixel(colour); }

std::vector<gdi::Pixel> Pixels(std::initializer_list<int> colours) {
  std::vector<gdi::Pixel> out;
  for (int c : colours) out.push_back(Pixel(c));
  return out;
}

// Adds a key to a section of a configuration file (the section is made when
// the file has none of that name).
void AddKey(mapwrite::MapSetWriter& set, const std::string& file, const std::string& section, const std::string& key,
            const std::string& value) {
  for (mapwrite::IniSection& sec : set.File(file).MutableSections()) {
    if (sec.name == section) {
      sec.keys.push_back({key, value});
      return;
    }
  }
  set.File(file).Section(section).Key(key, value);
}

testing::FixtureLayer LayerOf(const std::string& name, const std::string& file, uint8_t type, uint16_t id,
                              const std::string& colour, const std::string& style) {
  testing::FixtureLayer layer{name, file, type, id, 0};
  layer.colour = colour;
  layer.style = style;
  return layer;
}

LayerFiles PointFiles(uint16_t id, const std::vector<IntPoint>& at, const std::vector<uint8_t>& codes = {},
                      const std::vector<mapwrite::IdTail>& tails = {}) {
  LayerWriter writer(testing::FixtureLayerHeader(11, id));
  for (size_t i = 0; i < at.size(); ++i) {
    writer.AddPoint(at[i], 1, i < codes.size() ? codes[i] : 2, i < tails.size() ? tails[i] : mapwrite::IdTail::Short(1, 1));
  }
  return writer.Build();
}

LayerFiles AreaFiles(uint16_t id, const std::vector<IntBox>& boxes, const std::vector<uint8_t>& codes = {}) {
  LayerWriter writer(testing::FixtureLayerHeader(12, id));
  for (size_t i = 0; i < boxes.size(); ++i) {
    const IntBox& b = boxes[i];
    mapwrite::AreaSpec area;
    area.rings.push_back(mapwrite::RingSpec{{{b.minX, b.minY}, {b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}}, -1, 0, {}});
    area.code = i < codes.size() ? codes[i] : 0;
    writer.AddArea(area);
  }
  return writer.Build();
}

LayerFiles LineFiles(uint16_t id, const std::vector<std::vector<IntPoint>>& lines, const std::vector<uint8_t>& codes) {
  LayerWriter writer(testing::FixtureLayerHeader(13, id));
  for (size_t i = 0; i < lines.size(); ++i) {
    mapwrite::LineSpec line;
    line.points = lines[i];
    line.code = i < codes.size() ? codes[i] : 0;
    writer.AddLine(line);
  }
  return writer.Build();
}

// The lake's centre and a town marker put there.
constexpr IntPoint kLakeCentre{600, 550};

class RenderTest : public RenderFixture {
 protected:
  // The pixel of a point in the fixture's layer integers.
  MapImagePoint At(int32_t x, int32_t y) {
    return Set().Transform->MapToScreen(8.0 + x / 1024.0, -48.0 + y / 1024.0);
  }
  // Pixels of the colour in the box of layer integers shrunk by margin
  // pixels, and the box's pixel count.
  int CountIn(int colour, const IntBox& box, int margin, int* total = nullptr) {
    const MapImagePoint a = At(box.minX, box.minY), b = At(box.maxX, box.maxY);
    const int left = std::min(a.x, b.x) + margin, right = std::max(a.x, b.x) - margin;
    const int top = std::min(a.y, b.y) + margin, bottom = std::max(a.y, b.y) - margin;
    if (total != nullptr) *total = (right - left + 1) * (bottom - top + 1);
    return Count(colour, left, top, right, bottom);
  }
  bool AllIn(int colour, const IntBox& box, int margin) {
    int total = 0;
    return CountIn(colour, box, margin, &total) == total && total > 0;
  }
  // The pixels of a column from y - 3 to y + 3, and of a row.
  static std::vector<gdi::Pixel> Column(MapImagePoint p) {
    std::vector<gdi::Pixel> out;
    for (int y = p.y - 3; y <= p.y + 3; ++y) out.push_back(GetMapCanvas().PixelAt(p.x, y));
    return out;
  }
  static std::vector<gdi::Pixel> Row(MapImagePoint p) {
    std::vector<gdi::Pixel> out;
    for (int x = p.x - 3; x <= p.x + 3; ++x) out.push_back(GetMapCanvas().PixelAt(x, p.y));
    return out;
  }
  // Shows the detail map: its level, centred in its box.
  void ViewDetailMap() {
    Set().ZoomToIndex(testing::kDetailMapLevel);
    CenterMapOn(9.5, 46.5);
    ApplyZoomLevel();
  }
};

// The run of colours a cased line leaves across itself, outermost first,
// on a white background.
std::vector<gdi::Pixel> Casing(const std::vector<gdi::Pixel>& pixels) {
  std::vector<gdi::Pixel> run;
  for (gdi::Pixel c : pixels) {
    if (c != Pixel(kWhite) && (run.empty() || run.back() != c)) run.push_back(c);
  }
  return run;
}

TEST_F(RenderTest, AreasFillInTheirColoursInsideAndNowhereElse) {
  OpenRenderSet();
  Render();
  EXPECT_TRUE(AllIn(kBlue, testing::kLake, 2));
  // The lake's fill ends at its edge.
  const MapImagePoint west = At(testing::kLake.minX, (testing::kLake.minY + testing::kLake.maxY) / 2);
  EXPECT_TRUE(Is(west.x - 3, west.y, kWhite));
  EXPECT_TRUE(Is(west.x + 2, west.y, kBlue));
  // The park's island (its second ring) stays unfilled.
  EXPECT_TRUE(AllIn(kWhite, testing::kParkIsland, 2));
  EXPECT_TRUE(AllIn(kGreen, {2450, 450, 2650, 1150}, 1));
  // The block has no fill, only its black outline (fill code 8).
  EXPECT_TRUE(AllIn(kWhite, testing::kBlock, 3));
  const MapImagePoint north = At(1500, testing::kBlock.minY);
  EXPECT_EQ(Casing(Column(north)), Pixels({kBlack}));
}

TEST_F(RenderTest, RoadsInTheirCasingColours) {
  OpenRenderSet();
  Render();
  // US_INTERSTATE_HW_LINE: 3 pixels, black casing around red.
  const std::vector<gdi::Pixel> highway = Column(At(1000, testing::kHighwayY));
  EXPECT_EQ(Casing(highway), Pixels({kBlack, kRed, kBlack}));
  EXPECT_EQ(std::count(highway.begin(), highway.end(), Pixel(kRed)), 1);
  // US_STATE_HW_LINE: black casing around yellow, across a vertical road.
  EXPECT_EQ(Casing(Row(At(testing::kRoadX, 3500))), Pixels({kBlack, kYellow, kBlack}));
  // US_STREET_LINE: one pixel in the layer's colour along the street.
  const MapImagePoint mid = At((testing::kStreetFrom.x + testing::kStreetTo.x) / 2,
                               (testing::kStreetFrom.y + testing::kStreetTo.y) / 2);
  EXPECT_GE(Count(kCyan, mid.x - 1, mid.y - 1, mid.x + 1, mid.y + 1), 1);
  EXPECT_EQ(Count(kCyan, mid.x + 4, mid.y - 8, mid.x + 8, mid.y - 4), 0);
}

TEST_F(RenderTest, SymbolsAtTheirPointsAndNothingElsewhere) {
  OpenRenderSet();
  Render();
  for (IntPoint town : {testing::kTownA, testing::kTownB}) {
    const MapImagePoint p = At(town.x, town.y);
    EXPECT_GE(Count(kRed, p.x - 4, p.y - 4, p.x + 4, p.y + 4), 8) << p.x << "," << p.y;
    EXPECT_GE(Count(kBlack, p.x - 5, p.y - 5, p.x + 5, p.y + 5), 8);
  }
  const MapImagePoint airport = At(testing::kAirport.x, testing::kAirport.y);
  EXPECT_GE(Count(kDarkBlue, airport.x - 7, airport.y - 7, airport.x + 7, airport.y + 7), 30);
  // An empty stretch of the map: the background only.
  EXPECT_EQ(Count(kWhite, At(3500, 1300).x, At(3500, 1300).y, At(3900, 1900).x, At(3900, 1900).y),
            (At(3900, 1900).x - At(3500, 1300).x + 1) * (At(3900, 1900).y - At(3500, 1300).y + 1));
}

TEST_F(RenderTest, DetailMapAtItsLevelWithTheBaseMapsOrdinaryLayersLeftOut) {
  OpenRenderSet();
  ViewDetailMap();
  Render();
  EXPECT_EQ(Set().OnlyBaseMapInView, 0);
  EXPECT_TRUE(AllIn(kOrange, {1300, 1350, 1500, 1450}, 0));
  EXPECT_EQ(Casing(Column(At(1700, testing::kLaneY))), Pixels({kOrange, kMagenta, kOrange}));
  // The base map's road through the box is not drawn at this level.
  const MapImagePoint road = At(testing::kInnerRoadX, 1600);
  ASSERT_TRUE(road.x > 3 && road.x < 380 && road.y > 3 && road.y < 380);
  EXPECT_EQ(Count(kYellow, 0, 0, 383, 383), 0);

  // One level out the detail map is off its level: the base map is back.
  Set().ZoomToIndex(testing::kDetailMapLevel + 1);
  CenterMapOn(9.5, 46.5);
  ApplyZoomLevel();
  Render();
  EXPECT_EQ(Set().OnlyBaseMapInView, 1);
  EXPECT_EQ(Count(kOrange, 0, 0, 383, 383), 0);
  EXPECT_EQ(Casing(Row(At(testing::kInnerRoadX, 1600))), Pixels({kBlack, kYellow, kBlack}));
}

// A marker layer (red and black city marks) at the lake's centre, first in
// the layer list: as an ordinary layer the lake drawn after it covers it; as
// a search layer (pass 1) it is drawn over the lake.
TEST_F(RenderTest, PassesComeBeforeTheDrawOrderOfLayers) {
  std::vector<RenderLayer> base = testing::RenderBaseLayers();
  base.insert(base.begin(), RenderLayer{LayerOf("Marks", "marks", 11, 30, "RED", "MAJOR_CITIES"),
                                        PointFiles(30, {kLakeCentre})});
  const MapImagePoint centre{int(kLakeCentre.x * 95.75 / 1024), int(kLakeCentre.y * 95.75 / 1024)};
  for (bool search : {false, true}) {
    SCOPED_TRACE(search ? "search layer" : "ordinary layer");
    mapwrite::MapSetWriter set = testing::RenderMapSet(base);
    if (search) AddKey(set, "lay_info.ini", "LAYERS", "S_LAYS", "1 0");
    OpenRenderSet(set);
    Render();
    EXPECT_EQ(Count(kRed, centre.x - 5, centre.y - 5, centre.x + 5, centre.y + 5) > 0, search);
  }
}

// Two overlapping areas of one pass: the later in the draw order covers the
// earlier; LAYERS/ORDERDRAW changes the order.
TEST_F(RenderTest, LayersOfAPassFollowTheDrawOrder) {
  const std::vector<RenderLayer> base = {
      {LayerOf("Water", "water", 12, 40, "BLUE", "SOLID_FILL"), AreaFiles(40, {{300, 300, 900, 900}})},
      {LayerOf("Meadow", "meadow", 12, 41, "GREEN", "SOLID_FILL"), AreaFiles(41, {{600, 600, 1200, 1200}})},
  };
  const MapImagePoint overlap{int(750 * 95.75 / 1024), int(750 * 95.75 / 1024)};
  for (bool reversed : {false, true}) {
    mapwrite::MapSetWriter set = testing::RenderMapSet(base);
    if (reversed) AddKey(set, "lay_info.ini", "LAYERS", "ORDERDRAW", "1 0");
    OpenRenderSet(set);
    Render();
    EXPECT_TRUE(Is(overlap.x, overlap.y, reversed ? kBlue : kGreen)) << reversed;
    EXPECT_TRUE(Is(int(400 * 95.75 / 1024), int(400 * 95.75 / 1024), kBlue));
    EXPECT_TRUE(Is(int(1100 * 95.75 / 1024), int(1100 * 95.75 / 1024), kGreen));
  }
}

// With the detail map in view, the base map's search layer (pass 1) lies
// over the detail map's houses (pass 0) - unless a map visited so far turns
// super layers off, which only counts while additional maps are in view.
TEST_F(RenderTest, GroupsPassesAndTheSuperLayerRule) {
  std::vector<RenderLayer> base = testing::RenderBaseLayers();
  const IntPoint mark{1400, 1600};
  base.push_back({LayerOf("Marks", "marks", 11, 30, "RED", "MAJOR_CITIES"), PointFiles(30, {mark})});
  mapwrite::MapSetWriter set = testing::RenderMapSet(base);
  AddKey(set, "lay_info.ini", "LAYERS", "S_LAYS", "1 " + std::to_string(base.size() - 1));
  OpenRenderSet(set);
  ViewDetailMap();
  Render();
  const MapImagePoint p = At(mark.x, mark.y);
  auto marked = [&] { return Count(kRed, p.x - 5, p.y - 5, p.x + 5, p.y + 5); };
  EXPECT_GT(marked(), 0);
  EXPECT_TRUE(Is(p.x + 12, p.y, kOrange));
  for (uint16_t g : {0, 1}) {
    SCOPED_TRACE(g);
    Set().Groups[g].SuperlayerOff = 1;
    Render();
    EXPECT_EQ(marked(), 0);
    EXPECT_TRUE(Is(p.x, p.y, kOrange));
    Set().Groups[g].SuperlayerOff = 0;
  }
  // Only the base map in view: the rule does not apply.
  Set().ZoomToIndex(testing::kDetailMapLevel + 2);
  CenterMapOn(9.5, 46.5);
  ApplyZoomLevel();
  Set().Groups[0].SuperlayerOff = 1;
  Render();
  EXPECT_EQ(Set().OnlyBaseMapInView, 1);
  const MapImagePoint q = At(mark.x, mark.y);
  EXPECT_GT(Count(kRed, q.x - 5, q.y - 5, q.x + 5, q.y + 5), 0);
}

// A town with the level range 3..5 shows at scale indexes 3, 4 and 5 only;
// one without a range at every index.
TEST_F(RenderTest, LevelRangeOfAnObjectFiltersIt) {
  const IntPoint ranged{1000, 1000}, plain{3000, 1600};
  const std::vector<RenderLayer> base = {
      {LayerOf("Towns", "towns", 11, 50, "RED", "MAJOR_CITIES"),
       PointFiles(50, {ranged, plain}, {2, 2}, {mapwrite::IdTail::Extension(2, 0, 3, 5), mapwrite::IdTail::Short(1, 1)})},
  };
  OpenRenderSet(testing::RenderMapSet(base, {}));
  const MapImagePoint a = At(ranged.x, ranged.y), b = At(plain.x, plain.y);
  for (int32_t level = 1; level <= 8; ++level) {
    SCOPED_TRACE(level);
    Set().Scales.CurrentIndex = level;
    Render();
    EXPECT_EQ(Count(kRed, a.x - 5, a.y - 5, a.x + 5, a.y + 5) > 0, level >= 3 && level <= 5);
    EXPECT_GT(Count(kRed, b.x - 5, b.y - 5, b.x + 5, b.y + 5), 0);
  }
}

// Layers of style 1 take each object's style from the map's attribute
// colour lists: an area value of 21 or more gives the outline-only fill 8,
// a line value of 38 or more line code 19, a point code above 33 symbol 25;
// a code the list does not hold gives the default. A layer style of 127
// fills with code 2.
TEST_F(RenderTest, PerObjectStylesFromTheColourLists) {
  const std::vector<RenderLayer> base = {
      {LayerOf("Zones", "zones", 12, 60, "BLACK", "MCOMBO_AREA"),
       AreaFiles(60, {{200, 200, 800, 800}, {1200, 200, 1800, 800}, {2200, 200, 2800, 800}}, {1, 2, 3})},
      {LayerOf("Ways", "ways", 13, 61, "BLACK", "MCOMBO_LINE"),
       LineFiles(61, {{{200, 1500}, {1800, 1500}}, {{2200, 1500}, {3800, 1500}}}, {1, 2})},
      {LayerOf("Spots", "spots", 11, 62, "BLACK", "MCOMBO_POINT"), PointFiles(62, {{1000, 2500}, {3000, 2500}}, {1, 2})},
      {LayerOf("Greens", "greens", 12, 63, "GREEN", "NO_FILL"), AreaFiles(63, {{1200, 3000, 1800, 3600}})},
  };
  mapwrite::MapSetWriter set = testing::RenderMapSet(base);
  AddKey(set, "lay_info.ini", "COLORS4BITS", "ATTR2AREA", "2 1 RED SOLID_FILL 2 GREEN 21");
  AddKey(set, "lay_info.ini", "COLORS4BITS", "ATTR2LINE", "2 1 RED 2 2 GREEN 38");
  AddKey(set, "lay_info.ini", "COLORS4BITS", "ATTR2POINT", "2 1 AIRPORTS 2 34");
  AddKey(set, "lay_info.ini", "COLORS4BITS", "LAY_COLOR", "1 3 GREEN 127");
  OpenRenderSet(set);
  Render();
  // Areas: code 1 filled red; code 2 (value 21) and code 3 (not listed)
  // only outlined in black.
  EXPECT_TRUE(AllIn(kRed, {200, 200, 800, 800}, 2));
  EXPECT_TRUE(AllIn(kWhite, {1200, 200, 1800, 800}, 3));
  EXPECT_EQ(Casing(Column(At(1500, 200))), Pixels({kBlack}));
  EXPECT_TRUE(AllIn(kWhite, {2200, 200, 2800, 800}, 3));
  EXPECT_EQ(Casing(Column(At(2500, 200))), Pixels({kBlack}));
  // Lines: code 1 the red road; code 2 (value 38) one black pixel.
  EXPECT_EQ(Casing(Column(At(1000, 1500))), Pixels({kBlack, kRed, kBlack}));
  const std::vector<gdi::Pixel> thin = Column(At(3000, 1500));
  EXPECT_EQ(Casing(thin), Pixels({kBlack}));
  EXPECT_EQ(std::count(thin.begin(), thin.end(), Pixel(kBlack)), 1);
  // Points: code 1 the airport (dark blue), code 2 (34) the 4 x 4 dot.
  const MapImagePoint airport = At(1000, 2500), dot = At(3000, 2500);
  EXPECT_GT(Count(kDarkBlue, airport.x - 7, airport.y - 7, airport.x + 7, airport.y + 7), 20);
  EXPECT_EQ(Count(kBlack, dot.x - 5, dot.y - 5, dot.x + 5, dot.y + 5), 12);
  // Style 127 fills solid in the layer's colour.
  EXPECT_TRUE(AllIn(kGreen, {1200, 3000, 1800, 3600}, 2));
}

// In marine use the background is the marine background colour of the base
// map, or of the first detail map while detail maps are in view.
TEST_F(RenderTest, MarineBackground) {
  WriteSetting(setting::PrimaryUsage, int32_t(1));
  mapwrite::MapSetWriter set = testing::RenderMapSet();
  AddKey(set, "lay_info.ini", "MARINE_MODE", "BKCOLOR4BITS", "CYAN");
  AddKey(set, "detail.ini", "MARINE_MODE", "BKCOLOR4BITS", "MAGENTA");
  OpenRenderSet(set);
  Render();
  EXPECT_TRUE(Is(383, 0, kCyan));
  EXPECT_TRUE(AllIn(kCyan, {3500, 1300, 3900, 1900}, 0));
  ViewDetailMap();
  Render();
  EXPECT_TRUE(Is(2, 2, kMagenta));

  WriteSetting(setting::PrimaryUsage, int32_t(0));
  Render();
  EXPECT_TRUE(Is(2, 2, kWhite));
}

// The marine background is a logical colour, as every map colour is: the
// image shows the palette entry that the colour map gives the colour (the
// entry nearest to its 12-bit value), not the entry of the same number, for
// the base map's colour and a detail map's alike. The names chosen are
// those of colours that neither map changes with its own colours.
TEST_F(RenderTest, TheMarineBackgroundShowsTheColourMapsEntryOfItsColour) {
  WriteSetting(setting::PrimaryUsage, int32_t(1));
  struct Case {
    const char* base;
    int baseEntry;
    const char* detail;
    int detailEntry;
  } cases[] = {
      {"DARK_GRAY", 3, "BROWN", 13},     // 0x221 black; 0x722 dark red
      {"DARK_BLUE", 4, "PAIL_GREEN", 8},  // 0x008 blue; 0x8F3 yellow
      {"ORANGE", 13, "DARK_RED", 3},     // 0xB40 dark red; 0x600 black
      {"CYAN", 6, "DARK_BLUE", 4},       // 0x0FF cyan
      {"PAIL_YELLOW", 8, "DARK_GRAY", 3},  // 0xFE4 yellow
      {"LIGHT_GRAY", 1, "MAGENTA", 15},  // colours whose entry is their number
  };
  auto entry = [](int index) {
    const uint32_t rgb = gui::kGuiPalette[index];
    return gdi::PackRgb555(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base << ", " << c.detail);
    mapwrite::MapSetWriter set = testing::RenderMapSet();
    AddKey(set, "lay_info.ini", "MARINE_MODE", "BKCOLOR4BITS", c.base);
    AddKey(set, "detail.ini", "MARINE_MODE", "BKCOLOR4BITS", c.detail);
    OpenRenderSet(set);
    Render();
    EXPECT_EQ(GetMapCanvas().PixelAt(383, 0), entry(c.baseEntry));
    ViewDetailMap();
    Render();
    EXPECT_EQ(GetMapCanvas().PixelAt(2, 2), entry(c.detailEntry));
  }
  WriteSetting(setting::PrimaryUsage, int32_t(0));
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// A ring of n vertices around the box (n a multiple of 4).
std::vector<IntPoint> DenseRing(const IntBox& b, int n) {
  std::vector<IntPoint> ring;
  const int side = n / 4;
  for (int k = 0; k < side; ++k) ring.push_back({b.minX + (b.maxX - b.minX) * k / side, b.minY});
  for (int k = 0; k < side; ++k) ring.push_back({b.maxX, b.minY + (b.maxY - b.minY) * k / side});
  for (int k = 0; k < side; ++k) ring.push_back({b.maxX - (b.maxX - b.minX) * k / side, b.maxY});
  for (int k = 0; k < side; ++k) ring.push_back({b.minX, b.maxY - (b.maxY - b.minY) * k / side});
  return ring;
}

// Fill code 14 fills white and outlines in black; an area of more than
// 5000 points and parts (seen close, where nothing is thinned) keeps its
// outline but is not filled.
TEST_F(RenderTest, WhiteFillWithOutlineAndTheFillLimit) {
  const IntBox box{2200, 600, 3400, 1800};
  for (int n : {4, 4996, 5200}) {
    SCOPED_TRACE(n);
    LayerWriter holes(testing::FixtureLayerHeader(12, 71));
    mapwrite::AreaSpec area;
    area.rings.push_back(mapwrite::RingSpec{DenseRing(box, n), -1, 0, {}});
    holes.AddArea(area);
    const std::vector<RenderLayer> base = {
        {LayerOf("Water", "water", 12, 70, "BLUE", "SOLID_FILL"), AreaFiles(70, {{200, 200, 3800, 3800}})},
        {LayerOf("Holes", "holes", 12, 71, "BLACK", "NO_FILL"), holes.Build()},
    };
    mapwrite::MapSetWriter set = testing::RenderMapSet(base, {});
    AddKey(set, "lay_info.ini", "COLORS4BITS", "LAY_COLOR", "1 1 BLACK 14");
    OpenRenderSet(set);
    // The whole map: water, the black outline, the white inside (thinned
    // at this zoom, even the dense ring is filled).
    Render();
    EXPECT_EQ(Casing(Column(At(2800, box.minY))), Pixels({kBlue, kBlack}));
    // Close up, the view inside the area: filled white or left unfilled.
    Set().ZoomToIndex(testing::kDetailMapLevel);
    CenterMapOn(8 + 2800 / 1024.0, 48 - 1200 / 1024.0);
    ApplyZoomLevel();
    Render();
    EXPECT_EQ(GetRenderState().unitsPerPixelX <= 2, true);
    EXPECT_TRUE(Is(191, 191, n <= 5000 ? kWhite : kBlue));
  }
}

// An area narrower than a pixel (both long edges meet in one column) is
// filled as a one-pixel line when all its edges are drawn, and left out,
// as before, when one of its edges is not (edge flag 0).
TEST_F(RenderTest, AnAreaThinnerThanAPixelFillsOneColumnUnlessAnEdgeIsHidden) {
  const int32_t left = 1500, right = 1502, top = 1200, bottom = 2000;
  const std::vector<IntPoint> sliver = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  for (bool hiddenEdge : {false, true}) {
    SCOPED_TRACE(hiddenEdge ? "an edge not drawn" : "every edge drawn");
    LayerWriter writer(testing::FixtureLayerHeader(12, 72));
    mapwrite::AreaSpec area;
    area.storeEdgeFlags = hiddenEdge;
    area.rings.push_back(mapwrite::RingSpec{sliver, -1, 0, hiddenEdge ? std::vector<uint8_t>{1, 0, 1, 1} : std::vector<uint8_t>{}});
    writer.AddArea(area);
    OpenRenderSet(testing::RenderMapSet({{LayerOf("Sliver", "sliver", 12, 72, "RED", "SOLID_FILL"), writer.Build()}}, {}));
    Render();
    const MapImagePoint a = At(left, top), b = At(right, bottom);
    ASSERT_EQ(a.x, b.x) << "the sliver lies within one pixel column";
    const int rows = std::abs(b.y - a.y) - 3;
    const int upper = std::min(a.y, b.y) + 2;
    const int filled = Count(kRed, a.x - 1, upper, a.x + 1, upper + rows - 1);
    if (hiddenEdge) {
      EXPECT_EQ(filled, 0);
    } else {
      EXPECT_EQ(filled, rows) << "one pixel on every row";
      EXPECT_EQ(Count(kRed, a.x, upper, a.x, upper + rows - 1), rows) << "in the sliver's own column";
    }
    EXPECT_EQ(Count(kRed, 0, 0, a.x - 2, 383) + Count(kRed, a.x + 2, 0, 383, 383), 0) << "nothing beside it";
  }
}

// Areas flatter than a pixel (at this view a layer integer is 0.094 pixel:
// heights 1 to 9 are 0.09 to 0.84 pixel), of several widths and at several
// heights on the map, all in one layer: each whose edges are all drawn
// fills one row across its columns, within its own box, whether it lies
// in one pixel row or across two; the one with an edge that is not drawn
// (edge flag 0) stays unfilled, as before.
TEST_F(RenderTest, AnAreaFlatterThanAPixelFillsOneRowAcrossItsColumnsUnlessAnEdgeIsHidden) {
  struct Sliver {
    int32_t left, top, width, height;
    bool hiddenEdge;
  };
  std::vector<Sliver> slivers;
  const int32_t widths[] = {750, 60, 320, 110};  // about 70, 6, 30 and 10 pixels
  for (int32_t h = 1; h <= 9; ++h) {
    slivers.push_back({200 + 331 * (h % 4), 150 + 400 * h + 37 * h, widths[h % 4], h, false});
  }
  slivers.push_back({2600, 1300, 320, 3, false});  // two more in one pixel row, beside the others
  slivers.push_back({2900, 2550, 750, 5, false});
  slivers.push_back({2600, 3700, 320, 4, true});
  LayerWriter writer(testing::FixtureLayerHeader(12, 72));
  for (const Sliver& v : slivers) {
    mapwrite::AreaSpec area;
    area.storeEdgeFlags = v.hiddenEdge;
    const int32_t right = v.left + v.width, bottom = v.top + v.height;
    area.rings.push_back(mapwrite::RingSpec{{{v.left, v.top}, {right, v.top}, {right, bottom}, {v.left, bottom}},
                                           -1,
                                           0,
                                           v.hiddenEdge ? std::vector<uint8_t>{1, 1, 1, 0} : std::vector<uint8_t>{}});
    writer.AddArea(area);
  }
  OpenRenderSet(testing::RenderMapSet({{LayerOf("Slivers", "slivers", 12, 72, "RED", "SOLID_FILL"), writer.Build()}}, {}));
  Render();
  int inOneRow = 0, inBoxes = 0;
  for (const Sliver& v : slivers) {
    const MapImagePoint a = At(v.left, v.top), b = At(v.left + v.width, v.top + v.height);
    SCOPED_TRACE(::testing::Message() << "sliver " << v.width << " x " << v.height << " at " << v.left << ","
                                    << v.top << ": pixels " << a.x << ".." << b.x << " x " << a.y << ".." << b.y);
    ASSERT_LT(a.x, b.x);
    ASSERT_LE(a.y, b.y);
    ASSERT_LE(b.y - a.y, 1) << "flatter than a pixel";
    inOneRow += a.y == b.y ? 1 : 0;
    // The sliver's box, one pixel wider all round.
    const int left = a.x - 1, right = b.x + 1, top = a.y - 1, bottom = b.y + 1;
    const int red = Count(kRed, left, top, right, bottom);
    inBoxes += red;
    if (v.hiddenEdge) {
      EXPECT_EQ(red, 0);
      continue;
    }
    int rows = 0;
    for (int y = top; y <= bottom; ++y) {
      const int here = Count(kRed, left, y, right, y);
      if (here == 0) continue;
      ++rows;
      EXPECT_EQ(here, red) << "row " << y;
      EXPECT_EQ(Count(kRed, a.x + 1, y, b.x - 1, y), b.x - a.x - 1) << "every column inside, row " << y;
    }
    EXPECT_EQ(rows, 1) << red << " pixels";
  }
  EXPECT_GE(inOneRow, 4) << "several lie within one pixel row";
  EXPECT_EQ(Count(kRed, 0, 0, 383, 383), inBoxes) << "nothing outside the slivers' boxes";
}

// Where an area's ring lies outside the view, the clipper leaves a walk
// along the view's sides; an area whose edges are all drawn (its thin spans
// filled) shows nothing of it along the map's edges: not for a ring beside
// the view, on any side, nor for a ring around it (a C open to the west),
// while its ring in view fills. Also with the map turned.
TEST_F(RenderTest, AnAreaWithARingOutsideTheViewLeavesTheMapsEdgesEmpty) {
  // The view below is about 1165..1907 by 1278..1794 layer integers.
  const IntBox inView{1480, 1480, 1590, 1590};
  auto box = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return std::vector<IntPoint>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  };
  const std::vector<std::vector<IntPoint>> outside = {
      box(700, 800, 1000, 2300),   // west, taller than the view
      box(2100, 800, 2400, 2300),  // east
      box(700, 800, 2400, 1100),   // north, wider than the view
      box(700, 2000, 2400, 2300),  // south
      {{2400, 800}, {2400, 2300}, {700, 2300}, {700, 2000}, {2100, 2000}, {2100, 1100}, {700, 1100}, {700, 800}},
  };
  for (double heading : {0.0, 180.0}) {
    for (size_t i = 0; i < outside.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "ring " << i << ", heading " << heading);
      LayerWriter writer(testing::FixtureLayerHeader(12, 72));
      mapwrite::AreaSpec area;
      area.rings.push_back(mapwrite::RingSpec{box(inView.minX, inView.minY, inView.maxX, inView.maxY), -1, 0, {}});
      area.rings.push_back(mapwrite::RingSpec{outside[i], -1, 0, {}});
      writer.AddArea(area);
      OpenRenderSet(testing::RenderMapSet({{LayerOf("Rings", "rings", 12, 72, "RED", "SOLID_FILL"), writer.Build()}}, {}));
      Set().ZoomToIndex(testing::kDetailMapLevel);
      CenterMapOn(9.5, 46.5);
      ApplyZoomLevel();
      if (heading != 0) {
        ASSERT_EQ(RotateMapView(float(heading), 191, 191), 1);
      }
      Render();
      const MapImagePoint a = At(inView.minX, inView.minY), b = At(inView.maxX, inView.maxY);
      ASSERT_GT(std::abs(b.x - a.x), 10);
      EXPECT_GT(Count(kRed, std::min(a.x, b.x) + 1, std::min(a.y, b.y) + 1, std::max(a.x, b.x) - 1,
                      std::max(a.y, b.y) - 1),
                0)
          << "the ring in view";
      EXPECT_EQ(Count(kRed, 0, 0, 383, 0) + Count(kRed, 0, 383, 383, 383), 0) << "the top and bottom rows";
      EXPECT_EQ(Count(kRed, 0, 0, 0, 383) + Count(kRed, 383, 0, 383, 383), 0) << "the left and right columns";
    }
  }
}

}  // namespace
}  // namespace ostrel
