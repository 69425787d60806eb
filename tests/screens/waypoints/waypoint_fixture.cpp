/*
 * Puts the program-wide stores into a known state for each waypoint screen test and feeds scripted
 * input to the loops the screens run in. A test fills the stores, then hands a list of steps to
 * Script or Play; both draw on PlayNext, which keeps its place in one shared list, so a modal loop
 * opened by a step goes on where the outer loop stopped. Expected datum shifts and route legs come
 * from the outside tools cs2cs and GeodSolve, run as filters with one line of input.
 */
#include "tests/screens/waypoints/waypoint_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/settings/settings_store.h"
#include "geodesy/datums/datum_table.h"
#include "frame/base/status_flags.h"
#include "mapview/view/map_view_record.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/fix/initial_fix_record.h"
#include "navigation/state/navigation_state.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/text/builtin_fonts.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"
#include "tests/support/tool_filter.h"
#include "screens/common/screen_messages.h"
#include "ui/base/program_messages.h"
#include "ui/dialogs/yes_no_dialog.h"

namespace ostrel::testing {

std::pair<double, double> Cs2csToDatum(int16_t index, double lonDeg, double latDeg) {
  DatumRecord d{};
  GetDatum(d, 1, index);
  char command[512];
  // The doubled percent sign leaves "%.12f" for cs2cs itself as its output format. The +rf
  // parameter wants the reciprocal flattening, hence the division: a flattening of 0.0025 is
  // passed as 400.
  std::snprintf(command, sizeof command,
                "cs2cs -f %%.12f +proj=longlat +ellps=WGS84 +towgs84=0,0,0 +to +proj=longlat +a=%.6f +rf=%.10f"
                " +towgs84=%.6f,%.6f,%.6f,%.9f,%.9f,%.9f,%.9f",
                d.semiMajorAxis, 1.0 / d.flattening, -d.dx, -d.dy, -d.dz, d.rx, d.ry, d.rz, -d.scalePpm);
  char line[64];
  std::snprintf(line, sizeof line, "%.12f %.12f", lonDeg, latDeg);
  const std::vector<std::string> out = RunFilter(command, {line});
  // The values stay NaN unless exactly one line comes back, so a tool that did not run fails a
  // comparison instead of passing as position 0, 0.
  double lon = NAN, lat = NAN;
  if (out.size() == 1) std::sscanf(out[0].c_str(), "%lf %lf", &lon, &lat);
  // cs2cs reads and prints longitude first here, while the pair returned has latitude first.
  return {lat * kDeg, lon * kDeg};
}

LegRecord GeodSolveLeg(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg) {
  char line[128];
  std::snprintf(line, sizeof line, "%.12f %.12f %.12f %.12f", lat1Deg, lon1Deg, lat2Deg, lon2Deg);
  const std::vector<std::string> out = RunFilter("GeodSolve -i " + EarthSphereForGeodSolve(), {line});
  double azi1 = NAN, azi2 = NAN, s12 = NAN;
  if (out.size() == 1) std::sscanf(out[0].c_str(), "%lf %lf %lf", &azi1, &azi2, &s12);
  // Adding 720 keeps the argument of fmod positive, as its result takes the sign of the argument:
  // -90 becomes 630 and then 270 degrees. NaN passes through unchanged.
  auto wrap = [](double degrees) { return std::fmod(degrees + 720.0, 360.0) * kDeg; };
  // GeodSolve gives the azimuth at the second point as the onward direction, so half a turn is
  // added to look back at the first point. Going due west, azi2 is -90 and the back bearing 90
  // degrees.
  return LegRecord{float(s12), float(wrap(azi1)), float(wrap(azi2 + 180.0))};
}

// The remainder is taken to the nearest whole turn, so bearings on either side of north compare as
// close: 350 against 10 degrees gives -20, not 340 (in radians here).
double AngleGap(double a, double b) { return std::remainder(a - b, 2 * kPi); }

Step Key(int key) { return Step{Step::kKey, key, {}}; }
Step TapYes() { return Step{Step::kTapYes, 0, {}}; }
Step TapNo() { return Step{Step::kTapNo, 0, {}}; }
Step Note(const std::string& text) { return Step{Step::kNote, 0, text}; }

std::vector<Step> Typed(const std::string& characters) {
  std::vector<Step> steps;
  for (char c : characters) steps.push_back(Step{Step::kChar, c, {}});
  return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

int StoredRecorder::Message(const gui::GuiMessage& message) {
  if (message.type == kMsgWaypointStored) {
    // Both lists grow together, so the same index in each belongs to the same message.
    stored.push_back(int(message.word));
    notices.push_back(message.parameter);
  }
  return TitledScreen::Message(message);
}

WaypointScreenTest::WaypointScreenTest() {
  // Shows searches with this same font, so the two must be changed together.
  gui::SetDefaultTextFont(gui::BuiltInFont(gui::BuiltInFontId::kBArial16));
  ResetStores();
}

WaypointScreenTest::~WaypointScreenTest() {
  // The callback that Script installs captures this fixture, so it must be gone before the object
  // is.
  queue_.SetIdlePump(nullptr);
  ResetStores();
}

void WaypointScreenTest::ResetStores() {
  InstallNavigationTargetReceivers();
  ClearGoto();
  StopRouteNavigation();
  InitNavigationState(2);
  WaypointStore::Validate(2);
  WaypointMessageStore::Validate(2);
  // The index is rebuilt after the waypoint store is reset, so that it holds no name of an earlier
  // test.
  WaypointNameIndex::Rebuild();
  ResetInitialFixRecord();
  ResetMapViewRecords();
  // Cleared after the calls above, so that no flag they may set survives.
  StatusFlags().store(0);
  StoreGpsClock(kClockSeconds, kClockWeek);
}

int WaypointScreenTest::AddWaypoint(const std::string& name, double latDeg, double lonDeg, uint8_t status,
                                    uint8_t icon) {
  WaypointRecord record{};
  // A longer name is cut to the field, and one that fills it has no terminating zero; a shorter
  // one is padded by the zeros of the fresh record.
  std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name));
  record.latitude = latDeg * kDeg;
  record.longitude = lonDeg * kDeg;
  record.status = status;
  record.icon = icon;
  const int slot = WaypointStore::Add(record);
  if (slot < 0) return slot;
  WaypointStore::Put(record, slot);  // Add stores every new waypoint with status 1
  WaypointNameIndex::Insert(record.name, int16_t(slot));
  return slot;
}

