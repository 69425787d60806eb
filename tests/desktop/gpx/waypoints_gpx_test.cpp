// waypoints_gpx as a user runs it, with gpsbabel as the other side: the GPX
// gpsbabel makes from a CSV imports with its names and positions (as the
// program's own MEMORY.DAT load reads them back), gpsbabel reads the export's
// waypoints, route and track, and every refusal leaves MEMORY.DAT as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "session/device_root.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/warm_start.h"
#include "navigation/fix/position_fix.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/track/track_logging.h"
#include "platform/storage/device_root.h"
#include "platform/win/instance_lock.h"
#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::TestRoot;

// The tool is run as the built binary in a process of its own, so its argument handling, exit
// codes and printed messages are under test along with the import. What the tests and the tool
// share is the root folder on disk.
const std::string kTool = std::string(OSTREL_BINARY_DIR) + "/waypoints_gpx";
// Radians in one degree. Waypoint records and fixes hold radians while GPX, CSV and the expected
// tables hold degrees, so a stored value is divided by this and a fix is multiplied by it.
constexpr double kRadian = std::numbers::pi / 180.0;

// The result of a finished command. The code starts at -1, which equals none of the exit codes the
// tests expect (0, 1 and 2), so a run that was not filled in cannot pass for a finished one.
struct ToolRun {
  int code = -1;
  std::string output;  // standard output and error
};

// A command line through bash (standard error after the output).
ToolRun Shell(const std::vector<std::string>& args) {
  // bash takes the word after the script as $0 and the rest as "$@", so paths and names with
  // blanks reach the command unsplit. Without pipefail the exit code would be sed's 0 even when
  // the command failed. sed turns an empty line into one blank, because an empty line would end
  // the line reader early and lose the output after it.
  std::vector<std::string> command = {"/bin/bash", "-c", "set -o pipefail; \"$0\" \"$@\" 2>&1 | sed -e 's/^$/ /'"};
  command.insert(command.end(), args.begin(), args.end());
  ChildProcess child(command);
  ToolRun run;
  // The output is read before the exit code is asked for: a child that still has text to write
  // into a full pipe could not exit.
  for (const std::string& line : child.Lines(60000)) run.output += line + "\n";
  run.code = child.WaitFor(60000);
  return run;
}

// Runs the tool with the root first, then the mode, then the GPX file. With --import the file is
// read, with --export it is created and must not exist yet.
ToolRun Tool(const fs::path& root, const char* mode, const fs::path& file) {
  return Shell({kTool, root.string(), mode, file.string()});
}

// Reads in binary mode, so two results compare byte for byte. A file that cannot be opened gives
// an empty string, so a caller first makes sure that the file was written.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A point as gpsbabel lists it: degrees, and a name in UTF-8. The name stays empty where the
// listing has no quoted name cell.
struct CsvPoint {
  std::string name;
  double latitude = 0, longitude = 0;
};

// gpsbabel's unicsv lines (No,Latitude,Longitude,Name,...) of a GPX file;
// extra selects routes (-r) or tracks (-t).
std::vector<CsvPoint> GpsbabelPoints(const fs::path& gpx, const std::string& extra) {
  std::vector<std::string> args = {OSTREL_GPSBABEL};
  // gpsbabel works through its options in order, so the choice of routes or tracks stands before
  // the input it applies to, and the filter below stands between input and output.
  if (!extra.empty()) args.push_back(extra);
  for (const char* a : {"-i", "gpx", "-f"}) args.push_back(a);
  args.push_back(gpx.string());
  // The export holds waypoints beside its route and track. Dropping them here leaves the route's
  // or the track's points alone in the list, so that their count and order can be checked.
  if (!extra.empty()) {
    for (const char* a : {"-x", "nuketypes,waypoints"}) args.push_back(a);
  }
  for (const char* a : {"-o", "unicsv", "-F", "-"}) args.push_back(a);
  const ToolRun run = Shell(args);
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
  // the points.
  EXPECT_EQ(run.code, 0) << run.output;
  std::vector<CsvPoint> points;
  std::istringstream lines(run.output);
  std::string line;
  // The first line names the columns. rfind with position 0 tests for a prefix, so further columns
  // after the longitude do not matter.
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("No,Latitude,Longitude", 0), 0u) << run.output;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    // A plain split at commas that knows nothing of quotes: a name with a comma in it would fall
    // apart, so test points read through here need names without one.
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    // A line with fewer than three cells has no position, such as the single blank that Shell puts
    // in place of an empty line; stod would throw on it.
    if (fields.size() < 3) continue;
    CsvPoint point;
    point.latitude = std::stod(fields[1]);
    point.longitude = std::stod(fields[2]);
    // The quotes around a name are taken off: "R1" with its quotes has 4 characters, and substr(1,
    // 2) leaves R1. The test for at least 2 characters keeps size() - 2 from wrapping around.
    if (fields.size() > 3 && fields[3].size() >= 2 && fields[3].front() == '"') {
      point.name = fields[3].substr(1, fields[3].size() - 2);
    }
    points.push_back(point);
  }
  return points;
}

