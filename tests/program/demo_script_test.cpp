// The demonstration as scripts/run shows it: scripts/demo runs
// scripts/demo.script with the receiver emulator on a device root made anew,
// and every shot is judged by the screen the script's comment names (its
// title or the texts it must show, found by their look in the kit's fonts;
// where the map must draw, its colours). Every wait of the script came in
// time, and the README's pictures are shots of this demonstration as it is
// now.
//
// A new shot in the script needs its line in kExpected below.
//
// The demonstration of a user's own map (scripts/demo --osm) runs the same
// way on a small extract written here, in the southern and western
// hemispheres: map_build makes the set, map_demo_script fills
// scripts/demo_osm.script from the extract, and each shot is judged by the
// screen its comment names: the data's credit among the notices, the
// position typed at the extract's largest place, the street of the most houses
// with their ranges, the nearest restaurant, and the streets on the map.
// An area cut out of an extract of two towns far apart (--bbox, --polygon)
// is demonstrated on the second town alone: map_demo_script's centre lies
// in the area and its street and category are the town's, and scripts/demo
// --bbox shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/base/gui_types.h"
#include "platform/host/png_file.h"
#include "platform/host/text_finder.h"
#include "tests/program/live_program.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {
namespace demo_script {

namespace fs = std::filesystem;

constexpr int kTitleBottom = 22;  // the rows of a title bar
constexpr int kMapBottom = 250;   // the map above the strip of the map page
constexpr uint32_t kSteelBlue = 0x4682B4;
constexpr uint32_t kBuildings = 0x6B6B6B;  // the town's blocks of buildings at street level
constexpr uint32_t kMagenta = 0xFF00FF;    // the contrast screen's last colour bar
constexpr uint32_t kMainRoadOrange = 0xFFA500;  // a built map's main roads

// One thing a shot must show.
struct Check {
  enum Kind { kText, kNoText, kPixel, kColour } kind = kText;
  std::string text;
  int top = 0;
  int bottom = gui::kScreenHeight - 1;
  int x = 0, y = 0;
  uint32_t rgb = 0;
  int minimum = 0;  // pixels of the colour
};

// The text anywhere on the screen, or in a band of rows.
Check Shows(const char* text, int top = 0, int bottom = gui::kScreenHeight - 1) {
  return {Check::kText, text, top, bottom};
}
// The text in the title bar.
Check Title(const char* text) { return Shows(text, 0, kTitleBottom); }
// The title of a window over the screen, in its rows.
Check PopupTitle(const char* text, int top) { return Shows(text, top, top + kTitleBottom + 4); }
// The scale bar's text at the foot of the map.
Check Scale(const char* text) { return Shows(text, 230, 260); }
Check Lacks(const char* text) {
  Check c = Shows(text);
  c.kind = Check::kNoText;
  return c;
}
Check Pixel(int x, int y, uint32_t rgb) {
  Check c;
  c.kind = Check::kPixel;
  c.x = x;
  c.y = y;
  c.rgb = rgb;
  return c;
}
// At least `minimum` pixels of the colour in the rows.
Check Covers(uint32_t rgb, int minimum, int top = 0, int bottom = kMapBottom) {
  Check c;
  c.kind = Check::kColour;
  c.top = top;
  c.bottom = bottom;
  c.rgb = rgb;
  c.minimum = minimum;
  return c;
}

struct Expected {
  const char* shot;
  std::vector<Check> checks;
};

// Shot name -> the screen its comment in scripts/demo.script names.
const std::vector<Expected> kExpected = {
    {"start", {Pixel(120, 160, kSteelBlue), Pixel(120, 60, kSplashCream), Pixel(2, 2, kSteelBlue)}},
    {"notices", {Shows("Invented demo region"), Shows("Invented demo town")}},
    {"language", {Title("Language"), Shows("English"), Shows("Japanese")}},
    {"warning", {Shows("WARNING!"), Shows("PRESS ENTER")}},
    {"attention", {Shows("ATTENTION!"), Shows("UNIT IS NOT")}},
    {"region", {Title("Region"), Shows("Enter Coord"), Shows("Europe")}},
    {"position", {Title("Position"), Shows("Done")}},
    {"elevation", {Title("Time"), Shows("00787")}},
    {"typed", {Title("Date"), Shows("00787"), Shows("Done")}},
    {"page", {Shows("Power External"), Lacks("3D")}},
    {"street-name", {Shows("Select Street"), Shows("JAV"), Shows("JAVOR ST")}},
    {"street-list", {Title("Select Street"), Shows("Javor St, 2-20, 1-19, Korvenik")}},
    {"house-number", {Title("Address"), Shows("Javor St"), Shows("Korvenik, IN 47304")}},
    {"address-mark", {Title("Mark"), Shows("Adrs001"), Shows("14 Javor St Korvenik, IN")}},
    {"map", {Scale("50.0"), Shows("Heading"), Shows("Speed")}},
    {"map-region", {Scale("4.00"), Covers(kTownBlock, 5000)}},
    {"map-zoomed-in", {Scale("0.20"), Covers(kTownBlock, 10000), Covers(kBuildings, 5000)}},
    {"map-cursor", {Scale("0.20"), Shows("E Dolmir Rd", 255), Covers(kBuildings, 5000)}},
    {"map-pick-list", {Shows("Select Item"), Shows("E Dolmir Rd")}},
    {"object-details", {Title("Detail Info"), Shows("E Dolmir Rd"), Shows("Profile")}},
    {"road-profile", {Shows("Elevation"), Shows("Min:"), Shows("Max:"), Shows("E Dolmir Rd")}},
    {"map-zoomed-out", {Scale("0.40"), Shows("E Dolmir Rd", 255), Covers(kTownBlock, 20000)}},
    {"profile-source", {PopupTitle("Vert. Profile", 58), Shows("Track History"), Shows("Path Check")}},
    {"large-data", {Title("To:"), Shows("Bearing"), Shows("Distance", 200)}},
    {"position-tip", {Shows("Tips"), Shows("Don't show again")}},
    {"position-trip", {Shows("00.000N"), Shows("Trip Odometer"), Shows("Heading")}},
    {"menu", {Shows("Menu"), Shows("File Manager"), Shows("Routes"), Shows("Customize")}},
    {"customize", {Shows("Customize"), Shows("Avg. Speed")}},
    {"customized", {Shows("VMG"), Shows("Trip Odometer"), Lacks("Avg. Speed")}},
    {"position-page", {Shows("NAD27"), Shows("UTM"), Shows("WGS84")}},
    {"mark-question", {Shows("There is no"), Shows("GPS FIX!"), Shows("with Mark?")}},
    {"mark", {Title("Mark"), Shows("WPT001"), Shows("CREATE MESSAGE?")}},
    {"icons", {Shows("Icon"), Shows("Default")}},
    {"marked", {Title("Mark"), Shows("HOME")}},
    {"saved", {Shows("00.000N"), Shows("Trip Odometer"), Lacks("HOME")}},
    {"route-list", {Title("Route List"), Shows("Backtrack"), Shows("1 Empty")}},
    {"route-editor", {Title("Create Route"), Shows("HOME"), Shows("Save Route")}},
    {"road-view", {Title("To:"), Shows("Bearing", 30, 60), Covers(kStreetYellow, 1000, 140, 319)}},
    {"heading-rose", {Title("To:"), Shows("VMG"), Shows("XTE")}},
    {"speedometer", {Title("To:"), Shows("ETE"), Shows("MPH"), Shows("Trip Odometer")}},
    {"alarms", {Title("Alarms"), Shows("Anchor:"), Shows("GPS Fix:"), Shows("No Messages", 180)}},
    {"database", {Title("Database"), Shows("User Waypoint"), Shows("Find By", 240), Shows("Nearest To", 270)}},
    {"projection", {Title("Projection"), Shows("From"), Shows("Bearing"), Shows("Secondary Coord System")}},
    {"waypoint-edit", {Title("Edit WPT"), Shows("HOME", 40, 90), Shows("Location"), Shows("787")}},
    {"tips", {Title("Tips on..."), Shows("Nav Screen"), Shows("User Waypoint"), Shows("Misc")}},
    {"tip", {Title("Nav Screen Tips"), Shows("Sat Status Screen"), Shows("Next", 285), Shows("Previous", 285)}},
    {"setup-menu",
     {Title("Setup Menu"), Shows("Language"), Shows("Baud Rate", 240), Shows("Elev Mode", 240), Shows("Region", 240),
      Shows("Contrast", 240)}},
    {"setup-baud-rate", {Title("Baud Rate"), Shows("4800 Baud"), Shows("57600 Baud"), Shows("115200 Baud")}},
    {"setup-elev-mode", {PopupTitle("Elev Mode", 42), Shows("3D"), Shows("2D")}},
    {"setup-region", {Title("Region"), Shows("Enter Coord"), Shows("Europe"), Shows("Asia East")}},
    {"setup-contrast", {PopupTitle("Contrast", 50), Covers(kMagenta, 1000, 280, 300)}},
    {"new-feature", {Title("DEMO"), Shows("New Feature"), Shows("Str Light")}},
    {"no-fix", {Shows("Attention"), Shows("Position fix"), Shows("not computed!")}},
    {"close-job", {Shows("Warning"), Shows("Close Job?")}},
    {"welcome", {Shows("Welcome"), Shows("Open Existing Job"), Shows("Reference Station")}},
    {"open-job", {Title("Open Job"), Shows("DEMO.QVJ")}},
    {"satellites", {Shows("3D"), Shows("120"), Shows("122"), Shows("Power External")}},
    {"power-off", {Shows("SHUTDOWN"), Shows("EXTREME LOW")}},
};

// A README picture may differ from the fresh shot in this share of its
// pixels at most (none of them shows the time).
constexpr double kPictureTolerance = 0.01;

std::vector<std::string> ScriptShots(const fs::path& script) {
  std::vector<std::string> shots;
  std::ifstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string command, name;
    if (words >> command >> name && command == "shot") shots.push_back(name);
  }
  return shots;
}

