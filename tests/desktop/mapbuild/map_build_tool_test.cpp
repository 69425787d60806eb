// map_build, the tool, run as a user runs it on the test town
// (osm_town_fixture) and an elevation model written here as an ASCII grid:
// it prints its progress and a summary and installs the set as the root's
// maps; the PBF that osmium (the command-line tool) makes of the same XML
// gives the same set byte for byte, replacing the demonstration set that
// make_demo_root put there; the base map takes the name the root's
// settings give it; a map of the user's in the way stops it with nothing
// written; and every kind of bad input exits with its own code and a
// message naming the problem, leaving a root that held a built set as it
// was, byte for byte.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/osm/osm_read_error.h"
#include "frame/settings/settings_fields.h"
#include "tests/build_paths.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace map_build_tool_test {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::OsmXmlText;
using testing::TestRoot;

const std::string kMapBuild = std::string(OSTREL_BINARY_DIR) + "/map_build";
const std::string kMakeDemoRoot = std::string(OSTREL_BINARY_DIR) + "/make_demo_root";

// The tool's exit codes (docs/map_builder.md, "The builder tool").
constexpr int kExitRootUnwritable = 1;
constexpr int kExitForeignMap = 3;
constexpr int kExitSetNameTooLong = 5;
int ExitCodeOf(OsmReadError error) { return 10 + static_cast<int>(error); }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

fs::path WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Every file under the folder by its path inside it, with its bytes.
using Snapshot = std::map<std::string, std::string>;
Snapshot SnapshotOf(const fs::path& folder) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
  }
  return files;
}