// The stored user waypoints as the program's MEMORY.DAT load gives them.
struct Stored {
  std::string name;  // device code page
  double latitude = 0, longitude = 0;
  int icon = 0;
  std::string message;
};
std::vector<Stored> LoadStored(const fs::path& root) {
  // The load runs in the test's own process and fills its global stores from the file on disk, so
  // it shows what the program would find there. Later calls on the stores, such as
  // GetRouteRecords, read what this load left.
  storage::SetDeviceRoot(root);
  EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  std::vector<Stored> stored;
  for (int slot = 0; slot < kUserWaypointSlots; ++slot) {
    WaypointRecord record{};
    // Get returns 0 for a slot without a waypoint. Such slots are passed over, so an index into
    // the result is the place among the stored waypoints and not a slot number.
    if (WaypointStore::Get(record, slot) == 0) continue;
    // The length is bounded because a name that fills its field need not end in a zero byte;
    // "Pumphous" uses all 8 characters.
    Stored s{std::string(record.name, strnlen(record.name, kWaypointNameLength)), record.latitude / kRadian,
             record.longitude / kRadian, record.icon, ""};
    char message[kWaypointMessageLength];
    if (WaypointMessageStore::Get(slot, message) != 0) {
      // The message is taken at its full fixed length and the blanks at its end are cut off. With
      // nothing but blanks find_last_not_of gives npos, npos + 1 is 0, and erase(0) leaves an
      // empty string.
      s.message = std::string(message, sizeof message);
      s.message.erase(s.message.find_last_not_of(' ') + 1);
    }
    stored.push_back(s);
  }
  return stored;
}

// gtest builds a new fixture object for each test, so each one starts on its own root and none
// sees waypoints another has imported.
class WaypointsGpxTest : public ::testing::Test {
 protected:
  fs::path File(const std::string& name) const { return root_.Path() / name; }
  // gpsbabel's GPX of a CSV; transform makes a route of its points.
  fs::path GpxOfCsv(const std::string& name, const std::string& csv, bool route = false) {
    Write(File(name + ".csv"), csv);
    std::vector<std::string> args = {OSTREL_GPSBABEL, "-i", "unicsv", "-f", File(name + ".csv").string()};
    // The filter builds a route from the waypoints and then deletes those waypoints, so the GPX
    // brings its points to the import as route points alone.
    if (route) {
      args.push_back("-x");
      args.push_back("transform,rte=wpt,del");
    }
    // The output options come last, as gpsbabel writes what the options before them have produced.
    for (const std::string& a : {std::string("-o"), std::string("gpx"), std::string("-F"), File(name + ".gpx").string()})
      args.push_back(a);
    const ToolRun run = Shell(args);
    EXPECT_EQ(run.code, 0) << run.output;
    return File(name + ".gpx");
  }
  TestRoot root_;
};

// Names past the device's 8 characters, a letter outside ASCII, a symbol
// with an icon and one without, a message past 30 characters.
constexpr const char* kWaypointsCsv =
    "name,lat,lon,alt,comment,symbol\n"
    "HYDRANT1,-33.865,151.2094,12.5,Check the valve,Fuel\n"
    "Pumphouse Main Street,-33.866,151.2101,20,A comment much longer than thirty characters,Flag\n"
    "Z\xC3\xBCrich Nord,47.41,8.55,400,,Marina\n";