bool ReadShot(const fs::path& png, std::vector<uint32_t>& pixels) {
  int w = 0, h = 0;
  std::string error;
  return host::ReadPng(png, pixels, w, h, &error) && w == gui::kScreenWidth && h == gui::kScreenHeight;
}

// The failed checks of one shot, described.
std::vector<std::string> Failures(const std::vector<uint32_t>& shot, const std::vector<Check>& checks) {
  std::vector<std::string> failures;
  for (const Check& c : checks) {
    const gui::GuiRect band(0, c.top, gui::kScreenWidth - 1, c.bottom);
    switch (c.kind) {
      case Check::kText:
        if (!host::AnyFontText(c.text).FoundIn(shot.data(), band))
          failures.push_back("no '" + c.text + "' in rows " + std::to_string(c.top) + ".." + std::to_string(c.bottom));
        break;
      case Check::kNoText:
        if (host::AnyFontText(c.text).FoundIn(shot.data())) failures.push_back("'" + c.text + "' is shown");
        break;
      case Check::kPixel:
        if ((shot[size_t(c.y) * gui::kScreenWidth + c.x] & 0xFFFFFF) != c.rgb)
          failures.push_back("pixel " + std::to_string(c.x) + "," + std::to_string(c.y) + " is not the colour");
        break;
      case Check::kColour: {
        int count = 0;
        for (int y = c.top; y <= c.bottom; ++y)
          for (int x = 0; x < gui::kScreenWidth; ++x) count += (shot[size_t(y) * gui::kScreenWidth + x] & 0xFFFFFF) == c.rgb;
        if (count < c.minimum)
          failures.push_back("only " + std::to_string(count) + " pixels of a map colour, not " + std::to_string(c.minimum));
        break;
      }
    }
  }
  return failures;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every shot of the script shows the screen its line of the table names, and
// every line of the table is a shot of the script.
void ExpectShotsShowTheirScreens(const fs::path& script, const fs::path& shots, const std::vector<Expected>& table) {
  const std::vector<std::string> names = ScriptShots(script);
  ASSERT_FALSE(names.empty());
  std::map<std::string, const Expected*> expected;
  for (const Expected& e : table) expected[e.shot] = &e;
  for (const std::string& name : names) {
    SCOPED_TRACE("shot " + name);
    auto it = expected.find(name);
    ASSERT_NE(it, expected.end()) << "the script's shot has no line in the test's table";
    std::vector<uint32_t> shot;
    ASSERT_TRUE(ReadShot(shots / (name + ".png"), shot)) << "the run wrote no shot";
    for (const std::string& failure : Failures(shot, it->second->checks)) ADD_FAILURE() << failure;
  }
  for (const Expected& e : table)
    EXPECT_NE(std::find(names.begin(), names.end(), e.shot), names.end()) << e.shot << " is no shot of the script";
}

TEST(DemoScript, EveryShotShowsItsScreenAndTheReadmePicturesAreCurrent) {
  const fs::path source = OSTREL_SOURCE_DIR;
  TestRoot out;
  const fs::path shots = out.Path() / "shots";
  // As scripts/run runs it, with this build's programs.
  const std::string output = RunTool("'" + (source / "scripts/demo").string() + "' '" + OSTREL_BINARY_DIR + "' '" +
                                     shots.string() + "' 2>&1; echo \"exit status $?\"");
  EXPECT_NE(output.find("exit status 0"), std::string::npos) << output;
  EXPECT_EQ(output.find("did not come"), std::string::npos) << "a wait of the script ran out:\n" << output;

  ExpectShotsShowTheirScreens(source / "scripts/demo.script", shots, kExpected);
  std::map<std::string, const Expected*> expected;
  for (const Expected& e : kExpected) expected[e.shot] = &e;

  // The README's pictures: shots of this run (scripts/pictures copies them),
  // each named in the README, each showing its screen. (The folder's
  // subfolder osm/ holds the picture of a map built from real data: a
  // manual run's, named in the README too.)
  const std::string readme = ReadText(source / "README.md");
  int pictures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(source / "docs/pictures")) {
    if (entry.is_directory()) {
      for (const fs::directory_entry& real : fs::directory_iterator(entry.path())) {
        const std::string named = "docs/pictures/" + entry.path().filename().string() + "/" + real.path().filename().string();
        std::vector<uint32_t> picture;
        EXPECT_NE(readme.find(named), std::string::npos) << "the README shows no " << named;
        EXPECT_TRUE(ReadShot(real.path(), picture)) << named << " is not a 240 x 320 PNG";
      }
      continue;
    }
    const std::string file = entry.path().filename().string();
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE("docs/pictures/" + file);
    ++pictures;
    EXPECT_NE(readme.find("docs/pictures/" + file), std::string::npos) << "the README shows no such picture";
    std::vector<uint32_t> picture, shot;
    ASSERT_TRUE(ReadShot(entry.path(), picture)) << "not a 240 x 320 PNG";
    ASSERT_TRUE(ReadShot(shots / file, shot)) << "no shot of the demonstration has its name";
    auto it = expected.find(name);
    ASSERT_NE(it, expected.end());
    for (const std::string& failure : Failures(picture, it->second->checks)) ADD_FAILURE() << failure;
    size_t differing = 0;
    for (size_t i = 0; i < shot.size(); ++i) differing += (picture[i] & 0xFFFFFF) != (shot[i] & 0xFFFFFF);
    EXPECT_LE(double(differing), kPictureTolerance * double(shot.size()))
        << differing << " pixels differ from the demonstration's shot: run scripts/pictures";
  }
  EXPECT_GE(pictures, 3) << "the README shows three or four shots of the demonstration";
  size_t at = 0;
  while ((at = readme.find("docs/pictures/", at)) != std::string::npos) {
    const size_t end = readme.find_first_of(")\" \n", at);
    const std::string named = readme.substr(at, end - at);
    EXPECT_TRUE(fs::exists(source / named)) << "the README shows " << named << ", which is not there";
    at = end;
  }
}