// Each waypoint after the first adds one leg from its predecessor. Waypoints {3, 5, 7} with kinds
// {1} give 3 (kind 1) to 5 (kind 0) and 5 (kind 0) to 7 (kind 0). A refused leg returns before the
// commit.
bool WaypointScreenTest::AddRoute(int route, const std::vector<int>& waypoints, const std::vector<uint16_t>& kinds) {
  for (size_t k = 1; k < waypoints.size(); ++k) {
    const RoutePointRef from{k - 1 < kinds.size() ? kinds[k - 1] : uint16_t(0), int16_t(waypoints[k - 1])};
    const RoutePointRef to{k < kinds.size() ? kinds[k] : uint16_t(0), int16_t(waypoints[k])};
    if (!RouteStore::AppendLegBetween(route, from, to)) return false;
  }
  return RouteStore::Commit(route) != 0;
}

void WaypointScreenTest::SetFix(double latDeg, double lonDeg, float height, uint32_t fixMode, bool received) {
  PositionFix fix{};
  fix.latitude = latDeg * kDeg;
  fix.longitude = lonDeg * kDeg;
  fix.height = height;
  // Week and seconds are those ResetStores gives the GPS clock, so the fix is as old as the
  // clock's present time.
  fix.week = kClockWeek;
  fix.secondsOfWeek = kClockSeconds;
  fix.fixMode = fixMode;
  fix.valid = 1;
  SetCurrentFix(fix, FixHeader{}, true);
  // Set after SetCurrentFix, so that the flag ends as the caller asked.
  if (received) {
    StatusFlags().fetch_or(kStatusReceiverPosition);
  } else {
    StatusFlags().fetch_and(~kStatusReceiverPosition);
  }
}

void WaypointScreenTest::ClearFix() {
  GetCurrentFixBlock() = CurrentFixBlock{};
  StatusFlags().fetch_and(~(kStatusReceiverPosition | kStatusPositionAvailable));
}

WaypointRecord WaypointScreenTest::Stored(int slot) {
  WaypointRecord w{};
  WaypointStore::Get(w, slot);
  return w;
}

std::string WaypointScreenTest::MessageOf(int slot) {
  char text[kWaypointMessageLength];
  if (!WaypointMessageStore::Get(slot, text)) return "(none)";
  // The text is taken at its full fixed length without looking for a terminator, then trimmed; a
  // message of blanks only gives an empty string, distinct from "(none)".
  std::string s(text, sizeof text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Returns true once one input is pushed. Notes push nothing and so take no turn: with {Note,
// Enter} the first call looks at the display and pushes Enter, the second returns false.
bool WaypointScreenTest::PlayNext() {
  while (next_ < steps_.size()) {
    const Step step = steps_[next_++];
    switch (step.kind) {
      case Step::kKey:
        PushKey(step.key);
        return true;
      case Step::kChar:
        PushKey(step.key, gui::kKeyCharacterMark);
        return true;
      case Step::kNote:
        if (Shows(step.text.c_str())) noted_.push_back(step.text);
        break;
      case Step::kTapYes:
      case Step::kTapNo: {
        auto* question = dynamic_cast<YesNoWindow*>(desktop_->TopWindow());
        // With no question on top the tap is dropped, yet its step counts as played, because next_
        // has already moved on.
        if (!question) return false;
        gui::GuiWidget* button = step.kind == Step::kTapYes ? question->yesButton : question->noButton;
        const gui::GuiRect r = button->Rect();
        PushTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return true;
      }
    }
  }
  return false;
}

void WaypointScreenTest::Script(std::vector<Step> steps) {
  steps_ = std::move(steps);
  next_ = 0;
  noted_.clear();
  SetIdle([this]() { return PlayNext(); });
}

void WaypointScreenTest::Play(std::vector<Step> steps) {
  Script(std::move(steps));
  // The same function serves as the idle callback and as RunLoop's argument; sharing next_, they
  // never play a step twice.
  RunLoop([this]() { return PlayNext(); });
}

bool WaypointScreenTest::Noted(const std::string& text) const {
  // Matches the whole text given to the Note step, not a part of it.
  return std::find(noted_.begin(), noted_.end(), text) != noted_.end();
}

bool WaypointScreenTest::Shows(const char* text) const {
  return ShowsText(display_.Surface(), text, gui::BuiltInFont(gui::BuiltInFontId::kBArial16));
}

}  // namespace ostrel::testing