std::vector<std::string> Names(const Snapshot& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

struct ToolRun {
  int code = -1;
  std::string output;  // standard output and error
};

// Runs a program with its standard error joined to its output.
ToolRun RunTool(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ChildProcess child(command);
  ToolRun run;
  for (const std::string& line : child.Lines(300000)) run.output += line + "\n";
  run.code = child.WaitFor(300000);
  return run;
}

// An elevation model of a formula (300 m at 46.5 N, rising 2 m every
// 1/1000 degree north) as an ASCII grid of 1/1000 degree cells from
// 14.47 E, 46.48 N; with its coordinate system (WGS 84 in a .prj beside
// it) unless told otherwise.
fs::path WriteDem(const fs::path& dir, const std::string& name, int columns, bool georeferenced = true) {
  constexpr int kRows = 40;
  std::ostringstream grid;
  grid << "ncols " << columns << "\nnrows " << kRows
       << "\nxllcorner 14.47\nyllcorner 46.48\ncellsize 0.001\nNODATA_value -9999\n";
  for (int row = 0; row < kRows; ++row) {
    const double lat = 46.48 + (kRows - row - 0.5) * 0.001;
    for (int column = 0; column < columns; ++column) grid << (column ? " " : "") << 300 + 2000 * (lat - 46.5);
    grid << "\n";
  }
  if (georeferenced) {
    WriteBytes(dir / (name + ".prj"),
               "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
               "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]");
  }
  return WriteBytes(dir / (name + ".asc"), grid.str());
}

class MapBuildTool : public ::testing::Test {
 protected:
  // The town as XML and as osmium's PBF, its elevation model, and a root
  // with the town's set built from the XML.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "ostrel_map_build_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    xml_ = WriteBytes(dir_ / "riverton.osm", testing::RivertonXml());
    pbf_ = dir_ / "riverton.osm.pbf";
    ChildProcess osmium({OSTREL_OSMIUM, "cat", "--overwrite", "-o", pbf_.string(), xml_.string()}, false);
    ASSERT_EQ(osmium.Wait(), 0) << "osmium cat";
    dem_ = WriteDem(dir_, "riverton", 60);
    built_ = new TestRoot();
    first_ = new ToolRun(RunTool(kMapBuild, {"--osm", xml_.string(), "--dem", dem_.string(), built_->Path().string()}));
  }
  static void TearDownTestSuite() {
    delete first_;
    delete built_;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  static Snapshot BuiltMaps() { return SnapshotOf(built_->Internal()); }

  static inline fs::path dir_, xml_, pbf_, dem_;
  static inline TestRoot* built_ = nullptr;
  static inline ToolRun* first_ = nullptr;
};

TEST_F(MapBuildTool, BuildsTheTownIntoTheRootAndTellsWhatItBuilt) {
  ASSERT_EQ(first_->code, 0) << first_->output;
  const Snapshot maps = BuiltMaps();
  ASSERT_TRUE(maps.count("basemap.vkx")) << first_->output;
  ASSERT_TRUE(maps.count("demomaps.ver"));
  // The note names every map the build wrote: they are the tools' own.
  const std::string& note = maps.at("demomaps.ver");
  EXPECT_EQ(note.rfind("ostrel map build ", 0), 0u) << note;
  uint64_t bytes = 0;
  for (const auto& [name, content] : maps) {
    EXPECT_EQ(name.find(".new"), std::string::npos) << "a temporary file is left: " << name;
    if (name == "demomaps.ver") continue;
    EXPECT_NE(note.find("\n" + name + " " + std::to_string(content.size()) + " "), std::string::npos) << name;
    bytes += content.size();
  }
  EXPECT_EQ(maps.size(), 3u) << "the base map, the detail container and the note";
  // The reading, the elevation model, and the summary, whose counts are
  // those of the files.
  const std::string& out = first_->output;
  EXPECT_NE(out.find("read: 33 streets in 117 segments, 28 addresses, 9 points of interest, 3 places"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("read: 1 elevation tile (1 x 1)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nmap set \"riverton\":\n"), std::string::npos) << out;
  for (const auto& [name, content] : maps) {
    if (name != "demomaps.ver") {
      EXPECT_NE(out.find("written: " + name + ", " + std::to_string(content.size()) + " bytes\n"), std::string::npos)
          << name;
    }
  }
  EXPECT_NE(out.find("  size           " + std::to_string(bytes) + " bytes\n"), std::string::npos) << out;
  // The builder's stages as they are assembled, and the summary's rows:
  // the town's 28 houses and 9 named POIs, its 5 names put into the code
  // page.
  for (const char* line : {"assembling the map set \"riverton\"\n", "  streets: ", "  addresses: 28\n",
                           "  points of interest: 9\n", "  elevation: 1\n", "  maps           ", "  layers         ",
                           "  objects        ", "  names          ", "  addresses      28\n", "  POIs           9\n",
                           "  changed names  5\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line;
  }
}

// The set from the PBF is the set from the XML, byte for byte (its note
// too); it replaces the demonstration set, whose files the note knows as
// the tools' own.
TEST_F(MapBuildTool, ThePbfOfTheTownReplacesTheDemonstrationSetWithTheSameSet) {
  ASSERT_EQ(first_->code, 0) << first_->output;
  TestRoot root;
  ASSERT_EQ(RunTool(kMakeDemoRoot, {root.Path().string()}).code, 0);
  const Snapshot demo = SnapshotOf(root.Internal());
  ASSERT_TRUE(demo.count("basemap.vkx") && demo.count("detail00.imi"));
  ASSERT_EQ(demo.at("demomaps.ver").rfind("ostrel demonstration maps ", 0), 0u);

  const ToolRun run = RunTool(kMapBuild, {"--osm", pbf_.string(), "--dem", dem_.string(), root.Path().string()});
  ASSERT_EQ(run.code, 0) << run.output;
  const Snapshot built = SnapshotOf(root.Internal());
  EXPECT_EQ(Names(built), Names(BuiltMaps()));
  for (const auto& [name, bytes] : BuiltMaps()) {
    EXPECT_TRUE(built.count(name) && built.at(name) == bytes) << name << " differs from the XML's";
  }
  EXPECT_NE(built.at("basemap.vkx"), demo.at("basemap.vkx"));

  // The demonstration set's tool, run again on the root (as every plain
  // scripts/run does), leaves the user's built set as it is.
  const ToolRun demoAgain = RunTool(kMakeDemoRoot, {root.Path().string()});
  EXPECT_EQ(demoAgain.code, 0) << demoAgain.output;
  EXPECT_NE(demoAgain.output.find("another kind"), std::string::npos) << demoAgain.output;
  EXPECT_EQ(SnapshotOf(root.Internal()), built);
}

// The base map takes the name the root's settings give it; the files of
// the set the name no longer has are removed, and nothing else of the
// root (its settings, its jobs) changes. The set's name given in UTF-8
// names the maps in their code page.
TEST_F(MapBuildTool, TheBaseMapTakesTheNameTheSettingsGiveIt) {
  TestRoot root;
  ASSERT_EQ(RunTool(kMakeDemoRoot, {"--job", "ROADS", root.Path().string()}).code, 0);
  const fs::path memoryDat = root.Internal() / "MEMORY.DAT";
  char name[14] = "town.vkx";
  ASSERT_TRUE(testing::PatchMemoryDatSettings(memoryDat, setting::BaseMapFile.offset, name, sizeof name));
  const Snapshot before = SnapshotOf(root.Internal());

  const ToolRun run = RunTool(kMapBuild, {"--osm", xml_.string(), "--dem", dem_.string(), "--name",
                                          "Z\xC3\xBCrich S\xC3\xBC" "d", root.Path().string()});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("\nmap set \"Z\xC3\xBCrich S\xC3\xBC" "d\":\n"), std::string::npos) << run.output;
  const Snapshot after = SnapshotOf(root.Internal());
  EXPECT_FALSE(after.count("basemap.vkx")) << "the demonstration base map is gone";
  ASSERT_TRUE(after.count("town.vkx"));
  EXPECT_NE(after.at("demomaps.ver").find("\ntown.vkx " + std::to_string(after.at("town.vkx").size()) + " "),
            std::string::npos);
  EXPECT_EQ(after.at("MEMORY.DAT"), before.at("MEMORY.DAT"));
  EXPECT_EQ(after.at("ROADS.QVJ"), before.at("ROADS.QVJ"));
  // The maps' names in Windows-1252.
  ASSERT_TRUE(after.count("detail00.imi"));
  for (const char* file : {"town.vkx", "detail00.imi"}) {
    EXPECT_NE(after.at(file).find("MAP_NAME=Z\xFCrich S\xFC" "d\r\n"), std::string::npos) << file;
  }
}

// A map the tools did not write under a name of the set: the build stops,
// says which, and writes nothing.
TEST_F(MapBuildTool, AMapOfTheUsersInTheWayStopsTheBuildWithNothingWritten) {
  TestRoot root;
  root.WriteFile("DaVadero/basemap.vkx", "the user's own base map");
  const Snapshot before = SnapshotOf(root.Path());
  const ToolRun run = RunTool(kMapBuild, {"--osm", xml_.string(), root.Path().string()});
  EXPECT_EQ(run.code, kExitForeignMap) << run.output;
  EXPECT_NE(run.output.find("foreign map"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find((root.Internal() / "basemap.vkx").string()), std::string::npos) << run.output;
  // The root got its registry, as make_demo_root makes it; no map.
  Snapshot after = SnapshotOf(root.Path());
  after.erase("registry.txt");
  EXPECT_EQ(after, before);
}

// A root that cannot be made (a file stands in its place, or in the place
// of its internal folder): the build stops with its code before the
// extract is read (a damaged one is not even looked at), and the file is
// left as it was.
TEST_F(MapBuildTool, ARootThatCannotBeMadeStopsTheBuildBeforeTheRead) {
  const fs::path notAFolder = WriteBytes(dir_ / "not_a_folder", "a file");
  TestRoot blocked;
  fs::remove_all(blocked.Internal());
  WriteBytes(blocked.Internal(), "a file");
  const fs::path damaged = WriteBytes(dir_ / "cut_short.osm.pbf", ReadBytes(pbf_).substr(0, 300));
  for (const fs::path& extract : {xml_, damaged}) {
    for (const fs::path& root : {notAFolder, blocked.Path()}) {
      SCOPED_TRACE(extract.string() + " into " + root.string());
      const ToolRun run = RunTool(kMapBuild, {"--osm", extract.string(), root.string()});
      EXPECT_EQ(run.code, kExitRootUnwritable) << run.output;
      EXPECT_NE(run.output.find("cannot make " + (root / "DaVadero").string()), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("reading "), std::string::npos) << run.output;
    }
  }
  EXPECT_EQ(ReadBytes(notAFolder), "a file");
  EXPECT_EQ(ReadBytes(blocked.Internal()), "a file");
}

// Every kind of bad input, each with its own exit code and a message that
// names the problem and the file; the root that held the town's set keeps
// it byte for byte, with no temporary file.
TEST_F(MapBuildTool, BadInputStopsTheBuildWithItsOwnCodeAndTheMapsStay) {
  ASSERT_EQ(first_->code, 0) << first_->output;
  const std::string pbf = ReadBytes(pbf_);
  ASSERT_GT(pbf.size(), 600u);
  std::string damaged = pbf;
  for (size_t k = 200; k < damaged.size(); k += 97) damaged[k] = static_cast<char>(damaged[k] ^ 0x5A);

  // 100,000 nodes of a way that goes back and forth between two places.
  OsmXmlText longWay;
  longWay.Way({longWay.Node(0, 10), longWay.Node(10, 10)}, {{"highway", "residential"}, {"name", "Short St"}});
  const int64_t east = longWay.Node(0, 0), west = longWay.Node(10, 0);
  std::vector<int64_t> nodes;
  for (int k = 0; k < 100000; ++k) nodes.push_back(k % 2 ? west : east);
  longWay.Way(nodes, {{"highway", "residential"}, {"name", "Endless St"}});

  // The town's streets in a box of the whole earth (a header's bounds):
  // too many elevation tiles to sample.
  std::string planet = testing::RivertonXml();
  const size_t bounds = planet.find("<bounds ");
  ASSERT_NE(bounds, std::string::npos);
  planet.replace(bounds, planet.find("/>", bounds) + 2 - bounds,
                 "<bounds minlat=\"-90\" minlon=\"-180\" maxlat=\"90\" maxlon=\"180\"/>");

  const fs::path farDem = WriteDem(dir_, "west_half", 30);
  // An ASCII grid over the town whose header promises more rows than it
  // holds (GDAL's reader of such a grid rereads every row before the one
  // asked for, and without end past a row it cannot read).
  const fs::path cutDem = WriteDem(dir_, "rows_missing", 60);
  {
    std::string grid = ReadBytes(cutDem);
    grid.replace(grid.find("nrows 40"), 8, "nrows 400");
    WriteBytes(cutDem, grid.substr(0, grid.size() / 2));
  }
  const fs::path plainDem = WriteDem(dir_, "no_place", 60, false);

  struct Case {
    const char* what;
    std::string file;   // the extract's name in the scratch folder
    std::string bytes;  // its bytes (none: the town's XML)
    std::vector<std::string> options;  // --dem FILE, --name NAME: the message names it
    OsmReadError error;   // kNone: the set's name is refused
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"truncated PBF", "half.osm.pbf", pbf.substr(0, pbf.size() / 2), {}, OsmReadError::kDamagedPbf, "PBF"},
      {"damaged PBF", "flipped.osm.pbf", damaged, {}, OsmReadError::kDamagedPbf, "PBF"},
      {"XML that is not OSM", "page.osm", "<?xml version='1.0'?>\n<html><body>hello</body></html>\n", {},
       OsmReadError::kNotOsmXml, "not an OSM XML file"},
      {"DEM not covering the extract", "", "", {"--dem", farDem.string()}, OsmReadError::kDemNotCovering, "does not cover"},
      {"DEM without georeference", "", "", {"--dem", plainDem.string()}, OsmReadError::kDemNoGeoreference, "no georeference"},
      {"an ASCII grid of fewer rows than it says", "", "", {"--dem", cutDem.string()}, OsmReadError::kDemCannotOpen,
       "is damaged"},
      {"an extract's box of the whole earth", "planet.osm", planet, {"--dem", dem_.string()},
       OsmReadError::kDemNotCovering, "elevation tiles (2391 x 1196); at most 4096"},
      {"no streets", "nostreets.osm", testing::NoStreetsXml(), {}, OsmReadError::kNoStreets, "no streets"},
      {"empty file", "empty.osm", "", {}, OsmReadError::kEmptyFile, "empty"},
      {"name too long, refused", "longname.osm", testing::LongStreetNameXml(), {"--strict"},
       OsmReadError::kNameTooLong, "way 1"},
      {"way of 100,000 nodes", "longway.osm", longWay.Text(), {}, OsmReadError::kWayTooLong,
       "way 2 has 100000 nodes"},
      {"multipolygon not closed", "open.osm", testing::OpenMultipolygonXml(), {}, OsmReadError::kMultipolygonNotClosed,
       "relation 1"},
      {"set name longer than a map's name", "", "", {"--name", "Riverton And Its Surroundings"}, OsmReadError::kNone,
       "has 29 characters; a map's name takes 1 to 18"},
  };
  const Snapshot before = SnapshotOf(built_->Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path extract = c.file.empty() ? xml_ : WriteBytes(dir_ / c.file, c.bytes);
    std::vector<std::string> arguments{"--osm", extract.string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(built_->Path().string());
    const ToolRun run = RunTool(kMapBuild, arguments);
    const bool setName = c.error == OsmReadError::kNone;
    EXPECT_EQ(run.code, setName ? kExitSetNameTooLong : ExitCodeOf(c.error)) << run.output;
    const std::string problem = setName ? "set name" : OsmReadErrorName(c.error);
    EXPECT_NE(run.output.find("map_build: " + problem + ": "), std::string::npos) << run.output;
    const fs::path named = c.options.size() < 2 ? extract : fs::path(c.options.back());
    EXPECT_NE(run.output.find(named.filename().string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("writing"), std::string::npos) << run.output;
    const Snapshot after = SnapshotOf(built_->Path());
    EXPECT_EQ(Names(after), Names(before));
    EXPECT_TRUE(after == before) << "the built set changed";
  }
}

// A real extract as it comes: its names longer than the tables take are
// shortened at a word and listed, in UTF-8 whatever the map's code page,
// and the set is built; --strict refuses them (its message in UTF-8 too).
std::string LongNamesXml() {
  OsmXmlText osm;
  osm.Way({osm.Node(0, 0), osm.Node(100, 0)},
          {{"highway", "residential"}, {"name", "The Very Long Name Of A Street Nobody Can Store St"}});
  osm.Node(50, 20, {{"building", "yes"}, {"tourism", "museum"},
                    {"name", "Nebengeb\xC3\xA4ude der St\xC3\xA4" "dtischen Musikschule und Bibliothek"}});
  return osm.Text();
}

TEST_F(MapBuildTool, AnExtractWithNamesTooLongIsBuiltWithThemShortenedAtAWordAndListed) {
  const fs::path extract = WriteBytes(dir_ / "longnames.osm", LongNamesXml());
  TestRoot root;
  const ToolRun run = RunTool(kMapBuild, {"--osm", extract.string(), root.Path().string()});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("shortened: way 1: the street name \"The Very Long Name Of A Street Nobody Can Store "
                            "St\" takes 50 characters; the name tables take 41; shortened to \"The Very Long Name "
                            "Of A Street Nobody St\"\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("shortened: node 3: the name \"Nebengeb\xC3\xA4ude der St\xC3\xA4" "dtischen Musikschule "
                            "und Bibliothek\" takes 55 characters; the name tables take 41; shortened to "
                            "\"Nebengeb\xC3\xA4ude der St\xC3\xA4" "dtischen Musikschule\"\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("shortened: 2 names to the 41 characters the name tables take (--strict refuses them)\n"),
            std::string::npos)
      << run.output;
  const Snapshot built = SnapshotOf(root.Internal());
  EXPECT_TRUE(built.count("basemap.vkx") && built.count("detail00.imi")) << run.output;

  TestRoot strictRoot;
  const ToolRun strict = RunTool(kMapBuild, {"--osm", extract.string(), "--strict", strictRoot.Path().string()});
  EXPECT_EQ(strict.code, ExitCodeOf(OsmReadError::kNameTooLong)) << strict.output;
  EXPECT_NE(strict.output.find("map_build: name too long: "), std::string::npos) << strict.output;
  EXPECT_FALSE(fs::exists(strictRoot.Internal() / "basemap.vkx"));
}

// With --skip-damaged the damaged objects are listed and left out, and the
// rest of the extract is built; a name too long that --strict makes
// damage is listed as skipped, its message in UTF-8.
TEST_F(MapBuildTool, SkippingDamagedObjectsListsThemAndBuildsTheRest) {
  const fs::path open = WriteBytes(dir_ / "skipped.osm", testing::OpenMultipolygonXml());
  TestRoot root;
  const ToolRun run = RunTool(kMapBuild, {"--osm", open.string(), "--skip-damaged", root.Path().string()});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("skipped: multipolygon not closed: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("skipped: 1 damaged object\n"), std::string::npos) << run.output;
  const Snapshot built = SnapshotOf(root.Internal());
  EXPECT_TRUE(built.count("basemap.vkx") && built.count("detail00.imi")) << run.output;

  const fs::path longNames = WriteBytes(dir_ / "longnames_skipped.osm", LongNamesXml());
  TestRoot strictRoot;
  const ToolRun strict =
      RunTool(kMapBuild, {"--osm", longNames.string(), "--strict", "--skip-damaged", strictRoot.Path().string()});
  ASSERT_EQ(strict.code, 0) << strict.output;
  EXPECT_NE(strict.output.find("skipped: name too long: node 3: the name \"Nebengeb\xC3\xA4ude"), std::string::npos)
      << strict.output;
  EXPECT_NE(strict.output.find("skipped: 2 damaged objects\n"), std::string::npos) << strict.output;
  EXPECT_EQ(strict.output.find("shortened:"), std::string::npos) << strict.output;
}

// ---- The tool as a user meets it -------------------------------------------

// An extract of one short street: the least the tool builds a set of.
std::string OneStreetXml() {
  OsmXmlText osm;
  osm.Way({osm.Node(0, 0), osm.Node(100, 0)}, {{"highway", "residential"}, {"name", "Short St"}});
  return osm.Text();
}

// A download's file name gives the set a name the maps take, told in the
// output and written as the maps' name in their code page; a name given
// with --name that the maps cannot take is still refused (the table of bad
// input above).
TEST_F(MapBuildTool, AnyDownloadsFileNameGivesTheSetANameAndSaysIt) {
  struct Case {
    const char* file;
    const char* name;     // as told (UTF-8)
    const char* mapName;  // in the maps (Windows-1252)
  };
  const Case cases[] = {
      {"liechtenstein-2013-08-03.osm.pbf", "liechtenstein", "liechtenstein"},  // a dated download
      {"liechtenstein-latest.osm.pbf", "liechtenstein", "liechtenstein"},
      {"planet-130803.osm.pbf", "planet", "planet"},
      {"berlin_20240101.osm", "berlin", "berlin"},
      {"baden.wuerttemberg.osm", "baden.wuerttemberg", "baden.wuerttemberg"},  // dots; 18 characters
      {"my home town.osm", "my home town", "my home town"},                    // blanks
      {"Wien (Vienna) [2024].OSM.PBF", "Wien Vienna 2024", "Wien Vienna 2024"},  // brackets, upper case
      {"Z\xC3\xBCrich S\xC3\xBC" "d-latest.osm.pbf", "Z\xC3\xBCrich S\xC3\xBC" "d", "Z\xFCrich S\xFC" "d"},  // accents
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.osm", "Moskva", "Moskva"},  // Cyrillic
      {"nordrhein-westfalen-latest.osm.pbf", "nordrhein", "nordrhein"},         // 19: cut at a word
      {"a-region-with-a-very-long-name.osm", "a-region-with-a", "a-region-with-a"},
      {"Llanfairpwllgwyngyllgogerychwyrndrobwll.osm", "Llanfairpwllgwyngy", "Llanfairpwllgwyngy"},  // one word
      {"2013-08-03.osm", "2013-08-03", "2013-08-03"},  // a date alone stays
      // Digits that are no date (no month 99, no day 00) are the name's.
      {"area-999999.osm", "area-999999", "area-999999"},
      {"area-20131303.osm.pbf", "area-20131303", "area-20131303"},
      {"area_2013-08-00.osm", "area_2013-08-00", "area_2013-08-00"},
      {"--!!--.osm.pbf", "OpenStreetMap", "OpenStreetMap"},  // only punctuation
  };
  const std::string xml = OneStreetXml();
  const fs::path folder = dir_ / "downloads";
  fs::create_directories(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path extract = WriteBytes(folder / c.file, xml);
    TestRoot root;
    const ToolRun run = RunTool(kMapBuild, {"--osm", extract.string(), root.Path().string()});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("set name: \"" + std::string(c.name) + "\" (from the file name " + c.file +
                              "; --name gives another)\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nmap set \"" + std::string(c.name) + "\":\n"), std::string::npos) << run.output;
    const std::string base = ReadBytes(root.Internal() / "basemap.vkx");
    EXPECT_NE(base.find("MAP_NAME=" + std::string(c.mapName) + "\r\n"), std::string::npos);
  }
  // A name given is taken as it is, and nothing is made up.
  TestRoot root;
  const fs::path dated = folder / "liechtenstein-2013-08-03.osm.pbf";
  const ToolRun named = RunTool(kMapBuild, {"--osm", dated.string(), "--name", "Vaduz", root.Path().string()});
  ASSERT_EQ(named.code, 0) << named.output;
  EXPECT_EQ(named.output.find("set name:"), std::string::npos) << named.output;
  EXPECT_NE(ReadBytes(root.Internal() / "basemap.vkx").find("MAP_NAME=Vaduz\r\n"), std::string::npos);
}

// --help tells what the tool reads and writes, on standard output, and
// exits 0; a wrong command line still exits 2 with the usage line.
TEST_F(MapBuildTool, HelpTellsWhatTheToolReadsAndWrites) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    // Its output has blank lines, which end a tool's output as RunTool
    // reads it: the output goes through a file.
    const fs::path out = dir_ / "help.txt";
    ToolRun help = RunTool("/bin/sh", {"-c", "exec \"$0\" \"$1\" > \"$2\"", kMapBuild, option, out.string()});
    help.output = ReadBytes(out);
    EXPECT_EQ(help.code, 0) << help.output;
    for (const char* part : {"usage: map_build --osm FILE", "Reads:", "Writes", "--dem FILE", "--name NAME",
                             "--skip-damaged", "demomaps.ver", "basemap.vkx", "detail00.imi", "Exit status"}) {
      EXPECT_NE(help.output.find(part), std::string::npos) << part << "\n" << help.output;
    }
  }
  const ToolRun wrong = RunTool(kMapBuild, {"--osm"});
  EXPECT_EQ(wrong.code, 2) << wrong.output;
  EXPECT_NE(wrong.output.find("usage: map_build"), std::string::npos) << wrong.output;
}

// A folder given where a file is read is called a folder, with the code of
// an input that cannot be read; the root is not touched.
TEST_F(MapBuildTool, AFolderGivenAsAnInputFileIsCalledAFolder) {
  const fs::path folder = dir_ / "a_folder.osm.pbf";
  fs::create_directories(folder);
  TestRoot root;
  const ToolRun osm = RunTool(kMapBuild, {"--osm", folder.string(), root.Path().string()});
  EXPECT_EQ(osm.code, ExitCodeOf(OsmReadError::kCannotOpen)) << osm.output;
  EXPECT_NE(osm.output.find(folder.string() + " is a folder"), std::string::npos) << osm.output;
  const ToolRun dem = RunTool(kMapBuild, {"--osm", xml_.string(), "--dem", folder.string(), root.Path().string()});
  EXPECT_EQ(dem.code, ExitCodeOf(OsmReadError::kDemCannotOpen)) << dem.output;
  EXPECT_NE(dem.output.find(folder.string() + " is a folder"), std::string::npos) << dem.output;
  EXPECT_FALSE(fs::exists(root.Internal() / "demomaps.ver"));
}

// A write that fails (a medium that takes no file past 4 KB) is told with
// the name of the map that could not be written, not the hidden
// temporary name it was being written under, and leaves no file behind.
TEST_F(MapBuildTool, AFailedWriteNamesTheMapNotItsTemporaryFile) {
  TestRoot root;
  const fs::path internal = root.Internal();
  const ToolRun run = RunTool("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" --osm \"$1\" \"$2\"",
                                          kMapBuild, xml_.string(), root.Path().string()});
  EXPECT_EQ(run.code, kExitRootUnwritable) << run.output;
  EXPECT_NE(run.output.find("map_build: cannot write " + (internal / "basemap.vkx").string() + ": "),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find(".new"), std::string::npos) << run.output;
  for (const auto& entry : fs::directory_iterator(internal)) {
    EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
  }
  EXPECT_FALSE(fs::exists(internal / "basemap.vkx"));
}

// The build's temporary folder in the output root is gone after a run
// that builds and after one that stops at each pass: the read, the build's
// own write (a file size limit) and the install (a map of the user's in
// the way).
TEST_F(MapBuildTool, NoTemporaryFolderOfTheBuildIsLeftInTheRootWhateverTheWayOut) {
  const auto leftOver = [](const fs::path& root) {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root)) {
      if (entry.path().filename().string().rfind("map_build.", 0) == 0) left.push_back(entry.path().filename());
    }
    return left;
  };
  ASSERT_EQ(first_->code, 0) << first_->output;
  EXPECT_TRUE(leftOver(built_->Path()).empty());

  TestRoot damagedRoot;
  const fs::path damaged = WriteBytes(dir_ / "cut.osm.pbf", ReadBytes(pbf_).substr(0, 300));
  const ToolRun read = RunTool(kMapBuild, {"--osm", damaged.string(), damagedRoot.Path().string()});
  EXPECT_NE(read.code, 0) << read.output;
  EXPECT_TRUE(leftOver(damagedRoot.Path()).empty());

  TestRoot limitedRoot;
  const ToolRun limited = RunTool("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" --osm \"$1\" \"$2\"",
                                              kMapBuild, xml_.string(), limitedRoot.Path().string()});
  EXPECT_EQ(limited.code, kExitRootUnwritable) << limited.output;
  EXPECT_TRUE(leftOver(limitedRoot.Path()).empty());

  TestRoot usersRoot;
  usersRoot.WriteFile("DaVadero/basemap.vkx", "the user's own base map");
  const ToolRun install = RunTool(kMapBuild, {"--osm", xml_.string(), usersRoot.Path().string()});
  EXPECT_EQ(install.code, kExitForeignMap) << install.output;
  EXPECT_TRUE(leftOver(usersRoot.Path()).empty());
}