// Small towns as OSM XML, the first centred on 34 30 S, 58 30 W: positions
// in metres east and north of the town's centre. The bounds are 400 m
// around each town's centre, and take in every town.
class SouthportXml {
 public:
  static constexpr double kLatitude = -34.5, kLongitude = -58.5;
  static constexpr double kMetresPerLatitude = 111132.0, kMetresPerLongitude = 91761.0;

  // The positions that follow are of a town centred here.
  void MoveTo(double latitude, double longitude) {
    latitude_ = latitude;
    longitude_ = longitude;
    centres_.push_back({latitude, longitude});
  }
  int64_t Node(double x, double y, const std::vector<std::pair<const char*, const char*>>& tags = {}) {
    const int64_t id = nextNode_++;
    char at[96];
    std::snprintf(at, sizeof at, "<node id=\"%lld\" version=\"1\" lat=\"%.7f\" lon=\"%.7f\"", static_cast<long long>(id),
                  latitude_ + y / kMetresPerLatitude, longitude_ + x / kMetresPerLongitude);
    text_ += at;
    text_ += tags.empty() ? "/>\n" : ">\n" + Tags(tags) + "</node>\n";
    return id;
  }
  void Way(const std::vector<int64_t>& nodes, const std::vector<std::pair<const char*, const char*>>& tags) {
    ways_ += "<way id=\"" + std::to_string(nextWay_++) + "\" version=\"1\">\n";
    for (int64_t n : nodes) ways_ += "<nd ref=\"" + std::to_string(n) + "\"/>\n";
    ways_ += Tags(tags) + "</way>\n";
  }
  std::string Text() const {
    double south = 90, west = 180, north = -90, east = -180;
    for (const auto& [lat, lon] : centres_) {
      south = std::min(south, lat - 400 / kMetresPerLatitude);
      north = std::max(north, lat + 400 / kMetresPerLatitude);
      west = std::min(west, lon - 400 / kMetresPerLongitude);
      east = std::max(east, lon + 400 / kMetresPerLongitude);
    }
    char bounds[160];
    std::snprintf(bounds, sizeof bounds, "<bounds minlat=\"%.7f\" minlon=\"%.7f\" maxlat=\"%.7f\" maxlon=\"%.7f\"/>\n",
                  south, west, north, east);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"test\">\n" +
           std::string(bounds) + text_ + ways_ + "</osm>\n";
  }