// The steps build on one another in one root: three waypoints, then a track saved by the program's
// own code, then a route with three more points. The six stored waypoints, the route and the track
// are then read both by the program's load and by gpsbabel from one export, which also shows that
// the second import kept what was there.
TEST_F(WaypointsGpxTest, GpsbabelGpxImportsAndGpsbabelReadsTheExportWithItsRouteAndTrack) {
  const ToolRun imported = Tool(root_.Path(), "--import", GpxOfCsv("points", kWaypointsCsv));
  ASSERT_EQ(imported.code, 0) << imported.output;
  EXPECT_NE(imported.output.find("\"Pumphouse Main Street\" -> \"Pumphous\" (cut to 8 characters)"), std::string::npos)
      << imported.output;
  EXPECT_NE(imported.output.find("symbol \"Flag\" has no icon on the device: Default"), std::string::npos);
  // The first 30 characters of the comment end inside "thirty", which gives "A comment much longer
  // than thi".
  EXPECT_NE(imported.output.find("-> \"A comment much longer than thi\" (cut to 30 characters)"), std::string::npos);
  // A track log on the root, saved as the program saves it.
  LoadStored(root_.Path());
  SetWarmStartMarker(1);
  // Empties the log so that it holds just the four points appended below, the number the exported
  // track is checked for.
  track_log::Clear();
  // Four fixes one second apart, each 0.001 degree further south and east: k = 3 lies at -33.873,
  // 151.203. The fix holds radians, hence the factor.
  for (int k = 0; k < 4; ++k) {
    PositionFix fix{};
    fix.latitude = (-33.87 - 0.001 * k) * kRadian;
    fix.longitude = (151.2 + 0.001 * k) * kRadian;
    fix.week = 2300;
    fix.secondsOfWeek = 1000.0 + k;
    fix.valid = 1;
    track_log::Append(fix, 100.0f * float(k));
  }
  // The track has to be on disk before the next run of the tool, which is another process and sees
  // MEMORY.DAT but not this process's stores.
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  SetWarmStartMarker(0);

  const ToolRun route = Tool(root_.Path(), "--import",
                         GpxOfCsv("route", "name,lat,lon\nR1,-33.90,151.10\nR2,-33.91,151.11\nR3,-33.92,151.12\n", true));
  ASSERT_EQ(route.code, 0) << route.output;
  EXPECT_NE(route.output.find("3 waypoints, 1 routes"), std::string::npos) << route.output;

  // What the program reads: names in its code page within 8 bytes.
  const std::vector<Stored> stored = LoadStored(root_.Path());
  // The rows stand in the order of the imports. "Flag" has no icon and gives 0, Fuel gives 14 and
  // Marina 22. In the device's code page the u with its dots is the single byte FC, so "Z\xFCrich
  // N" is exactly 8 bytes long, where UTF-8 would need 9.
  const std::vector<Stored> expected = {
      {"HYDRANT1", -33.865, 151.2094, 14, "Check the valve"},
      {"Pumphous", -33.866, 151.2101, 0, "A comment much longer than thi"},
      {"Z\xFCrich N", 47.41, 8.55, 22, ""},
      {"R1", -33.90, 151.10, 0, ""},
      {"R2", -33.91, 151.11, 0, ""},
      {"R3", -33.92, 151.12, 0, ""},
  };
  ASSERT_EQ(stored.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(stored[i].name, expected[i].name) << i;
    EXPECT_NEAR(stored[i].latitude, expected[i].latitude, 1e-9) << i;
    EXPECT_NEAR(stored[i].longitude, expected[i].longitude, 1e-9) << i;
    EXPECT_EQ(stored[i].icon, expected[i].icon) << i;
    EXPECT_EQ(stored[i].message, expected[i].message) << i;
  }
  EXPECT_EQ(GetRouteRecords()[0].inUse, 1);
  // Three route points make two legs.
  EXPECT_EQ(GetRouteRecords()[0].legCount, 2);

  // gpsbabel reads the export back: the same names and positions.
  const fs::path out = File("out.gpx");
  const ToolRun exported = Tool(root_.Path(), "--export", out);
  ASSERT_EQ(exported.code, 0) << exported.output;
  const std::vector<CsvPoint> waypoints = GpsbabelPoints(out, "");
  ASSERT_EQ(waypoints.size(), expected.size());
  // The same names in UTF-8 as GPX holds them: the byte FC of the code page has become C3 BC.
  const std::string utf8Names[] = {"HYDRANT1", "Pumphous", "Z\xC3\xBCrich N", "R1", "R2", "R3"};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(waypoints[i].name, utf8Names[i]) << i;
    // The tolerance is wider than the 1e-9 used for the stores, since these positions have also
    // gone through decimal text in the GPX and in gpsbabel's listing.
    EXPECT_NEAR(waypoints[i].latitude, expected[i].latitude, 1e-6) << i;
    EXPECT_NEAR(waypoints[i].longitude, expected[i].longitude, 1e-6) << i;
  }
  const std::vector<CsvPoint> routePoints = GpsbabelPoints(out, "-r");
  ASSERT_EQ(routePoints.size(), 3u);
  // The route's points are the last three of the six names, so point k is name 3 + k.
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(routePoints[k].name, utf8Names[3 + k]);
  const std::vector<CsvPoint> track = GpsbabelPoints(out, "-t");
  ASSERT_EQ(track.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    // 1e-5 degree is about a metre and a hundredth of the step between two points, so a missing or
    // swapped point still fails.
    EXPECT_NEAR(track[k].latitude, -33.87 - 0.001 * double(k), 1e-5) << k;
    EXPECT_NEAR(track[k].longitude, 151.2 + 0.001 * double(k), 1e-5) << k;
  }

  // The same file again: told, nothing stored twice; an export never
  // replaces a file.
  const ToolRun again = Tool(root_.Path(), "--import", File("points.gpx"));
  // Finding nothing new is a success with exit code 0, not a refusal.
  ASSERT_EQ(again.code, 0) << again.output;
  EXPECT_NE(again.output.find("0 waypoints, 0 routes"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("\"Pumphouse Main Street\": on the device already as \"Pumphous\""), std::string::npos);
  EXPECT_EQ(LoadStored(root_.Path()).size(), expected.size());
  // The bytes are kept from before the second export, so a file that was cut short or rewritten
  // would show, and not just a wrong exit code.
  const std::string before = Read(out);
  EXPECT_EQ(Tool(root_.Path(), "--export", out).code, 1);
  EXPECT_EQ(Read(out), before);
}