// The temporary files a run cut off leaves (its set's, its note's) are
// removed by the next run; a file of the same look that the builder's
// naming did not make stays.
TEST_F(MapBuildTool, TheTemporaryFilesOfARunCutOffAreRemovedByTheNext) {
  TestRoot root;
  const std::vector<std::string> ours = {"basemap.vkx.new", "detail00.imi.new", "demomaps.ver.new"};
  const std::vector<std::string> users = {"mymap.imi.new", "basemap.vkx.part", "notes.new"};
  for (const std::string& name : ours) root.WriteFile("DaVadero/" + name, "half a file");
  for (const std::string& name : users) root.WriteFile("DaVadero/" + name, "the user's");
  const ToolRun run = RunTool(kMapBuild, {"--osm", xml_.string(), root.Path().string()});
  ASSERT_EQ(run.code, 0) << run.output;
  const Snapshot after = SnapshotOf(root.Internal());
  for (const std::string& name : ours) EXPECT_FALSE(after.count(name)) << name << " is left";
  for (const std::string& name : users) EXPECT_EQ(after.count(name) ? after.at(name) : "", "the user's") << name;
}

// The note is outside input: whatever names it holds ("../x", an absolute
// path, a name of the set that is a link out of the folder), the build
// never touches a file outside the maps' folder, and a link stays the
// user's.
TEST_F(MapBuildTool, ANoteNamingFilesOutsideTheFolderNeverMakesTheBuildTouchThem) {
  const fs::path place = dir_ / "note_outside";
  fs::remove_all(place);
  fs::create_directories(place / "root" / "DaVadero");
  const fs::path internal = place / "root" / "DaVadero";
  auto crcOf = [](const std::string& bytes) {
    return crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
  };
  auto line = [&](const std::string& name, const std::string& bytes) {
    char text[400];
    std::snprintf(text, sizeof text, "%s %zu %08lx\n", name.c_str(), bytes.size(), crcOf(bytes));
    return std::string(text);
  };
  // Files beside the root, one in the root beside its maps' folder, and
  // the temporary names a note's names would give them.
  const std::map<fs::path, std::string> outside = {
      {place / "beside.txt", "beside the root"},
      {place / "beside.txt.new", "the user's too"},
      {place / "absolute.txt", "named by its absolute path"},
      {place / "absolute.txt.new", "also the user's"},
      {place / "root" / "in_root.txt", "in the root"},
      {place / "root" / "in_root.txt.new", "in the root too"},
      {place / "target.imi", "what a link names"},
  };
  for (const auto& [path, bytes] : outside) WriteBytes(path, bytes);
  fs::create_symlink(place / "target.imi", internal / "detail00.imi");
  WriteBytes(internal / "demomaps.ver", "ostrel map build 1\n" + line("../../beside.txt", "beside the root") +
                                            line((place / "absolute.txt").string(), "named by its absolute path") +
                                            line("../in_root.txt", "in the root") +
                                            line("detail00.imi", "what a link names"));

  const ToolRun run = RunTool(kMapBuild, {"--osm", xml_.string(), (place / "root").string()});
  for (const auto& [path, bytes] : outside) {
    EXPECT_TRUE(fs::exists(path) && ReadBytes(path) == bytes) << path << " was touched\n" << run.output;
  }
  // The link under a name of the set is the user's: the build stops with
  // nothing written, and the link still names its file.
  EXPECT_EQ(run.code, kExitForeignMap) << run.output;
  EXPECT_NE(run.output.find((internal / "detail00.imi").string()), std::string::npos) << run.output;
  ASSERT_TRUE(fs::is_symlink(internal / "detail00.imi"));
  EXPECT_EQ(fs::read_symlink(internal / "detail00.imi"), place / "target.imi");
  EXPECT_FALSE(fs::exists(internal / "basemap.vkx"));

  // Without the link the set is installed, and still nothing outside the
  // folder is touched.
  fs::remove(internal / "detail00.imi");
  const ToolRun again = RunTool(kMapBuild, {"--osm", xml_.string(), (place / "root").string()});
  EXPECT_EQ(again.code, 0) << again.output;
  for (const auto& [path, bytes] : outside) {
    EXPECT_TRUE(fs::exists(path) && ReadBytes(path) == bytes) << path << " was touched\n" << again.output;
  }
  EXPECT_TRUE(fs::exists(internal / "basemap.vkx"));
}