 private:
  static std::string Tags(const std::vector<std::pair<const char*, const char*>>& tags) {
    std::string t;
    for (const auto& [k, v] : tags) t += std::string("<tag k=\"") + k + "\" v=\"" + v + "\"/>\n";
    return t;
  }
  std::string text_, ways_;
  int64_t nextNode_ = 1, nextWay_ = 1;
  double latitude_ = kLatitude, longitude_ = kLongitude;
  std::vector<std::pair<double, double>> centres_{{kLatitude, kLongitude}};
};

// The streets of a town and their houses, named.
struct TownStreets {
  const char* avenue;  // the street of the most houses
  const char* street;
  const char* road;  // primary
  const char* lane;
};

// The avenue (y = 0) and the street (y = 200) run east, crossed by the road
// (x = 0, primary) and the lane (x = -200). The avenue's houses stand
// between the road and its east end: 2..8 north of it, 1..7 south; the
// street has two.
void AddTownStreets(SouthportXml& x, const TownStreets& names) {
  const int64_t a = x.Node(-300, 0), b = x.Node(-200, 0), c = x.Node(0, 0), d = x.Node(300, 0);
  const int64_t e = x.Node(-300, 200), f = x.Node(-200, 200), g = x.Node(0, 200), h = x.Node(300, 200);
  const int64_t south = x.Node(0, -300), north = x.Node(0, 350), lane = x.Node(-200, -100), laneEnd = x.Node(-200, 300);
  x.Way({a, b, c, d}, {{"highway", "residential"}, {"name", names.avenue}});
  x.Way({e, f, g, h}, {{"highway", "residential"}, {"name", names.street}});
  x.Way({south, c, g, north}, {{"highway", "primary"}, {"name", names.road}});
  x.Way({lane, b, f, laneEnd}, {{"highway", "residential"}, {"name", names.lane}});
  const char* even[] = {"2", "4", "6", "8"};
  const char* odd[] = {"1", "3", "5", "7"};
  for (int i = 0; i < 4; ++i) {
    x.Node(40 + 40 * i, 15, {{"addr:street", names.avenue}, {"addr:housenumber", even[i]}});
    x.Node(40 + 40 * i, -15, {{"addr:street", names.avenue}, {"addr:housenumber", odd[i]}});
  }
  x.Node(100, 215, {{"addr:street", names.street}, {"addr:housenumber", "10"}});
  x.Node(140, 215, {{"addr:street", names.street}, {"addr:housenumber", "12"}});
}

