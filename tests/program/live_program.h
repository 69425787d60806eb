// The real program, headless, on a fresh demonstration device root that has
// been through its first start (language, warning, attention, a region and
// an area, the position entry confirmed), so that each run starts on the
// navigation pages. Runs take a script; their snapshots are read back as
// pixels, and MEMORY.DAT can be patched between runs or read after them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/base/gui_types.h"
#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {

// The program, the demonstration-root tool and the receiver emulator.
extern const std::string kOstrel;
extern const std::string kMakeDemoRoot;
extern const std::string kEmulator;

// The whole 240 x 320 screen.
inline const gui::GuiRect kWholeScreen(0, 0, 239, 319);
// The map page with its data strip: the centre of the position marker (the
// map's centre) and the scale panel at the map's lower left.
inline constexpr int kMarkerX = 120, kMarkerY = 132;
inline const gui::GuiRect kScalePanel(0, 246, 70, 262);

// Colours the screens draw (RGB).
inline constexpr uint32_t kHighlightBlue = 0x0000FF;  // a selected row, a focused field
inline constexpr uint32_t kSplashCream = 0xF0F0C0;    // the splash screen's background
inline constexpr uint32_t kTownBlock = 0xF7F7C6;      // the demonstration town's built-up blocks
inline constexpr uint32_t kStreetYellow = 0xFFFF00;   // its streets

// The first and last rows of a text's ink where it first shows in the area
// (both -1 when it shows nowhere): a list row's text found by content, to be
// judged or tapped on (its middle row).
struct TextRows {
  int top = -1, bottom = -1;
  int Middle() const { return (top + bottom) / 2; }
};
TextRows TextInk(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const std::string& text,
                 gui::BuiltInFontId font);

// A fresh demonstration root (make_demo_root) that no run has started yet.
class DemoRootProgram : public ::testing::Test {
 protected:
  void SetUp() override;

  std::string Dir() const { return root_.Path().string(); }
  std::filesystem::path MemoryDat() const { return root_.Internal() / "MEMORY.DAT"; }
  // Runs the program to its end with the script; its exit code.
  int Run(const std::string& script);
  // Runs the program to its end with the script and extra environment
  // assignments ("NAME=value ..."); its exit code, its standard error (the
  // dynamic loader's log included) in `errors`.
  int RunWithErrors(const std::string& script, std::string& errors, const std::string& environment = "");
  // Starts the program with the script and returns at once; the signals
  // `ignored` are ignored in the program from its start.
  std::unique_ptr<ChildProcess> Start(const std::string& script, const std::vector<int>& ignored = {});
  bool HasShot(const std::string& name) const;
  // Where texts show once a script has run: a look-ahead run of the script
  // to a shot, MEMORY.DAT put back as it was before it; the ink of each text
  // in the area (a tap script is then written for the rows found).
  std::vector<TextRows> TextInkAfter(const std::string& script, const gui::GuiRect& area,
                                     const std::vector<std::string>& texts, gui::BuiltInFontId font);
  // Maps the PC link's port "COM1:" to a host device in registry.txt (the
  // default maps none); false when the registry has no unmapped entry.
  bool MapPcPort(const std::string& hostPath);
  // The shot's 240 x 320 pixels (all black when it cannot be read).
  std::vector<uint32_t> Shot(const std::string& name);

  TestRoot root_;
};

// The demonstration root after its first start.
class LiveProgram : public DemoRootProgram {
 protected:
  void SetUp() override;
};

// The demonstration root after a first start at the town centre (45 00.000
// N, 016 00.000 E, 787 ft) in English, and the English fonts in use in the
// test for finding texts.
class TownCentreProgram : public DemoRootProgram {
 protected:
  void SetUp() override;
};

// The RGB colour of a shot's pixel.
inline uint32_t PixelAt(const std::vector<uint32_t>& shot, int x, int y) {
  return shot[size_t(y) * gui::kScreenWidth + size_t(x)] & 0xFFFFFF;
}
bool Shows(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const std::string& text,
           gui::BuiltInFontId font);
// The first row of the area at which the text shows in a band one line of
// the font high; -1 when it shows nowhere.
int TextTop(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const std::string& text,
            gui::BuiltInFontId font);
// The i32 values of a settings field as Python's struct reads them.
std::vector<int> StoredInts(const std::filesystem::path& memoryDat, uint32_t offset, int count);
// The limit for a receiver emulator to name its pty: a sanitized emulator
// on a busy machine may take many seconds to start.
inline constexpr int kEmulatorStartMs = 60000;
// The limit for the program to answer a sentence on its PC port: a
// sanitized program on a busy machine may take many seconds.
inline constexpr int kPcAnswerMs = 60000;
// The start past the splash and the map set's notices: ENTER once the
// splash shows (its steel-blue band across the middle), ENTER again once
// the notices it opens at once are drawn. Both also close by themselves
// after a few periodic steps, so a key meant for them waits until they
// show, never for a time (on a busy machine it would land on the screen
// after them).
inline const std::string kPastSplashAndNotices =
    "until 30000 pixel 120 160 4682B4\nkey 13\nuntil 20000 drawn\nkey 13\nuntil 20000 drawn\n";