// ---- An area out of a region ----------------------------------------------

constexpr int kExitUsage = 2;
constexpr int kExitBadArea = 6;

std::string LonLatText(double x, double y) {
  const auto at = testing::TownToLonLat(x, y);
  char text[64];
  std::snprintf(text, sizeof text, "%.7f,%.7f", at.lon, at.lat);
  return text;
}

// An outline over the town's west and centre with a hole, in metres: as a
// .poly file and as GeoJSON.
const std::vector<std::pair<double, double>> kOutline = {{-837, -463}, {263, -611}, {417, 283}, {-91, 733}, {-689, 517}};
const std::vector<std::pair<double, double>> kHole = {{-331, -177}, {-87, -181}, {-93, 89}, {-327, 93}};

std::string PolyText() {
  std::string text = "riverton west\n";
  for (const auto* ring : {&kOutline, &kHole}) {
    text += ring == &kOutline ? "1\n" : "!2\n";
    for (const auto& [x, y] : *ring) {
      std::string corner = LonLatText(x, y);
      corner[corner.find(',')] = ' ';
      text += "  " + corner + "\n";
    }
    text += "END\n";
  }
  return text + "END\n";
}

std::string GeoJsonText() {
  std::string text = R"({"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":[)";
  for (const auto* ring : {&kOutline, &kHole}) {
    text += ring == &kOutline ? "[" : ",[";
    for (size_t k = 0; k <= ring->size(); ++k) {
      const auto& [x, y] = (*ring)[k % ring->size()];
      text += (k ? ",[" : "[") + LonLatText(x, y) + "]";
    }
    text += "]";
  }
  return text + "]}}";
}

