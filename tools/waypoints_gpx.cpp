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
#include <cstring>
#include <string>

#include "app/startup/program_hooks.h"
#include "desktop/gpx/device_waypoints.h"
#include "desktop/gpx/gpx_file.h"

namespace {

constexpr int kDone = 0;
constexpr int kNothingWritten = 1;
constexpr int kWrongCommandLine = 2;

constexpr const char* kUsage =
    "usage: waypoints_gpx ROOT --import FILE.gpx\n"
    "       waypoints_gpx ROOT --export FILE.gpx\n"
    "       waypoints_gpx --help\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kWrongCommandLine;
}

int Help() {
  std::printf(
      "waypoints_gpx: the waypoints and routes of a device root to and from GPX.\n"
      "\n%s\n"
      "ROOT is a device root (the folder holding DaVadero); its waypoints, routes,\n"
      "waypoint messages and track log are in DaVadero/MEMORY.DAT. The program must\n"
      "not be running on ROOT: the tool takes its lock (Ostrel.exe.lock) and\n"
      "refuses while it is held.\n"
      "\n"
      "--import FILE.gpx  reads the file's waypoints (name, position, elevation,\n"
      "    comment or else description as the message, symbol) and routes with\n"
      "    their points, and stores them in MEMORY.DAT. Names take 8 characters,\n"
      "    messages 30, in the device's letters (Windows-1252); a symbol that is\n"
      "    the English name of a waypoint icon (\"Fuel\", \"Marina\") gives that\n"
      "    icon, any other the default one. What had to change is listed; a\n"
      "    waypoint already on the device by name is told and not stored again.\n"
      "    Routes take the first free route numbers (routes have no names).\n"
      "    Everything is checked first: a damaged file, one without waypoints or\n"
      "    routes, or one past the device's room leaves MEMORY.DAT as it was.\n"
      "    MEMORY.DAT is replaced whole (written beside it, then renamed).\n"
      "--export FILE.gpx  writes a new GPX 1.1 file (an existing one is not\n"
      "    replaced): the user waypoints, the routes in use as \"Route N\" with\n"
      "    their points, and the track log as the track \"Track log\". ROOT is\n"
      "    not changed.\n"
      "\n"
      "Exit status: 0 done; 1 nothing written (the message says why); 2 a wrong\n"
      "command line.\n",
      kUsage);
  return kDone;
}

int Import(ostrel::desktop::DeviceRoot&, const std::string& file) {
  using namespace ostrel::desktop;
  std::string error;
  GpxContents contents;
  ImportReport report;
  if (!ReadGpxFile(file, contents, error) || !ImportGpx(contents, report, error)) {
    std::fprintf(stderr, "waypoints_gpx: %s; nothing written\n", error.c_str());
    return kNothingWritten;
  }
  std::printf("imported %s: %d waypoints, %d routes\n", file.c_str(), report.waypointsAdded, report.routesAdded);
  if (!report.existing.empty()) std::printf("not stored again:\n");
  for (const std::string& line : report.existing) std::printf("  %s\n", line.c_str());
  if (!report.changes.empty()) std::printf("changed:\n");
  for (const std::string& line : report.changes) std::printf("  %s\n", line.c_str());
  return kDone;
}

int Export(ostrel::desktop::DeviceRoot& root, const std::string& file) {
  using namespace ostrel::desktop;
  std::string error;
  const GpxContents contents = root.Read();
  if (!WriteGpxFile(file, contents, error)) {
    std::fprintf(stderr, "waypoints_gpx: %s; nothing written\n", error.c_str());
    return kNothingWritten;
  }
  std::printf("exported %s: %zu waypoints, %zu routes, %zu track points\n", file.c_str(), contents.waypoints.size(),
              contents.routes.size(), contents.tracks.empty() ? size_t(0) : contents.tracks[0].points.size());
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, importFile, exportFile;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Help();
    if (std::strcmp(argv[i], "--import") == 0 || std::strcmp(argv[i], "--export") == 0) {
      if (i + 1 >= argc || !importFile.empty() || !exportFile.empty()) return Usage();
      (argv[i][2] == 'i' ? importFile : exportFile) = argv[i + 1];
      ++i;
    } else if (argv[i][0] == '-' || !root.empty()) {
      return Usage();
    } else {
      root = argv[i];
    }
  }
  if (root.empty() || (importFile.empty() && exportFile.empty())) return Usage();
  // A store that MEMORY.DAT could not carry ends the tool as it ends the
  // program (told on standard error).
  if (!ostrel::InstallProgramHooks()) return kNothingWritten;
  ostrel::desktop::DeviceRoot device;
  std::string error;
  if (!device.Open(root, error)) {
    std::fprintf(stderr, "waypoints_gpx: %s; nothing written\n", error.c_str());
    return kNothingWritten;
  }
  return importFile.empty() ? Export(device, exportFile) : Import(device, importFile);
}
