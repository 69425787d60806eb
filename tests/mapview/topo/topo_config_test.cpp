// The elevation layer's configuration: "topo3d.ini" and the map set's own
// BLX sections, the value corrections, the files of a scale and the scale
// geometry, and every configuration the layer must refuse.
#include <gtest/gtest.h>

#include "mapdb/config/reader/config_reader.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/topo/topo_scale.h"
#include "tests/mapview/topo_fixture.h"

namespace ostrel {
namespace {

using mapwrite::ElevationFileSpec;
using mapwrite::FlatTile;
using mapwrite::IniWriter;
using testing::kColumn;
using testing::kRow;
using testing::kSpacing;
using testing::OneScaleIni;
using testing::TileFile;

// Four tiles of one height, for tests that need a file that loads but don't look at its relief.
std::string Flat2x2(int16_t v = 100) {
  return TileFile(2, 2, [v](int, int) { return std::optional(FlatTile(v)); });
}

class TopoConfigTest : public testing::TopoTest {
 protected:
  // The readers end with this call while the tests go on using the set, so the set must hold all
  // it needs by the time Load returns.
  bool Load(TopoScaleSet& set, bool withMapSet = false) {
    ConfigReader topo, mapSet;
    topo.Open("topo3d.ini");
    if (withMapSet) mapSet.Open("lay_info.ini");
    return set.Load(&topo, withMapSet ? &mapSet : nullptr);
  }
};

// Tells a missing key apart from a bad value: a missing screen_mesh gives 10 but 0 gives 8, and a
// missing label_mode gives 2 but 4 or 0 gives 1.
TEST_F(TopoConfigTest, DefaultsAndCorrections) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    // A value past its range is not always cut to the nearest limit: 252 is kept but 253 falls
    // back to 1, whereas the last number is cut from 100000 to 8192, and a mesh of 5000 to 383.
    uint16_t memory[4];
    int16_t mesh, labelMode;
  } cases[] = {
      {"defaults", {}, {1, 1, 1, 32}, 10, 2},
      {"in range", {{"memory", "4 5 252 64"}, {"screen_mesh", "6"}, {"label_mode", "3"}}, {4, 5, 252, 64}, 6, 3},
      {"out of range",
       {{"memory", "300 0 -5 0"}, {"screen_mesh", "0"}, {"label_mode", "4"}},
       {1, 1, 1, 32},
       8,
       1},
      {"bounded", {{"memory", "253 1 300 100000"}, {"screen_mesh", "5000"}, {"label_mode", "0"}}, {1, 1, 1, 8192}, 383, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniWriter ini;
    // "1 2" announces one file and two parameter lines; params holds them one after the other,
    // three numbers each, so 10 30 0 is the second line.
    ini.Section("BLX0").Key("total_blx_scale", "1 2").Key("0", "t.blx").Key("params", "20 50 3 10 30 0");
    for (const auto& [k, v] : c.keys) ini.Key(k, v);
    ASSERT_TRUE(Mount(ini.Text(), {{"t.blx", Flat2x2()}}));
    TopoScaleSet set;
    ASSERT_TRUE(Load(set));
    const TopoScale& s = set.Scales[0];
    for (int m = 0; m < 4; ++m) EXPECT_EQ(s.Memory[m], c.memory[m]) << m;
    EXPECT_EQ(s.ScreenMesh, c.mesh);
    EXPECT_EQ(s.LabelMode, c.labelMode);
    // 409600 is 100 with 12 fraction bits, 100 x 4096.
    EXPECT_EQ(s.ContourStep, 409600);
    EXPECT_EQ(s.AutoStep, 1);
    EXPECT_EQ(s.RealCenter, 0);
    EXPECT_EQ(s.LowerZoom, 0);
    // The upper zoom is one past the last: the lower zoom 0 plus two parameter lines.
    EXPECT_EQ(s.UpperZoom, 2);
    ASSERT_EQ(s.ParamCount, 2);
    EXPECT_EQ(s.Params[1].Metres, 10);
    EXPECT_EQ(s.Params[1].Feet, 30);
    EXPECT_EQ(s.Params[1].LabelSpacing, 0);
    set.Close();
  }
}

TEST_F(TopoConfigTest, MissingParamsLeaveZeroLinesAndSecondNamesAreKept) {
  IniWriter ini;
  // A comma splits the file name from its second name and the space after it is dropped. The
  // section announces one parameter line but has no params key.
  ini.Section("BLX0").Key("total_blx_scale", "2 1").Key("0", "a.blx, Alps North").Key("1", "b.blx").Key("lower_scale_index", 3);
  ASSERT_TRUE(Mount(ini.Text(), {{"a.blx", Flat2x2()}, {"b.blx", TileFile(1, 1, [](int, int) {
                                                             return std::optional(FlatTile(5));
                                                           }, 2, 0)}}));
  TopoScaleSet set;
  ASSERT_TRUE(Load(set));
  const TopoScale& s = set.Scales[0];
  EXPECT_STREQ(s.Files[0].Name, "a.blx");
  EXPECT_STREQ(s.Files[0].SecondName, "Alps North");
  EXPECT_STREQ(s.Files[1].SecondName, "");
  // The announced line still exists, filled with zeros.
  EXPECT_EQ(s.Params[0].Metres, 0);
  EXPECT_EQ(s.Params[0].LabelSpacing, 0);
  // With one parameter line from zoom 3 on, the scale serves zoom 3 and neither neighbour.
  EXPECT_EQ(set.ScaleForZoom(3), 0);
  EXPECT_EQ(set.ScaleForZoom(2), -1);
  EXPECT_EQ(set.ScaleForZoom(4), -1);
}

TEST_F(TopoConfigTest, ScaleRangeOriginAndBoxes) {
  // Two files: 2 x 2 tiles at (kColumn, kRow) and 1 x 1 at (kColumn + 3,
  // kRow - 1) with multiplier 2.
  IniWriter ini;
  // File b is both the easternmost and the one with the lowest row, so the scale's range has to be
  // put together from both files.
  ini.Section("BLX0").Key("total_blx_scale", "2 1").Key("0", "a.blx").Key("1", "b.blx").Key("params", "20 50 3");
  const std::string a = TileFile(2, 2, [](int, int) { return std::optional(FlatTile(-20)); });
  const std::string b = TileFile(1, 1, [](int, int) { return std::optional(FlatTile(700)); }, 3, -1, 2);
  ASSERT_TRUE(Mount(ini.Text(), {{"a.blx", a}, {"b.blx", b}}));
  TopoScaleSet set;
  ASSERT_TRUE(Load(set));
  const TopoScale& s = set.Scales[0];
  // The lowest file column and the lowest file row each become tile 1. File a covers columns 1 to
  // 2 and b is at column 4, so the scale spans 1 to 4; the rows run from b's 1 to a's 3.
  EXPECT_EQ(s.Tiles.FirstColumn, 1);
  EXPECT_EQ(s.Tiles.FirstRow, 1);
  EXPECT_EQ(s.Tiles.LastColumn, 4);
  EXPECT_EQ(s.Tiles.LastRow, 3);
  EXPECT_EQ(s.SizeX, 4 * 128);
  EXPECT_EQ(s.SizeY, 3 * 128);
  // File a starts at tile (1, 2), b at (4, 1).
  EXPECT_EQ(s.Files[0].Tiles.FirstColumn, 1);
  EXPECT_EQ(s.Files[0].Tiles.FirstRow, 2);
  EXPECT_EQ(s.Files[1].Tiles.FirstColumn, 4);
  EXPECT_EQ(s.Files[1].Tiles.LastRow, 1);
  // The origin: one tile west and south of the lowest file origins.
  EXPECT_NEAR(s.Geometry.OriginLongitude, mapwrite::TileOriginLongitude(kColumn - 1, kSpacing), 1e-9);
  // The lowest row is file b's, kRow - 1, and the origin lies one tile below that.
  EXPECT_NEAR(s.Geometry.OriginLatitude, mapwrite::TileOriginLatitude(kRow - 2, kSpacing), 1e-9);
  // Boxes in samples with 12 fraction bits (within a sample of rounding).
  EXPECT_NEAR(double(s.Files[0].Box.X0), 128.0 * 4096, 4096);
  // File a starts at tile row 2, which is 2 x 128 = 256 samples from the origin.
  EXPECT_NEAR(double(s.Files[0].Box.Y0), 256.0 * 4096, 4096);
  EXPECT_NEAR(double(s.Files[0].Box.X1), 384.0 * 4096, 4096);
  // The box ends after the last tile, column 4, at 5 x 128 = 640 samples.
  EXPECT_NEAR(double(s.Box.X1), 640.0 * 4096, 4096);
  EXPECT_NEAR(double(s.Box.Y0), 128.0 * 4096, 4096);
  // Lowest and highest elevations take the last file's multiplier; the
  // scale's own is the first file's.
  EXPECT_EQ(s.Lowest, -40);
  // 700 x 2, and the same factor turns file a's -20 into -40 although its own multiplier is 1.
  EXPECT_EQ(s.Highest, 1400);
  EXPECT_EQ(s.Multiplier, 1);
  // Tiles by file.
  TopoScale& m = set.Scales[0];
  EXPECT_EQ(m.FindFile(2, 3), &m.Files[0]);
  EXPECT_EQ(m.FindFile(4, 1), &m.Files[1]);
  // Tiles (3, 1) and (1, 1) are inside the scale's range but in no file, so the range alone does
  // not say that a tile exists.
  EXPECT_EQ(m.FindFile(3, 1), nullptr);
  EXPECT_EQ(m.FindFile(1, 1), nullptr);
}

TEST_F(TopoConfigTest, SectionsOfBothFilesUntilACountBelowOne) {
  IniWriter topo;
  // Sections are read from BLX0 up until one is missing, so BLX3 after the gap is ignored. The map
  // set's sections are counted from BLX0 again and added behind, which makes three scales.
  topo.Section("BLX0").Key("total_blx_scale", "1 2").Key("0", "a.blx").Key("lower_scale_index", 1);
  topo.Section("BLX1").Key("total_blx_scale", "1 1").Key("0", "a.blx").Key("lower_scale_index", 7);
  topo.Section("BLX3").Key("total_blx_scale", "1 1").Key("0", "a.blx").Key("lower_scale_index", 9);  // after a gap
  IniWriter mapSet;
  mapSet.Section("BLX0").Key("total_blx_scale", "1 3").Key("0", "a.blx").Key("lower_scale_index", 10);
  ASSERT_TRUE(Mount(topo.Text(), {{"a.blx", Flat2x2()}, {"lay_info.ini", mapSet.Text()}}));
  TopoScaleSet set;
  ASSERT_TRUE(Load(set, true));
  ASSERT_EQ(set.Count, 3);
  EXPECT_EQ(set.Scales[0].LowerZoom, 1);
  EXPECT_EQ(set.Scales[1].LowerZoom, 7);
  EXPECT_EQ(set.Scales[2].LowerZoom, 10);
  // Lower zoom 10 with three parameter lines covers 10 to 12, so 13 finds nothing. Zoom 9 would
  // belong to the ignored BLX3.
  EXPECT_EQ(set.ScaleForZoom(12), 2);
  EXPECT_EQ(set.ScaleForZoom(13), -1);
  EXPECT_EQ(set.ScaleForZoom(9), -1);
  // Without "topo3d.ini" the map set's sections alone.
  set.Close();
  ASSERT_TRUE(Mount("", {{"a.blx", Flat2x2()}, {"lay_info.ini", mapSet.Text()}}));
  ASSERT_TRUE(Load(set, true));
  EXPECT_EQ(set.Count, 1);
}

// Each case spoils one thing in a configuration that otherwise loads, and both the scale set and a
// layer made over the same files have to cope with it.
TEST_F(TopoConfigTest, ConfigurationsTheLayerRefuses) {
  // Applies the change last, over a valid one-tile spec. It uses the plain writer, since the
  // checked one refuses such things as version 3 before there is a file to load.
  auto file = [](auto change) {
    ElevationFileSpec spec;
    spec.firstColumn = kColumn;
    spec.firstRow = kRow;
    spec.spacingLongitude = spec.spacingLatitude = kSpacing;
    spec.tiles.resize(1);
    spec.tiles[0].samples = FlatTile(3);
    change(spec);
    return mapwrite::WriteElevationFile(spec).bytes;
  };
  const std::string good = file([](ElevationFileSpec&) {});
  // The first cases break the configuration text and keep the good file; the later ones keep the
  // text and break the file's header or its length.
  struct Case {
    const char* name;
    std::string ini;
    std::string bytes;
  } cases[] = {
      {"no sections", "", good},
      {"a missing file key", IniWriter().Section("BLX0").Key("total_blx_scale", "2 1").Key("0", "t.blx").Text(), good},
      {"a missing file", OneScaleIni("u.blx").Text(), good},
      {"too many files", IniWriter().Section("BLX0").Key("total_blx_scale", "65 1").Key("0", "t.blx").Text(), good},
      {"too many parameter lines", IniWriter().Section("BLX0").Key("total_blx_scale", "1 65").Key("0", "t.blx").Text(), good},
      {"a name too long for a subfile", OneScaleIni("abcdefghijklmn").Text(), good},
      {"version 3", OneScaleIni().Text(), file([](ElevationFileSpec& s) { s.version = 3; })},
      {"tiles of 64", OneScaleIni().Text(), file([](ElevationFileSpec& s) { s.tileWidth = s.tileHeight = 64; })},
      {"tiles not square", OneScaleIni().Text(), file([](ElevationFileSpec& s) { s.tileHeight = 64; })},
      {"multiplier 0", OneScaleIni().Text(), file([](ElevationFileSpec& s) { s.multiplier = 0; })},
      {"spacing 0", OneScaleIni().Text(), file([](ElevationFileSpec& s) { s.spacingLongitude = 0; })},
      {"negative spacing", OneScaleIni().Text(), file([](ElevationFileSpec& s) { s.spacingLatitude = -kSpacing; })},
      {"index outside the file", OneScaleIni().Text(), file([](ElevationFileSpec& s) { s.indexOffset = 60000; })},
      {"header cut short", OneScaleIni().Text(), good.substr(0, 80)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Mount(c.ini, {{"t.blx", c.bytes}}));
    TopoScaleSet set;
    EXPECT_FALSE(Load(set));
    // A refused load must not leave part of its scales behind.
    EXPECT_EQ(set.Count, 0);
    MapTransform transform;
    // The layer can still be constructed, but it has no data, and asking for a profile returns a
    // failure code instead of heights.
    TopoLayer layer(&transform, nullptr);
    EXPECT_FALSE(layer.HasData());
    const double point[2] = {10.0, 46.0};
    int16_t out = 0;
    EXPECT_EQ(layer.ElevationsAlongLine(point, 1, &out, 0), kProfileFailed);
  }
  // Mixed tile widths between the files of a scale: the second has 64.
  IniWriter two;
  // Both files are sound by themselves as far as the text goes; what differs is the tile width,
  // which all files of a scale must share.
  two.Section("BLX0").Key("total_blx_scale", "2 1").Key("0", "t.blx").Key("1", "v.blx");
  ASSERT_TRUE(Mount(two.Text(), {{"t.blx", good}, {"v.blx", file([](ElevationFileSpec& s) { s.tileWidth = 64; })}}));
  TopoScaleSet set;
  EXPECT_FALSE(Load(set));
  // Closed even after the failed load, so that the next one starts from an empty set.
  set.Close();
  // The same text with two good files loads, which shows that the width alone caused the refusal
  // above.
  ASSERT_TRUE(Mount(two.Text(), {{"t.blx", good}, {"v.blx", good}}));
  EXPECT_TRUE(Load(set));
}

}  // namespace
}  // namespace ostrel