// Southport's streets: Linden Avenue, Maple Street, Harbour Road and Church
// Lane; two restaurants (Green Fork the nearer to the centre) and a fuel
// station; the town Southport.
void AddSouthport(SouthportXml& x) {
  AddTownStreets(x, {"Linden Avenue", "Maple Street", "Harbour Road", "Church Lane"});
  x.Node(50, 30, {{"amenity", "restaurant"}, {"name", "Green Fork"}});
  x.Node(-150, 180, {{"amenity", "restaurant"}, {"name", "Blue Plate"}});
  x.Node(250, -30, {{"amenity", "fuel"}, {"name", "Quick Fuel"}});
  x.Node(0, 100, {{"place", "town"}, {"name", "Southport"}});
}

// Southport, and a farm track 9 km east of it, so that the extract's box
// reaches far beyond the town: its centre is open country, and the
// demonstration stands at the town, its largest place.
std::string SouthportText() {
  SouthportXml x;
  AddSouthport(x);
  x.MoveTo(SouthportXml::kLatitude, SouthportXml::kLongitude + 0.1);
  x.Way({x.Node(-100, 0), x.Node(100, 0)}, {{"highway", "track"}});
  return x.Text();
}

// The shots of scripts/demo_osm.script that every user map shows alike,
// with the rows of the map's own shots.
std::vector<Expected> OnUserMap(std::vector<Expected> own) {
  const std::vector<Expected> common = {
      {"start", {Pixel(120, 160, kSteelBlue), Pixel(120, 60, kSplashCream)}},
      // The credit the data's licence asks for, whole, in the notices' lines.
      {"notices", {Shows("\xA9 OpenStreetMap"), Shows("contributors")}},
      {"page", {Shows("Power External")}},
      {"map", {Shows("Heading"), Shows("Speed")}},
      // The town at 1.2 mi: its main road (orange, most of it under the
      // position's marker; the map shows a town's residential streets from
      // 0.20 mi in, where their names can be read), then its streets (the
      // demonstration stands at the town even where the extract's box
      // reaches far beyond it).
      {"map-town", {Covers(kMainRoadOrange, 5)}},
      {"map-streets", {Covers(kStreetYellow, 100)}},
  };
  own.insert(own.end(), common.begin(), common.end());
  return own;
}

