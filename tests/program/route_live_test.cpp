// End to end: routes in the real program, headless. Three stored waypoints
// are put into MEMORY.DAT; MENU "Routes", ENTER on a free slot, three
// points added through "Add WPT" / "User Waypoint", "Save Route": the list
// shows the route with its 2 legs and length; "Activate Route": the large
// data page's caption names the first leg's end. After the run Python's
// struct reads the route back from MEMORY.DAT (points, legs, lengths and
// bearings against GeodSolve) and the waypoints are exactly the three.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/maths_constants.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel {
namespace route_live {

using gui::BuiltInFontId;
using testing::Shows;

using testing::kDeg;
using testing::kNavPageIndex;
using testing::kPi;
using testing::kShowPositionTips;
using testing::kWaypointRecordSize;
using testing::kWaypointStore;
constexpr int32_t kLargeDataPage = 3;

struct Point {
  const char* name;
  double lat, lon;  // degrees
};
// North of the first start's position (33 N 87 W), nearest first and in
// name order, so both orders of the waypoint list agree.
const Point kPoints[] = {{"RTA", 33.01, -87.0}, {"RTB", 33.02, -86.99}, {"RTC", 33.035, -86.99}};

// A 48-byte user waypoint: name, icon, latitude, longitude (radians, WGS
// 84), time, height, status 1; little-endian.
std::vector<uint8_t> WaypointBytes(const Point& p) {
  std::vector<uint8_t> bytes(kWaypointRecordSize, 0);
  std::memcpy(bytes.data(), p.name, std::strlen(p.name));
  const double lat = p.lat * kDeg, lon = p.lon * kDeg;
  std::memcpy(&bytes[16], &lat, 8);
  std::memcpy(&bytes[24], &lon, 8);
  const float height = 100.0f;
  std::memcpy(&bytes[36], &height, 4);
  bytes[40] = 1;
  return bytes;
}

struct StoredRoute {
  int route = -1, legs = 0, reversed = 0, activeLeg = 0;
  std::vector<int> waypoints;
  std::vector<double> lengths, bearings;
};

// The routes of MEMORY.DAT as tests/program/memory_dat_routes.py reads them.
std::vector<StoredRoute> ReadRoutes(const std::string& memoryDat) {
  const std::string out = testing::RunTool(std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR +
                                           "/tests/program/memory_dat_routes.py' '" + memoryDat + "'");
  std::vector<StoredRoute> routes;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    StoredRoute r;
    std::string word;
    in >> r.route >> r.legs >> r.reversed >> r.activeLeg >> word;
    while (in >> word && word != "legs:") r.waypoints.push_back(std::stoi(word.substr(word.find(':') + 1)));
    while (in >> word) {
      double length = 0, bearing = 0, back = 0;
      std::sscanf(word.c_str(), "%lf,%lf,%lf", &length, &bearing, &back);
      r.lengths.push_back(length);
      r.bearings.push_back(bearing);
    }
    routes.push_back(r);
  }
  return routes;
}

// GeodSolve's inverse problem on the sphere of kEarthRadius: length (metres)
// and initial bearing (radians, 0..2 pi).
void GeodSolveLeg(const Point& a, const Point& b, double& length, double& bearing) {
  char command[200];
  std::snprintf(command, sizeof command, "echo '%.9f %.9f %.9f %.9f' | GeodSolve -i %s -p 9", a.lat, a.lon, b.lat,
                b.lon, testing::EarthSphereForGeodSolve().c_str());
  double azi1 = NAN, azi2 = NAN;
  length = NAN;
  std::sscanf(testing::RunTool(command).c_str(), "%lf %lf %lf", &azi1, &azi2, &length);
  bearing = std::fmod(azi1 + 360.0, 360.0) * kDeg;
}

class RouteLive : public testing::LiveProgram {
 protected:
  void PrepareRoot() {
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, kLargeDataPage));
    ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kShowPositionTips, uint8_t{0}));
    for (int slot = 0; slot < 3; ++slot) {
      const std::vector<uint8_t> bytes = WaypointBytes(kPoints[slot]);
      ASSERT_TRUE(testing::PatchMemoryDatRecord(MemoryDat(), kWaypointStore, slot * kWaypointRecordSize, bytes.data(),
                                                bytes.size()));
    }
  }
};