// Wraps elements in a GPX 1.1 document. An empty body gives a well-formed file without points,
// which one of the refusals below needs.
std::string Gpx(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
         body + "</gpx>\n";
}

// Makes a route of named points at different places by writing digits after "-33.": point 0 is at
// -33.100 and point 31 at -33.131. Called with 32 it goes one past the 31 points a route takes.
std::string LongRoute(int points) {
  std::string body = "<rte><name>long</name>\n";
  for (int k = 0; k < points; ++k) {
    body += "<rtept lat=\"-33." + std::to_string(100 + k) + "\" lon=\"151.1\"><name>P" + std::to_string(k) +
            "</name></rtept>\n";
  }
  return body + "</rte>\n";
}

// The first import gives the root a good MEMORY.DAT, whose bytes are what each refusal is compared
// with.
TEST_F(WaypointsGpxTest, ADamagedFileOrAHeldLockIsRefusedWithItsReasonAndNothingWritten) {
  ASSERT_EQ(Tool(root_.Path(), "--import", GpxOfCsv("points", kWaypointsCsv)).code, 0);
  const std::string memoryDat = root_.ReadFile("DaVadero/MEMORY.DAT");
  struct Case {
    const char* what;
    std::string file;
    const char* message;
    bool lockHeld = false;
  };
  // A row has one thing wrong and the piece of output that must name it. "nan" does parse as a
  // number and so falls to the range check, while "45.r5" and "2,5" are refused as text that is no
  // number.
  const Case cases[] = {
      {"latitude not a number", Gpx("<wpt lat=\"nan\" lon=\"151\"><name>A</name></wpt>\n"),
       "waypoint 1 (\"A\"): latitude nan is not one of -90..90 degrees"},
      // OGR's driver left out a point without its longitude and read
      // "45.r5" as 45 (found by the gpx_import fuzz target).
      {"a waypoint without its longitude",
       Gpx("<wpt lat=\"1\"><name>A</name></wpt>\n<wpt lat=\"2\" lon=\"2\"><name>B</name></wpt>\n"),
       "waypoint 1: its longitude is missing"},
      {"a latitude that is no number", Gpx("<wpt lat=\"45.r5\" lon=\"16\"><name>A</name></wpt>\n"),
       "waypoint 1: its latitude \"45.r5\" is not a number"},
      {"a route point's longitude that is no number",
       Gpx("<rte><name>r</name><rtept lat=\"1\" lon=\"1\"/><rtept lat=\"2\" lon=\"2,5\"/></rte>\n"),
       "route point 2: its longitude \"2,5\" is not a number"},
      {"latitude past the pole", Gpx("<wpt lat=\"91\" lon=\"151\"><name>A</name></wpt>\n"),
       "latitude 91 is not one of -90..90 degrees"},
      {"longitude past 180", Gpx("<wpt lat=\"1\" lon=\"-181\"><name>A</name></wpt>\n"),
       "longitude -181 is not one of -180..180 degrees"},
      {"a huge name", Gpx("<wpt lat=\"1\" lon=\"1\"><name>" + std::string(100000, 'x') + "</name></wpt>\n"),
       "waypoint 1: its name is 100000 bytes long; a GPX text here takes at most 1024"},
      {"an elevation the device does not take", Gpx("<wpt lat=\"1\" lon=\"1\"><ele>99999</ele><name>A</name></wpt>\n"),
       "is not one the device takes (-200..60960 m)"},
      {"no waypoints", Gpx(""), "the file has no waypoints and no routes"},
      {"not GPX", "this is no GPX\n", "not a GPX file OGR reads"},
      {"a route past 31 points", Gpx(LongRoute(32)), "route 1 (\"long\") has 32 points; a route on the device has 2 to 31"},
      {"the lock held", Gpx("<wpt lat=\"1\" lon=\"1\"><name>NEW</name></wpt>\n"), "the program is running on", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = File("case.gpx");
    Write(file, c.file);
    win::InstanceLock lock;
    // The test process takes the lock itself, and the tool, being another process, meets it as
    // held. The root is set first because the lock belongs to it; Acquire returns 0 when the lock
    // is taken.
    if (c.lockHeld) {
      storage::SetDeviceRoot(root_.Path());
      ASSERT_EQ(lock.Acquire(session::kInstanceLockName), 0u);
    }
    const ToolRun run = Tool(root_.Path(), "--import", file);
    // 1 is the code for a refusal; a wrong command line gives 2, as the help test checks.
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("nothing written"), std::string::npos) << run.output;
    EXPECT_EQ(root_.ReadFile("DaVadero/MEMORY.DAT"), memoryDat);
  }
  // A MEMORY.DAT whose waypoints the start-up would reset is not saved back
  // (the stored waypoints would be lost).
  std::string damaged = memoryDat;
  // Changes a byte at the place the file's directory gives for the waypoint block. An exclusive or
  // with a value other than 0 changes the byte whatever it was.
  damaged[testing::DirectoryEntry(testing::kWaypointBlockId).offset] ^= 0x5a;
  root_.WriteFile("DaVadero/MEMORY.DAT", damaged);
  const ToolRun refused = Tool(root_.Path(), "--import", File("points.gpx"));
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.output.find("its waypoints do not pass the program's checks"), std::string::npos) << refused.output;
  // The damaged file stays as it is, neither repaired nor replaced.
  EXPECT_EQ(root_.ReadFile("DaVadero/MEMORY.DAT"), damaged);
  // Held, the lock keeps an export from starting as well.
  win::InstanceLock lock;
  // The device root set in the last row of the table is still in force, so this is the lock of the
  // same root.
  ASSERT_EQ(lock.Acquire(session::kInstanceLockName), 0u);
  EXPECT_EQ(Tool(root_.Path(), "--export", File("held.gpx")).code, 1);
  EXPECT_FALSE(fs::exists(File("held.gpx")));
}

