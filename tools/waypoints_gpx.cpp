// Waypoints and routes between a device root and GPX, through OGR's GPX
// driver.
//
//   waypoints_gpx ROOT --import FILE.gpx
//   waypoints_gpx ROOT --export FILE.gpx
//   waypoints_gpx --help
//
// The root's stores are read and written with the program's own MEMORY.DAT
// load and save, under the program's single-instance lock.
#include <cstdio>
#include <string>

#include "desktop/common/tool_command_line.h"
#include "desktop/gpx/device_waypoints.h"
#include "desktop/gpx/gpx_file.h"
#include "session/device_session.h"
#include "session/session_hooks.h"

namespace {

using ostrel::desktop::ToolHelp;
using ostrel::desktop::ToolOption;

// Both statuses are repeated as plain text in kHelp, so a change here must be made there too.
constexpr int kDone = 0;
constexpr int kNothingWritten = 1;

// main looks the options up by the same literals, so a renamed option must change here, in
// kOptions and in main.
constexpr const char* kUsage[] = {"ROOT --import FILE.gpx", "ROOT --export FILE.gpx"};
constexpr ToolOption kOptions[] = {
    {"--import", "FILE.gpx",
     "reads the file's waypoints (name, position, elevation,\n"
     "comment or else description as the message, symbol) and routes with\n"
     "their points, and stores them in MEMORY.DAT. Names take 8 characters,\n"
     "messages 30, in the device's letters (Windows-1252); a symbol that is\n"
     "the English name of a waypoint icon (\"Fuel\", \"Marina\") gives that\n"
     "icon, any other the default one. What had to change is listed; a\n"
     "waypoint already on the device by name and place is told and not\n"
     "stored again; a point of a stored waypoint's name elsewhere (a route\n"
     "point too) keeps its position under a new name, listed. Tracks are\n"
     "not imported, and listed.\n"
     "Routes take the first free route numbers (routes have no names).\n"
     "Everything is checked first: a damaged file, one without waypoints or\n"
     "routes, or one past the device's room leaves MEMORY.DAT as it was.\n"
     "MEMORY.DAT is replaced whole (written beside it, then renamed)."},
    {"--export", "FILE.gpx",
     "writes a new GPX 1.1 file (an existing one is not\n"
     "replaced): the user waypoints, the routes in use as \"Route N\" with\n"
     "their points, and the track log as the track \"Track log\". ROOT is\n"
     "not changed."},
};
constexpr ToolHelp kHelp{
    "waypoints_gpx",
    "the waypoints and routes of a device root to and from GPX.",
    kUsage,
    "ROOT, a device root (the folder holding DaVadero): its waypoints, routes,\n"
    "waypoint messages and track log in DaVadero/MEMORY.DAT; with --import\n"
    "FILE.gpx, through OGR's GPX driver.",
    "with --import, ROOT's DaVadero/MEMORY.DAT; with --export, FILE.gpx.",
    kOptions,
    "0 done; 1 nothing written (the message says why); 2 a wrong\ncommand line.",
    "The program must not be running on ROOT: the tool takes its lock\n"
    "(Ostrel.exe.lock) and refuses while it is held."};

// Needs a device whose stores main has already loaded. A failure is told on standard error, the
// report on standard output.
int Import(ostrel::session::DeviceSession& device, const std::string& file) {
  using namespace ostrel::desktop;
  std::string error;
  GpxContents contents;
  GpxImportReport report;
  // ImportGpx runs only when ReadGpxFile has succeeded, so an unreadable file does not reach the
  // device. Both share one error string, which then holds the reason of the step that failed.
  if (!ReadGpxFile(file, contents, error) || !ImportGpx(device, contents, report, error)) {
    std::fprintf(stderr, "waypoints_gpx: %s; nothing written\n", error.c_str());
    return kNothingWritten;
  }
  std::printf("imported %s: %d waypoints, %d routes\n", file.c_str(), report.waypointsAdded, report.routesAdded);
  // Each heading is printed only for a list with entries, while its loop runs zero times on an
  // empty one: two changes and nothing else give "changed:" and two indented lines.
  if (!report.existing.empty()) std::printf("not stored again:\n");
  for (const std::string& line : report.existing) std::printf("  %s\n", line.c_str());
  if (!report.changes.empty()) std::printf("changed:\n");
  for (const std::string& line : report.changes) std::printf("  %s\n", line.c_str());
  if (!report.leftOut.empty()) std::printf("not imported:\n");
  for (const std::string& line : report.leftOut) std::printf("  %s\n", line.c_str());
  return kDone;
}

// Takes the device as const: its contents are gathered once, and both the file and the counts told
// afterwards come from that one gathering.
int Export(const ostrel::session::DeviceSession& device, const std::string& file) {
  using namespace ostrel::desktop;
  std::string error;
  const GpxContents contents = ReadDeviceWaypoints(device);
  if (!WriteGpxFile(file, contents, error)) {
    std::fprintf(stderr, "waypoints_gpx: %s; nothing written\n", error.c_str());
    return kNothingWritten;
  }
  // Only the first track's points are counted; without a track the count is 0 and tracks[0] is not
  // touched. size_t(0) gives both arms the type that %zu expects.
  std::printf("exported %s: %zu waypoints, %zu routes, %zu track points\n", file.c_str(), contents.waypoints.size(),
              contents.routes.size(), contents.tracks.empty() ? size_t(0) : contents.tracks[0].points.size());
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::CatchFileSizeSignal();
  ostrel::desktop::ToolCommandLine command;
  // Everything below runs only on an accepted command line; the unchecked Operands()[0] relies on
  // that.
  if (!command.Read(argc, argv, kHelp, 1, 1)) return command.ExitStatus();
  const std::string root = command.Operands()[0];
  const std::string importFile = command.Value("--import").value_or("");
  const std::string exportFile = command.Value("--export").value_or("");
  // Exactly one option must be given: with neither, both strings are empty, with both, neither is,
  // and either way the comparison is true. An option with an empty value counts as not given.
  if (importFile.empty() == exportFile.empty()) {
    return ostrel::desktop::WrongCommandLine(kHelp, "give --import FILE.gpx or --export FILE.gpx");
  }
  // A store that MEMORY.DAT could not carry ends the tool as it ends the
  // program (told on standard error).
  if (!ostrel::InstallSessionHooks()) return kNothingWritten;
  ostrel::session::DeviceSession device;
  std::string error;
  // The stores are loaded only once the root has opened, and both steps must succeed before either
  // direction starts.
  if (!device.Open(root, error) || !device.LoadStores(error)) {
    std::fprintf(stderr, "waypoints_gpx: %s; nothing written\n", error.c_str());
    return kNothingWritten;
  }
  // Just one of the two names is set by now, so an empty importFile means an export.
  return importFile.empty() ? Export(device, exportFile) : Import(device, importFile);
}