// Shot name -> the screen its comment in scripts/demo_osm.script names, on
// Southport.
const std::vector<Expected> kExpectedOnSouthport = OnUserMap({
    {"position", {Title("Time"), Shows("34"), Shows("29.946S"), Shows("058"), Shows("30.000W")}},
    {"categories", {Shows("Address"), Shows("Fuel"), Shows("Restaurant")}},
    {"street-name", {Shows("Select Street"), Shows("LINDEN")}},
    // Its segments, the block of its houses among them with the even
    // side's range first (the row is cut after it).
    {"street-list", {Title("Select Street"), Shows("Linden Avenue, "), Shows(", 2-8,")}},
    {"poi-list", {Title("Restaurant"), Shows("Green Fork"), Shows("Blue Plate"), Lacks("Quick Fuel")}},
});

TEST(DemoScript, TheUserMapDemonstrationShowsTheExtract) {
  const fs::path source = OSTREL_SOURCE_DIR;
  TestRoot out;
  const fs::path extract = out.Path() / "southport.osm", shots = out.Path() / "shots", fit = out.Path() / "fit.txt";
  {
    std::ofstream file(extract, std::ios::binary);
    file << SouthportText();
  }
  // With the text-fit check on: the notices' lines and the names of the
  // user's map in the lists fit their boxes.
  const std::string output =
      RunTool("'" + (source / "scripts/demo").string() + "' --osm '" + extract.string() + "' '" + OSTREL_BINARY_DIR +
              "' '" + shots.string() + "' --check-texts '" + fit.string() + "' 2>&1; echo \"exit status $?\"");
  EXPECT_NE(output.find("exit status 0"), std::string::npos) << output;
  EXPECT_EQ(output.find("did not come"), std::string::npos) << "a wait of the script ran out:\n" << output;
  const std::string log = ReadText(fit);
  EXPECT_EQ(log.rfind("screen\t", 0), 0u) << "the text-fit check logged no screen first";
  EXPECT_EQ(log.find("\ncut"), std::string::npos) << "texts drawn past their boxes:\n" << log;

  ExpectShotsShowTheirScreens(source / "scripts/demo_osm.script", shots, kExpectedOnSouthport);
}

// Southport and, a degree of longitude (92 km) east of it, Eastbay: Cedar
// Avenue the street of its most houses (as many as Linden Avenue, which
// comes first in the extract), one hotel (Dune Inn) and no restaurant, so
// that the whole extract's choices are Southport's and the cut's Eastbay's.
constexpr double kEastbayLatitude = SouthportXml::kLatitude, kEastbayLongitude = SouthportXml::kLongitude + 1;
std::string TwoTownsText() {
  SouthportXml x;
  AddSouthport(x);
  x.MoveTo(kEastbayLatitude, kEastbayLongitude);
  AddTownStreets(x, {"Cedar Avenue", "Birch Street", "Quay Road", "Mill Lane"});
  x.Node(-100, 60, {{"tourism", "hotel"}, {"name", "Dune Inn"}});
  x.Node(0, 100, {{"place", "town"}, {"name", "Eastbay"}});
  return x.Text();
}

// map_demo_script run on its own: its exit status, standard output and
// standard error.
struct DemoScriptRun {
  int status = -1;
  std::string out, err;
};

