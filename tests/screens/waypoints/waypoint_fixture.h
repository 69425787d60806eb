// Set-up of the waypoint screen suites: the screen kit with the program's
// default text font, empty waypoint, message and route stores, no Goto or
// route navigation, a known GPS clock; helpers to add waypoints and routes,
// to set the current fix and to answer questions and boxes by key or tap.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "navigation/fix/position_fix.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "tests/support/maths_constants.h"
#include "tests/ui/ui_test_kit.h"
#include "ui/screen/titled_screen.h"

namespace ostrel::testing {

constexpr int16_t kClockWeek = 2200;
constexpr double kClockSeconds = 300000.0;
// The datum table's row of NAD27.
constexpr int16_t kDatumNad27 = 1;
// The distance units setting's metric choice.
constexpr int32_t kMetric = 2;

// One step of the input a test plays into the loops (modal ones included):
// a key, a typed character, a tap on the Yes or No button of the question on
// top, or a note of whether the display shows a text (nothing is pushed).
struct Step {
  enum Kind { kKey, kChar, kTapYes, kTapNo, kNote } kind;
  int key = 0;
  std::string text;
};
Step Key(int key);
Step TapYes();
Step TapNo();
Step Note(const std::string& text);
// The characters typed one by one.
std::vector<Step> Typed(const std::string& characters);
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b);
// The keys the forms and lists are walked with.
inline const Step kEnter = Key(gui::kKeyEnter);
inline const Step kEsc = Key(gui::kKeyEsc);
inline const Step kUp = Key(gui::kKeyUp);
inline const Step kDown = Key(gui::kKeyDown);
inline const Step kRight = Key(gui::kKeyRight);
inline const Step kMark = Key(gui::kKeyMark);

// GeodSolve's inverse problem on the sphere of kEarthRadius (GeographicLib,
// the reference of the route legs): length in metres, initial bearing and
// back bearing in radians (0..2 pi); NaNs when the tool could not run.
LegRecord GeodSolveLeg(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg);
// A WGS 84 position (degrees) in a datum of the table, as PROJ's cs2cs
// gives it fed the datum table's own parameters (their reverse, WGS 84
// being the source): latitude and longitude in radians, NaNs when the tool
// could not run.
std::pair<double, double> Cs2csToDatum(int16_t index, double lonDeg, double latDeg);
// The difference of two bearings, brought into -pi..pi.
double AngleGap(double a, double b);

// A screen beneath the waypoint forms and details: of the MsgWaypointStored
// messages that reach it, it records the slots (payload word) and the
// parameters (27: a details or map position screen left with ESC).
class StoredRecorder : public TitledScreen {
 public:
  explicit StoredRecorder(const char* title = "Page") : TitledScreen(title, false) {}
  int Message(const gui::GuiMessage& message) override;
  std::vector<int> stored;
  std::vector<int> notices;
};

class WaypointScreenTest : public ScreenTest {
 protected:
  WaypointScreenTest();
  ~WaypointScreenTest() override;

  static void ResetStores();
  // Adds a user waypoint (status and icon as given) and indexes it.
  static int AddWaypoint(const std::string& name, double latDeg, double lonDeg, uint8_t status = kWaypointInUse,
                         uint8_t icon = 0);
  // Builds and commits a route through the waypoints (point kinds as given,
  // 0 when none); true when every leg was taken.
  static bool AddRoute(int route, const std::vector<int>& waypoints, const std::vector<uint16_t>& kinds = {});
  // The current fix at the position (WGS 84 degrees, ellipsoidal height),
  // fix mode as given; `received` sets StatusFlags 0x2, else clears it.
  static void SetFix(double latDeg, double lonDeg, float height, uint32_t fixMode, bool received);
  static void ClearFix();
  // The waypoint in the slot (zeros when it is free).
  static WaypointRecord Stored(int slot);
  // The slot's message without the blanks that pad it; "(none)" without one.
  static std::string MessageOf(int slot);

  // The loops' idle turns play the steps, one input each, from now on
  // (until a RunLoop); Play runs the loop with them until they are used up.
  void Script(std::vector<Step> steps);
  void Play(std::vector<Step> steps);
  size_t Played() const { return next_; }
  // Whether a Note step found the text on the display.
  bool Noted(const std::string& text) const;
  // Whether the display shows the text in the default text font.
  bool Shows(const char* text) const;

 private:
  bool PlayNext();

  std::vector<Step> steps_;
  size_t next_ = 0;
  std::vector<std::string> noted_;
};

// The waypoint screen kit beside a fixture of another kind (a map set's):
// its members open to that fixture's tests.
class WaypointKit : public WaypointScreenTest {
 public:
  void TestBody() override {}
  using ScreenTest::desktop_;
  using ScreenTest::display_;
  using ScreenTest::PushKey;
  using ScreenTest::PushTap;
  using ScreenTest::RunLoop;
  using ScreenTest::TopAs;
  using ScreenTest::Windows;
  using WaypointScreenTest::AddRoute;
  using WaypointScreenTest::AddWaypoint;
  using WaypointScreenTest::Play;
  using WaypointScreenTest::SetFix;
  using WaypointScreenTest::Shows;
};

}  // namespace ostrel::testing