// The set built with the area's option and the one built from osmium
// extract's cut of the same area (ways and multipolygons kept whole, the
// area's box as its bounds) are the same byte for byte.
TEST_F(MapBuildTool, TheBoxAndThePolygonBuildTheSetOfOsmiumExtractsCut) {
  const fs::path poly = WriteBytes(dir_ / "west.poly", PolyText());
  const fs::path json = WriteBytes(dir_ / "west.geojson", GeoJsonText());
  // (The box leaves the interpolation way on E Mill Rd whole: osmium keeps
  // the numbered nodes outside an area of the ways it keeps, the reader
  // does not.)
  const std::string box = LonLatText(-537, -351) + "," + LonLatText(263, 611);
  const std::vector<std::vector<std::string>> cases = {
      {"--bbox", box, "-b", box}, {"--polygon", poly.string(), "-p", poly.string()}, {"--polygon", json.string()}};
  Snapshot polygonSet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0] + " " + c[1]);
    TestRoot cut;
    const ToolRun run = RunTool(kMapBuild, {"--osm", xml_.string(), c[0], c[1], "--name", "riverton",
                                            cut.Path().string()});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find(" within "), std::string::npos) << run.output;
    const Snapshot ours = SnapshotOf(cut.Internal());
    if (c.size() == 2) {
      EXPECT_TRUE(ours == polygonSet) << "the GeoJSON polygon builds another set than the .poly";
      continue;
    }
    if (c[0] == "--polygon") polygonSet = ours;
    const fs::path extract = dir_ / "osmium_cut.osm.pbf";
    ChildProcess osmium({OSTREL_OSMIUM, "extract", c[2], c[3], "-s", "smart", "--set-bounds", "--overwrite", "-o",
                         extract.string(), xml_.string()},
                        false);
    ASSERT_EQ(osmium.Wait(), 0);
    TestRoot theirs;
    const ToolRun built = RunTool(kMapBuild, {"--osm", extract.string(), "--name", "riverton", theirs.Path().string()});
    ASSERT_EQ(built.code, 0) << built.output;
    EXPECT_EQ(Names(ours), Names(SnapshotOf(theirs.Internal())));
    EXPECT_TRUE(ours == SnapshotOf(theirs.Internal())) << "the cut differs from osmium extract's";
    EXPECT_LT(ours.at("detail00.imi").size(), BuiltMaps().at("detail00.imi").size());
  }
}