// The two towns' extract, a template of the fields the tests look at, and
// where map_demo_script writes the script, in a folder of the test's.
class TwoTownsRun {
 public:
  TwoTownsRun() {
    std::ofstream(extract_, std::ios::binary) << TwoTownsText();
    std::ofstream(template_, std::ios::binary) << "@POSITION@\n@STREET@\n@STREET_SHOWN@\n@CATEGORY@\n@POI@\n";
  }
  const fs::path& Dir() const { return dir_.Path(); }
  const fs::path& Written() const { return written_; }
  // map_demo_script --osm EXTRACT AREA... TEMPLATE OUT.
  DemoScriptRun Run(const std::vector<std::string>& area) const {
    std::string command = "'" + std::string(OSTREL_BINARY_DIR) + "/map_demo_script' --osm '" + extract_.string() + "'";
    for (const std::string& argument : area) command += " '" + argument + "'";
    const fs::path out = Dir() / "stdout.txt", err = Dir() / "stderr.txt";
    command += " '" + template_.string() + "' '" + written_.string() + "' >'" + out.string() + "' 2>'" + err.string() +
               "'; echo $?";
    DemoScriptRun run;
    run.status = std::stoi(RunTool(command));
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
  }

 private:
  TestRoot dir_;
  fs::path extract_ = dir_.Path() / "towns.osm", template_ = dir_.Path() / "fields.script";
  fs::path written_ = dir_.Path() / "out.script";
};

// A cut of the extract (map_build's --bbox or --polygon) is demonstrated
// on what the cut map holds: the place written is the area's town, the
// street and the category are the second town's. The whole extract, read
// as before, stands at the first town (the towns are alike, and it is read
// first) with its street.
TEST(DemoScript, TheDemonstrationOfACutCentresOnTheArea) {
  const TwoTownsRun towns;
  const fs::path poly = towns.Dir() / "eastbay.poly";
  // A box around Eastbay reaching north beyond the extract (the centre is
  // then the box's within the extract's bounds), and a diamond around it.
  const double boxWest = kEastbayLongitude - 0.02, boxSouth = kEastbayLatitude - 0.02;
  const double boxEast = kEastbayLongitude + 0.03, boxNorth = kEastbayLatitude + 0.01;
  char box[96];
  std::snprintf(box, sizeof box, "%.4f,%.4f,%.4f,%.4f", boxWest, boxSouth, boxEast, boxNorth);
  constexpr double kHalfWidth = 0.03, kHalfHeight = 0.02;  // the diamond's half diagonals, degrees
  {
    std::ofstream file(poly, std::ios::binary);
    file << "eastbay\n1\n";
    const double corners[][2] = {{-kHalfWidth, 0}, {0, -kHalfHeight}, {kHalfWidth, 0}, {0, kHalfHeight}, {-kHalfWidth, 0}};
    for (const auto& [dLon, dLat] : corners) {
      char line[64];
      std::snprintf(line, sizeof line, "   %.7f   %.7f\n", kEastbayLongitude + dLon, kEastbayLatitude + dLat);
      file << line;
    }
    file << "END\nEND\n";
  }
  const auto inBox = [&](double lat, double lon) {
    return lon > boxWest && lon < boxEast && lat > boxSouth && lat < boxNorth;
  };
  const auto inDiamond = [&](double lat, double lon) {
    return std::fabs(lon - kEastbayLongitude) / kHalfWidth + std::fabs(lat - kEastbayLatitude) / kHalfHeight < 1;
  };

  struct Case {
    const char* name;
    std::vector<std::string> area;
    bool inArea;  // the place lies in the box and the diamond
    double longitude;  // the town's place
    const char* fields;  // the street's base, its whole name, the category, the point shown
  };
  const Case cases[] = {
      {"--bbox", {"--bbox", box}, true, kEastbayLongitude, "Cedar\nCedar Avenue\nHotel\nDune Inn\n"},
      {"--polygon", {"--polygon", poly.string()}, true, kEastbayLongitude, "Cedar\nCedar Avenue\nHotel\nDune Inn\n"},
      {"the whole extract", {}, false, SouthportXml::kLongitude, "Linden\nLinden Avenue\nRestaurant\nGreen Fork\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DemoScriptRun run = towns.Run(c.area);
    ASSERT_EQ(run.status, 0) << run.err;
    double lat = 0, lon = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "%lf %lf", &lat, &lon), 2) << run.out;
    EXPECT_EQ(inBox(lat, lon), c.inArea) << lat << " " << lon;
    EXPECT_EQ(inDiamond(lat, lon), c.inArea) << lat << " " << lon;
    // The town's place node, 100 m north of its crossing.
    EXPECT_NEAR(lat, SouthportXml::kLatitude + 100 / SouthportXml::kMetresPerLatitude, 1e-6);
    EXPECT_NEAR(lon, c.longitude, 1e-6);
    const std::string script = ReadText(towns.Written());
    const size_t position = script.find('\n');
    EXPECT_EQ(script.substr(position + 1), c.fields);
    // The position typed at the first start is the centre printed.
    char shown[64];
    const long south = std::lround(-lat * 60000), west = std::lround(-lon * 60000);
    std::snprintf(shown, sizeof shown, "%ld %02ld.%03ld S, %ld %02ld.%03ld W", south / 60000, south % 60000 / 1000,
                  south % 1000, west / 60000, west % 60000 / 1000, west % 1000);
    EXPECT_EQ(script.substr(0, position), shown);
    fs::remove(towns.Written());
  }
}