// The script of a first start on a fresh demonstration root: splash, the map
// set's notices, language (the row of the language number: 0 English ... 9
// Japanese), warning, attention, the region screen's "Enter Coord", the
// position typed in (the digits of latitude and longitude as the entry
// takes them, north and east), the elevation in feet, time and date
// confirmed, then the first page.
std::string FirstStartScript(const std::string& latitude, const std::string& longitude,
                             const std::string& elevation, int language = 0);
// The first start at the town centre: 45 00.000 N, 016 00.000 E, 787 ft,
// the crossing of Korvenik Ave and Dolmir Rd.
inline const std::string kTownCentreFirstStart = FirstStartScript("4500000", "01600000", "00787");
// The first start in the block south-west of the town's centre: 44 59.979
// N, 015 59.886 E, 787 ft, 150 m west of Korvenik Ave and 39 m south of W
// Dolmir Rd.
inline const std::string kSouthWestBlockFirstStart = FirstStartScript("4459979", "01559886", "00787");
// The keys of a later start up to the first page (splash, notices,
// warning), which has then had its first periodic step.
inline const std::string kLaterStart =
    kPastSplashAndNotices + "key 13\nuntil 20000 drawn\nuntil 20000 step\nuntil 20000 drawn\n";
// The script lines that type the characters one by one.
std::string Typed(const std::string& characters);
// n presses of a key (decimal or 0x hex), one script line each.
inline std::string KeyPresses(const char* key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += std::string("key ") + key + "\n";
  return keys;
}
// From a navigation page: MENU, "Routes" (the fourth row), the route list.
inline const std::string kOpenRoutes =
    "char m\nuntil 20000 text Menu\n" + KeyPresses("0x28", 3) + "key 13\nuntil 20000 text Route List\n";
// From the route editor's append row: "Add WPT", "User Waypoint" (below the
// detail map's row), "Position" in the Nearest To choice: the stored
// waypoints nearest first, the first one selected.
inline const std::string kNearestWaypointsFromRouteEditor =
    "key 13\nwait 300\nkey 0x28\nkey 13\nwait 500\nkey 13\nwait 500\n";
// The same, then a tap on the row where a look-ahead found the waypoint's
// name (the list's pen-up chooses it and the editor takes it).
inline std::string AddNearestWaypoint(const TextRows& row) {
  return kNearestWaypointsFromRouteEditor + "tap 20 " + std::to_string(row.Middle()) + "\nwait 400\n";
}
// From a navigation page: MENU, "Database" (three up from the top row), the
// Find By list.
inline const std::string kOpenDatabase =
    "char m\nuntil 20000 text Menu\n" + KeyPresses("0x26", 3) + "key 13\nuntil 20000 text User Waypoint\n";
// The Goto that browsing offers to the chosen entry declined: "No".
inline const std::string kDeclineGoto = "until 20000 text Attention\ntap 155 245\nuntil 20000 not text Attention\n";
// From a navigation page: MENU, "Setup", "Simulate", "User", the heading
// and speed typed (three digits each, in the bearing and speed units), OK,
// "Yes" to the question, and the notice's time-out. The simulator lays out
// its demonstration route and hands the page key on.
std::string StartSimulatorScript(const std::string& heading, const std::string& speed);
// A 48-byte user waypoint record in use: the name, the position (degrees,
// WGS 84), everything else zero.
std::vector<uint8_t> UserWaypointBytes(const char* name, double latitude, double longitude);
// The standard output of one of the Python readers of tests/app (for
// example "memory_dat_waypoints.py") run on a MEMORY.DAT.
std::string MemoryDatReport(const char* script, const std::filesystem::path& memoryDat);
// The standard output of a shell command (a public tool as the reference).
std::string RunTool(const std::string& command);
// A line of a frame's client area (x 6..233) from row y in the font.
gui::GuiRect LineAt(int y, gui::BuiltInFontId font);
// The British national grid easting and northing (metres) of a WGS 84
// position (decimal degrees as text) as cs2cs gives them: the datum table's
// OSGB36 shift, then the grid's transverse Mercator.
void BritishGridByProj(const char* lat, const char* lon, double& east, double& north);
// The two 100 km square letters of the British grid at a grid position.
std::string BritishSquareLetters(double east, double north);
// The two lines of a WGS 84 position (decimal degrees) in UTM as the
// position page writes them ("ZZ EEEEEEE", "NNNNNNNN": metres rounded), from
// GeographicLib's GeoConvert; a value within 5 cm of its rounding edge fails
// the test (the program's and the tool's last digits could part there).
struct UtmLines {
  std::string line1, line2;
};
UtmLines UtmLinesByGeoConvert(double latitude, double longitude);
// Where the satellite page's sky plot writes a satellite's number (the
// global text font) for its elevation and azimuth in whole degrees, with a
// pixel to spare on every side for the plot's fixed-point sines.
gui::GuiRect SkyLabelArea(const std::string& number, int elevation, int azimuth);

}  // namespace ostrel::testing