// A damaged --bbox or polygon file stops the tool before anything is read
// or written, with a message naming the option or the file.
TEST_F(MapBuildTool, ADamagedAreaStopsTheBuildNamingTheOptionOrTheFile) {
  ASSERT_EQ(first_->code, 0) << first_->output;
  const fs::path poly = WriteBytes(dir_ / "west.poly", PolyText());
  struct Case {
    std::vector<std::string> options;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--bbox", "14.4,46.4,14.6"}, kExitBadArea, "area: --bbox \"14.4,46.4,14.6\": give the box as four numbers"},
      {{"--bbox", "14.6,46.4,14.4,46.6"}, kExitBadArea, "west must lie below east"},
      {{"--bbox", "14.4,46.4,14.6,96"}, kExitBadArea, "within -90..90"},
      {{"--polygon", (dir_ / "none.poly").string()}, kExitBadArea, "none.poly: cannot open the polygon file"},
      {{"--polygon", WriteBytes(dir_ / "empty.poly", "").string()}, kExitBadArea, "empty.poly: the polygon file is empty"},
      {{"--polygon", WriteBytes(dir_ / "open.poly", "x\n1\n 14.4 46.4\n 14.6 46.4\n 14.6 46.6\nEND\n").string()},
       kExitBadArea, "open.poly: the file ends without its closing END"},
      {{"--polygon", WriteBytes(dir_ / "bad.poly", "x\n1\n 14.4 46.4\n 14.6,46.4\nEND\nEND\n").string()},
       kExitBadArea, "bad.poly: line 4: \"14.6,46.4\" is not a longitude and a latitude"},
      {{"--polygon", WriteBytes(dir_ / "point.geojson", R"({"type":"Point","coordinates":[14.5,46.5]})").string()},
       kExitBadArea, "point.geojson: feature 0 is a POINT, not a Polygon or MultiPolygon"},
      {{"--polygon", WriteBytes(dir_ / "broken.geojson", R"({"type":"Polygon","coordinates":[[)").string()},
       kExitBadArea, "broken.geojson: not a GeoJSON file GDAL reads"},
      {{"--polygon", dir_.string()}, kExitBadArea, "is a folder, not a polygon file"},
      {{"--bbox", "14.4,46.4,14.6,46.6", "--polygon", poly.string()}, kExitUsage, "usage: map_build"},
      {{"--bbox", "14.4,46.4,14.6,46.6", "--bbox", "14.4,46.4,14.6,46.6"}, kExitUsage, "usage: map_build"},
  };
  const Snapshot before = SnapshotOf(built_->Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments = {"--osm", xml_.string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(built_->Path().string());
    const ToolRun run = RunTool(kMapBuild, arguments);
    EXPECT_EQ(run.code, c.code) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("reading"), std::string::npos) << run.output;
    EXPECT_TRUE(SnapshotOf(built_->Path()) == before) << "the built set changed";
  }
}

