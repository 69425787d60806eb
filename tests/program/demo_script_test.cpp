// The demonstration as scripts/run shows it: scripts/demo runs
// scripts/demo.script with the receiver emulator on a device root made anew,
// and every shot is judged by the screen the script's comment names (its
// title or the texts it must show, found by their look in the kit's fonts;
// where the map must draw, its colours). Every wait of the script came in
// time, and the README's pictures are shots of this demonstration as it is
// now.
//
// A new shot in the script needs its line in kExpected below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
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
    {"street-list", {Title("Select Street"), Shows("Javor St, Korvenik, 2-20, 1-19")}},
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

TEST(DemoScript, EveryShotShowsItsScreenAndTheReadmePicturesAreCurrent) {
  const fs::path source = OSTREL_SOURCE_DIR;
  TestRoot out;
  const fs::path shots = out.Path() / "shots";
  // As scripts/run runs it, with this build's programs.
  const std::string output = RunTool("'" + (source / "scripts/demo").string() + "' '" + OSTREL_BINARY_DIR + "' '" +
                                     shots.string() + "' 2>&1; echo \"exit status $?\"");
  EXPECT_NE(output.find("exit status 0"), std::string::npos) << output;
  EXPECT_EQ(output.find("did not come"), std::string::npos) << "a wait of the script ran out:\n" << output;

  const std::vector<std::string> names = ScriptShots(source / "scripts/demo.script");
  ASSERT_FALSE(names.empty());
  std::map<std::string, const Expected*> expected;
  for (const Expected& e : kExpected) expected[e.shot] = &e;
  for (const std::string& name : names) {
    SCOPED_TRACE("shot " + name);
    auto it = expected.find(name);
    ASSERT_NE(it, expected.end()) << "the script's shot has no line in kExpected";
    std::vector<uint32_t> shot;
    ASSERT_TRUE(ReadShot(shots / (name + ".png"), shot)) << "the run wrote no shot";
    for (const std::string& failure : Failures(shot, it->second->checks)) ADD_FAILURE() << failure;
  }
  for (const Expected& e : kExpected)
    EXPECT_NE(std::find(names.begin(), names.end(), e.shot), names.end()) << e.shot << " is no shot of the script";

  // The README's pictures: shots of this run (scripts/pictures copies them),
  // each named in the README, each showing its screen.
  const std::string readme = ReadText(source / "README.md");
  int pictures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(source / "docs/pictures")) {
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

}  // namespace demo_script
}  // namespace ostrel::testing