// Help needs no root, hence a plain TEST. A mode without its root and file is an error of usage
// and gives 2.
TEST(WaypointsGpxTool, HelpSaysWhatItReadsAndWrites) {
  const ToolRun help = Shell({kTool, "--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* text : {"--import FILE.gpx", "--export FILE.gpx", "MEMORY.DAT", "Ostrel.exe.lock", "Track log"}) {
    EXPECT_NE(help.output.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(Shell({kTool, "--import"}).code, 2);
}


// A point named like a stored waypoint (or like one the file gave before)
// is that waypoint only at its place: elsewhere it keeps its own position
// under a new name, listed with how far the other is; blanks trimmed from
// a name and the file's tracks, which are not imported, are listed too.
TEST_F(WaypointsGpxTest, APointNamedLikeAnotherElsewhereKeepsItsPositionAndEveryChangeIsListed) {
  ASSERT_EQ(Tool(root_.Path(), "--import", GpxOfCsv("points", kWaypointsCsv)).code, 0);
  const fs::path file = File("plan.gpx");
  // Order and places carry the cases. PUMP is first given at -33.80, so the route's PUMP at -33.70
  // clashes with a point of the file, while its HYDRANT1 at -35.57 clashes with a stored one. The
  // last two route points repeat a name at its own place and must be taken as the same waypoint.
  Write(file, Gpx("<wpt lat=\"-33.865\" lon=\"151.2094\"><name>HYDRANT1</name></wpt>\n"
                  "<wpt lat=\"-33.80\" lon=\"151.0\"><name>PUMP</name></wpt>\n"
                  "<rte><name>survey</name>\n"
                  "<rtept lat=\"-35.57\" lon=\"151.2094\"><name>HYDRANT1</name></rtept>\n"
                  "<rtept lat=\"-33.90\" lon=\"151.10\"><name>  R9 </name></rtept>\n"
                  "<rtept lat=\"-33.70\" lon=\"151.0\"><name>PUMP</name></rtept>\n"
                  "<rtept lat=\"-33.80\" lon=\"151.0\"><name>PUMP</name></rtept>\n"
                  "<rtept lat=\"-33.865\" lon=\"151.2094\"><name>HYDRANT1</name></rtept>\n"
                  "</rte>\n"
                  "<trk><name>walk</name><trkseg><trkpt lat=\"-33.1\" lon=\"151.1\"/><trkpt lat=\"-33.2\" "
                  "lon=\"151.1\"/></trkseg></trk>\n"));
  const ToolRun run = Tool(root_.Path(), "--import", file);
  ASSERT_EQ(run.code, 0) << run.output;
  // The distances follow from the latitudes at some 111 km a degree: -33.865 to -35.57 is 1.705
  // degrees or 190 km, and -33.80 to -33.70 is 11 km. "HYDRANT1" fills 8 characters and loses two
  // for "~1", whereas "PUMP" has room for it.
  for (const char* told :
       {"waypoint 1 \"HYDRANT1\": on the device already as \"HYDRANT1\", not stored again",
        "route 1 point 1 name: \"HYDRANT1\" -> \"HYDRAN~1\" (a stored waypoint has that name, 190 km away)",
        "route 1 point 2 name: \"  R9 \" -> \"R9\" (blanks at its ends removed)",
        "route 1 point 3 name: \"PUMP\" -> \"PUMP~1\" (another waypoint of the file has that name, 11 km away)",
        "not imported:\n  track 1 \"walk\" (2 points): not imported (the device's track log is its own)",
        "imported " }) {
    EXPECT_NE(run.output.find(told), std::string::npos) << told << "\n" << run.output;
  }
  // The four new ones are PUMP, HYDRAN~1, R9 and PUMP~1; HYDRANT1 was stored before.
  EXPECT_NE(run.output.find("4 waypoints, 1 routes"), std::string::npos) << run.output;

  // The route runs through each point's own position.
  const fs::path out = File("back.gpx");
  ASSERT_EQ(Tool(root_.Path(), "--export", out).code, 0);
  const std::vector<CsvPoint> route = GpsbabelPoints(out, "-r");
  const CsvPoint expected[] = {{"HYDRAN~1", -35.57, 151.2094}, {"R9", -33.90, 151.10}, {"PUMP~1", -33.70, 151.0},
                               {"PUMP", -33.80, 151.0},        {"HYDRANT1", -33.865, 151.2094}};
  // The sizes are compared with ASSERT first, so the loop cannot index past the expected points.
  ASSERT_EQ(route.size(), std::size(expected));
  for (size_t k = 0; k < route.size(); ++k) {
    EXPECT_EQ(route[k].name, expected[k].name) << k;
    EXPECT_NEAR(route[k].latitude, expected[k].latitude, 1e-6) << k;
    EXPECT_NEAR(route[k].longitude, expected[k].longitude, 1e-6) << k;
  }
}

// A save without room, on a root without MEMORY.DAT: the tool leaves none
// (the program's save keeps the blocks that fit; a tool's is whole or
// nothing), and says it could not write it.
TEST_F(WaypointsGpxTest, AnImportWithoutRoomForMemoryDatLeavesNone) {
  const fs::path gpx = GpxOfCsv("points", kWaypointsCsv);
  // Removed after the GPX is made, so that a file found at the end can come only from the import.
  fs::remove(root_.Internal() / "MEMORY.DAT");
  // The limit is set in an inner shell, which exec then replaces with the tool, so the limit holds
  // for the tool and its exit code comes through. bash counts in blocks of 1024 bytes, so a file
  // may grow to 102400 bytes. A process that lets the limit's signal kill it would not give the
  // code 1 expected below.
  const ToolRun run = Shell({"/bin/bash", "-c", "ulimit -f 100; exec \"$0\" \"$@\"", kTool, root_.Path().string(),
                             "--import", gpx.string()});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("MEMORY.DAT could not be written"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(root_.Internal() / "MEMORY.DAT"));
}

}  // namespace
}  // namespace ostrel