// A damaged box or a polygon file that is not there is refused, naming the
// option or the file, before the script is written; both areas at once, or
// an area without its value, are a usage error.
TEST(DemoScript, ADamagedAreaIsRefusedBeforeTheScriptIsWritten) {
  const TwoTownsRun towns;
  const std::string missing = (towns.Dir() / "none.poly").string();
  const std::string usage = "usage: map_demo_script --osm FILE [--bbox W,S,E,N | --polygon FILE] TEMPLATE OUT";
  const struct {
    std::vector<std::string> area;
    int status;
    std::string named;
  } cases[] = {
      {{"--bbox", "-57.52,-34.52,-57.47"}, 3, "area: --bbox \"-57.52,-34.52,-57.47\""},
      {{"--bbox", "-57.47,-34.52,-57.52,-34.49"}, 3, "area: --bbox \"-57.47,-34.52,-57.52,-34.49\": west must lie below east"},
      {{"--polygon", missing}, 3, "area: " + missing + ": cannot open the polygon file"},
      {{"--bbox", "-57.52,-34.52,-57.47,-34.49", "--polygon", missing}, 2, usage},
      {{"--bbox"}, 2, usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const DemoScriptRun run = towns.Run(c.area);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_FALSE(fs::exists(towns.Written()));
  }
}

// Shot name -> the screen its comment in scripts/demo_osm.script names, on
// the cut of Eastbay out of the two towns: its centre, its street, its
// hotel.
const std::vector<Expected> kExpectedOnEastbay = OnUserMap({
    {"position", {Title("Time"), Shows("34"), Shows("29.946S"), Shows("057"), Shows("30.000W")}},
    {"categories", {Shows("Address"), Shows("Hotel")}},
    {"street-name", {Shows("Select Street"), Shows("CEDAR")}},
    {"street-list", {Title("Select Street"), Shows("Cedar Avenue, "), Shows(", 2-8,")}},
    {"poi-list", {Title("Hotel"), Shows("Dune Inn"), Lacks("Green Fork")}},
});

// scripts/demo --bbox: map_build builds the cut and map_demo_script fills
// the script from it, so the demonstration is of the second town.
TEST(DemoScript, TheDemonstrationOfACutShowsTheArea) {
  const fs::path source = OSTREL_SOURCE_DIR;
  TestRoot out;
  const fs::path extract = out.Path() / "towns.osm", shots = out.Path() / "shots";
  std::ofstream(extract, std::ios::binary) << TwoTownsText();
  char box[96];
  std::snprintf(box, sizeof box, "%.4f,%.4f,%.4f,%.4f", kEastbayLongitude - 0.003, kEastbayLatitude - 0.003,
                kEastbayLongitude + 0.003, kEastbayLatitude + 0.003);
  const std::string output = RunTool("'" + (source / "scripts/demo").string() + "' --osm '" + extract.string() +
                                     "' --bbox '" + box + "' '" + OSTREL_BINARY_DIR + "' '" + shots.string() +
                                     "' 2>&1; echo \"exit status $?\"");
  EXPECT_NE(output.find("exit status 0"), std::string::npos) << output;
  EXPECT_EQ(output.find("did not come"), std::string::npos) << "a wait of the script ran out:\n" << output;
  ExpectShotsShowTheirScreens(source / "scripts/demo_osm.script", shots, kExpectedOnEastbay);
}

}  // namespace demo_script
}  // namespace ostrel::testing