// A region whose box needs more elevation tiles than are sampled at once is
// refused with the limit, the region's size and a --bbox of it that fits:
// centred on it, within the limit (counted here from the tiles' grid of
// 128/850 degree), and then taken by the tool.
TEST_F(MapBuildTool, ARegionTooLargeIsRefusedWithABoxThatFits) {
  OsmXmlText wide;
  wide.Way({wide.Node(-100, 0), wide.Node(100, 0)}, {{"highway", "residential"}, {"name", "Middle St"}});
  wide.Node(-1500000, -1100000, {{"place", "hamlet"}, {"name", "Southwest"}});
  wide.Node(1500000, 1100000, {{"place", "hamlet"}, {"name", "Northeast"}});
  const fs::path extract = WriteBytes(dir_ / "wide.osm", wide.Text());
  TestRoot root;
  const ToolRun run = RunTool(kMapBuild, {"--osm", extract.string(), "--dem", dem_.string(), root.Path().string()});
  EXPECT_EQ(run.code, ExitCodeOf(OsmReadError::kDemNotCovering)) << run.output;
  EXPECT_NE(run.output.find("(at most 4096 with --dem)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("map_build: the region: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" km, "), std::string::npos) << run.output;
  const std::string marker = "a part that fits: --bbox ";
  const size_t at = run.output.find(marker);
  ASSERT_NE(at, std::string::npos) << run.output;
  double w = 0, s = 0, e = 0, n = 0;
  ASSERT_EQ(std::sscanf(run.output.c_str() + at + marker.size(), "%lf,%lf,%lf,%lf", &w, &s, &e, &n), 4);
  const double tile = 128.0 / 850;
  const double tiles = (std::floor((e + 180) / tile) - std::floor((w + 180) / tile) + 1) *
                       (std::floor((n + 90) / tile) - std::floor((s + 90) / tile) + 1);
  EXPECT_LE(tiles, 4096);
  EXPECT_GT(tiles, 1024);
  const auto middle = testing::TownToLonLat(0, 0);
  EXPECT_NEAR((w + e) / 2, middle.lon, 0.01);
  EXPECT_NEAR((s + n) / 2, middle.lat, 0.01);
  EXPECT_FALSE(fs::exists(root.Internal() / "basemap.vkx"));
  // The box proposed is one the tool takes (without the DEM, which covers
  // the town alone).
  char box[128];
  std::snprintf(box, sizeof box, "%.6f,%.6f,%.6f,%.6f", w, s, e, n);
  const ToolRun again = RunTool(kMapBuild, {"--osm", extract.string(), "--bbox", box, root.Path().string()});
  EXPECT_EQ(again.code, 0) << again.output;
  EXPECT_NE(again.output.find("read: 1 street in 1 segment"), std::string::npos) << again.output;
}

}  // namespace map_build_tool_test
}  // namespace ostrel::desktop