const std::string kStart = "wait 300\nkey 13\nwait 300\nkey 13\nwait 300\nkey 13\nwait 800\n";
// MENU, "Routes" (fourth row); down to "1 Empty"; ENTER opens the editor.
const std::string kOpenEditor =
    kStart + "char m\nwait 200\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 300\nkey 0x28\nwait 200\nkey 13\nwait 300\n";
// The nearest waypoints' rows.
const gui::GuiRect kNearestRows(0, 22, 239, 220);

TEST_F(RouteLive, ARouteMadeFromThreeWaypointsIsSavedAndActivated) {
  PrepareRoot();
  // Where the nearest list shows the three, nearest first.
  const std::vector<testing::TextRows> rows = TextInkAfter(kOpenEditor + testing::kNearestWaypointsFromRouteEditor,
                                                           kNearestRows, {"RTA", "RTB", "RTC"}, BuiltInFontId::kArial15);
  for (size_t i = 0; i < rows.size(); ++i) {
    ASSERT_GE(rows[i].top, 0) << kPoints[i].name;
    if (i > 0) {
      ASSERT_GT(rows[i].top, rows[i - 1].bottom) << "nearest first";
    }
  }
  std::string script = kOpenEditor + "shot editor\n";
  for (const testing::TextRows& row : rows) script += testing::AddNearestWaypoint(row);
  script += "shot points\n";
  // MENU on the append row: "Insert WPT", "Save Route".
  script += "char m\nwait 200\nkey 0x28\nkey 13\nwait 300\nshot list\n";
  // MENU on the route: "Activate Route" is its top row; then ESC to the page.
  script += "char m\nwait 200\nkey 13\nwait 300\nshot active\nkey 0x1B\nwait 500\nshot page\nquit\n";
  ASSERT_EQ(Run(script), 0);

  EXPECT_TRUE(Shows(Shot("editor"), gui::GuiRect(0, 0, 239, 24), "Create Route", BuiltInFontId::kBArial16));
  const std::vector<uint32_t> points = Shot("points");
  for (const Point& p : kPoints) EXPECT_TRUE(Shows(points, gui::GuiRect(4, 40, 234, 198), p.name, BuiltInFontId::kArial15)) << p.name;
  const std::vector<uint32_t> list = Shot("list");
  EXPECT_TRUE(Shows(list, gui::GuiRect(0, 22, 239, 238), "1 RTA .. RTC", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(list, gui::GuiRect(0, 268, 119, 318), "2", BuiltInFontId::kArial15)) << "2 legs";
  double l1 = 0, b1 = 0, l2 = 0, b2 = 0;
  GeodSolveLeg(kPoints[0], kPoints[1], l1, b1);
  GeodSolveLeg(kPoints[1], kPoints[2], l2, b2);
  // Statute miles, two decimals, as the distance field shows them.
  char miles[16];
  std::snprintf(miles, sizeof miles, "%.2f", (l1 + l2) / 1609.344);
  EXPECT_TRUE(Shows(list, gui::GuiRect(120, 268, 239, 318), miles, BuiltInFontId::kArial15)) << miles;
  EXPECT_TRUE(Shows(Shot("active"), gui::GuiRect(0, 22, 239, 238), "1 RTA .. RTC", BuiltInFontId::kBArial15))
      << "the active route in the active font";
  EXPECT_TRUE(Shows(Shot("page"), gui::GuiRect(0, 0, 239, 22), "To:RTB", BuiltInFontId::kBArial16));

  const std::vector<StoredRoute> routes = ReadRoutes(MemoryDat().string());
  ASSERT_EQ(routes.size(), 1u) << "exactly the one route";
  const StoredRoute& r = routes[0];
  EXPECT_EQ(r.route, 0);
  EXPECT_EQ(r.legs, 2);
  EXPECT_EQ(r.reversed, 0);
  EXPECT_EQ(r.waypoints, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(r.lengths.size(), 2u);
  EXPECT_NEAR(r.lengths[0], l1, l1 * 1e-6);
  EXPECT_NEAR(r.lengths[1], l2, l2 * 1e-6);
  EXPECT_NEAR(std::remainder(r.bearings[0] - b1, 2 * kPi), 0.0, 1e-6);
  EXPECT_NEAR(std::remainder(r.bearings[1] - b2, 2 * kPi), 0.0, 1e-6);
  const std::string waypoints = testing::RunTool(std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR +
                                                 "/tests/program/memory_dat_waypoints.py' '" + MemoryDat().string() + "'");
  EXPECT_EQ(std::count(waypoints.begin(), waypoints.end(), '\n'), 3) << "no other waypoint made:\n" << waypoints;
}

struct StoredWaypoint {
  int slot = -1;
  std::string name;
  double lat = 0, lon = 0;  // radians
};

std::vector<StoredWaypoint> ReadWaypoints(const std::string& memoryDat) {
  const std::string out = testing::RunTool(std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR +
                                           "/tests/program/memory_dat_waypoints.py' '" + memoryDat + "'");
  std::vector<StoredWaypoint> waypoints;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    StoredWaypoint w;
    int icon = 0;
    in >> w.slot >> w.name >> icon >> w.lat >> w.lon;
    waypoints.push_back(w);
  }
  return waypoints;
}

// The simulator switched on from the setup menu (heading 090, 60 km/h) logs
// a walk east; on the Backtrack row ENTER opens its menu, whose "Save Trk
// to Rte" turns the track into route 1 over new "TnnPmm" waypoints.
TEST_F(RouteLive, TheSimulatedWalkIsSavedAsARoute) {
  PrepareRoot();
  std::string script = kStart + testing::StartSimulatorScript("090", "060") + "wait 3000\n";
  // MENU "Routes"; ENTER on Backtrack; "Save Trk to Rte" is the second row.
  script += "char m\nwait 200\nkey 0x28\nkey 0x28\nkey 0x28\nkey 13\nwait 300\nkey 13\nwait 300\nkey 0x28\n"
            "key 13\nwait 1000\nkey 0x28\nwait 300\nshot saved\nquit\n";
  ASSERT_EQ(Run(script), 0);

  const std::vector<StoredRoute> routes = ReadRoutes(MemoryDat().string());
  ASSERT_EQ(routes.size(), 1u);
  const StoredRoute& r = routes[0];
  ASSERT_GE(r.legs, 1);
  const std::vector<StoredWaypoint> waypoints = ReadWaypoints(MemoryDat().string());
  auto find = [&waypoints](int slot) {
    for (const StoredWaypoint& w : waypoints)
      if (w.slot == slot) return w;
    return StoredWaypoint{};
  };
  const StoredWaypoint first = find(r.waypoints.front()), last = find(r.waypoints.back());
  EXPECT_EQ(first.name.substr(0, 4), "T01P");
  EXPECT_EQ(last.name.substr(0, 4), "T01P");
  EXPECT_GT(last.lon, first.lon) << "walked east";
  const Point a{"", first.lat / kDeg, first.lon / kDeg};
  const StoredWaypoint second = find(r.waypoints[1]);
  const Point b{"", second.lat / kDeg, second.lon / kDeg};
  double length = 0, bearing = 0;
  GeodSolveLeg(a, b, length, bearing);
  EXPECT_NEAR(r.lengths[0], length, length * 1e-5);
  EXPECT_EQ(waypoints.size(), size_t(3 + r.legs + 1)) << "the three and the route's own";
  EXPECT_EQ(testing::UnwrittenWaypointBytes(MemoryDat()), std::vector<std::string>{})
      << "the track's waypoints hold no byte that nobody wrote";
  const std::string row = "1 " + first.name + " .. " + last.name;
  EXPECT_TRUE(Shows(Shot("saved"), gui::GuiRect(0, 22, 239, 238), row, BuiltInFontId::kArial15)) << row;
  EXPECT_TRUE(Shows(Shot("saved"), gui::GuiRect(0, 268, 119, 318), std::to_string(r.legs), BuiltInFontId::kArial15));
}

}  // namespace route_live
}  // namespace ostrel
