// The map builder on extracts of 1, 100, 1,000, 8,000 and 32,000 towns of
// scripts/osm_towns.py (100 towns: 100 times the tests' town; each written
// once into the build tree and kept), side by side with ogr2ogr converting
// the same PBF to a GeoPackage, and the render of the built map's densest
// view beside the same view of a one-town map. The long form
// (OSTREL_BENCH_LONG set) adds 100,000 towns, a small country; the short
// run CTest makes builds 1 and 4. Every child runs on the cores this
// program is given (taskset -c 0,1 gives two): the builder builds its
// detail maps on as many threads, ogr2ogr uses them as it does.
//
// The builder and ogr2ogr each run as a child process, one after the other
// in every iteration, so that all meet the same load: the builder tool
// (map_build --osm PBF ROOT) as a user runs it, and the library's reading,
// building and installing in this program started again as
// "map_build_bench --build-child PBF ROOT", a fresh process that reports
// how long each phase took. Each child's wall time is taken from its start to
// wait4's return, and its peak resident memory is the ru_maxrss wait4 gives
// for that child (the kernel's high-water mark of its resident set, in KB,
// the larger of its own and those of any children it waited for; these
// programs start none): exact for each process, with nothing of this
// process in it. The goals:
// the builder takes no longer than ogr2ogr and peaks under 1 GB; the label
// says whether they are met and what differs between the two. The child's
// own phases (read, build, write) come back in a report file in its root.
//
// What differs: both read the same PBF on the same cores and write a file
// of about the same size (16 MB at 1,000 towns), and both start with the
// same libraries loaded (GDAL's). ogr2ogr copies the extract's features and
// tags into a GeoPackage's tables (with their spatial indexes) as they
// come; the builder also joins the streets, places the houses, cuts the
// region into maps, finds where names go and writes the name and address
// tables, and it flushes each file to the disk before renaming it into
// place (fsync), which ogr2ogr does not do.
//
// The render: the map set of the 100 towns beside a smaller map of the same
// objects in view, each opened from its device root as start-up opens it,
// centred on a town (the big map's middle one) at one zoom level, rendered
// the same number of times. At the level where the big map draws the most
// objects (its densest view, several towns in it) the peer is the map the
// builder tool makes of the same extract cut to that view's ground
// (--bbox): the same objects in view, none beyond. At the level where the
// one-town map draws the most (the town whole) the peer is the one-town
// map: the same objects in both. The cost of a view should follow what is
// in view: the big map's time per drawn object within 1.5 times the
// peer's. Each is timed with the dynamic labels as the zoom level sets them
// and without them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/program_runs.h"
#include "bench/quick_run.h"
#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapimage/map_image.h"
#include "desktop/mapwrite/map_install.h"
#include "desktop/osm/cores_given.h"
#include "desktop/osm/osm_extract_reader.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/render_state.h"
#include "mapview/screen/map_startup.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"
#include "tests/build_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel;
using Clock = std::chrono::steady_clock;

constexpr int kTowns = 100;
constexpr double kMemoryGoalMb = 1024;
constexpr double kRenderCostGoal = 1.5;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// The benchmark's files in the build tree: the extracts and the roots.
fs::path DataFolder() { return fs::path(OSTREL_BINARY_DIR) / "bench" / "map_build"; }

// The extract of that many towns, written by the project's script on first
// use and kept (written again when the script is newer); empty when the
// script fails.
fs::path TownsExtract(int towns) {
  const fs::path pbf = DataFolder() / ("towns_" + std::to_string(towns) + ".osm.pbf");
  const fs::path script = fs::path(OSTREL_SOURCE_DIR) / "scripts" / "osm_towns.py";
  std::error_code ec, older;
  if (fs::exists(pbf, ec) && fs::last_write_time(pbf, ec) >= fs::last_write_time(script, older) && !ec && !older)
    return pbf;
  fs::create_directories(DataFolder(), ec);
  const pid_t pid = bench::Spawn({OSTREL_PYTHON, script.string(), "--towns", std::to_string(towns), pbf.string()});
  if (bench::WaitFor(pid) != 0 || !fs::exists(pbf, ec)) return {};
  return pbf;
}

// A program on the PATH, as the shell finds it; empty when there is none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// One child process's run: its exit code, wall time and peak resident set.
struct ChildRun {
  int exitCode = -1;
  double seconds = 0;
  double peakMb = 0;
};

ChildRun RunChild(const std::vector<std::string>& args) {
  ChildRun run;
  struct rusage usage {};
  const Clock::time_point start = Clock::now();
  run.exitCode = bench::WaitFor(bench::Spawn(args), &usage);
  run.seconds = Seconds(start, Clock::now());
  run.peakMb = double(usage.ru_maxrss) / 1024.0;  // KB on Linux
  return run;
}

// ---------------------------------------------------------------------------
// The child: read, build, write; its phases into ROOT/build_report.txt.

constexpr char kBuildChild[] = "--build-child";
constexpr char kReportName[] = "build_report.txt";

double OwnPeakMb() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

int BuildChild(const fs::path& pbf, const fs::path& root) {
  std::ofstream report(root / kReportName);
  const Clock::time_point start = Clock::now();
  desktop::OsmReadResult read = desktop::ReadOsmExtract(pbf);
  const Clock::time_point readEnd = Clock::now();
  if (read.failure) {
    report << "error " << read.failure.message << "\n";
    return 1;
  }
  const desktop::OsmModel& model = read.model;
  report << "read_s " << Seconds(start, readEnd) << "\n"
         << "read_peak_mb " << OwnPeakMb() << "\n"
         << "streets " << model.streets.size() << "\n"
         << "addresses " << model.addresses.size() << "\n"
         << "pois " << model.pois.size() << "\n"
         << "areas " << model.areas.size() << "\n";
  desktop::MapBuildOptions options;
  options.setName = "Towns";
  // Handed over as the tool hands it: the build releases what it has written.
  desktop::MapBuildResult built = desktop::BuildMapSet(std::move(read.model), nullptr, options);
  const Clock::time_point buildEnd = Clock::now();
  if (!built.Ok()) {
    report << "error " << built.error << "\n";
    return 1;
  }
  report << "build_s " << Seconds(readEnd, buildEnd) << "\n"
         << "maps " << built.summary.maps << "\n"
         << "objects " << built.summary.objects << "\n"
         << "bytes " << built.summary.bytes << "\n";
  // Installed as a tool installs a set: temporary names, flushed, renamed.
  mapwrite::MapSetInstall install;
  install.kind = "ostrel map_build_bench";
  install.version = 1;
  install.keepCurrent = false;
  for (const mapwrite::MapSetFile& file : built.files) install.names.push_back(file.name);
  install.build = [&built] {
    std::vector<std::string> bytes;
    for (mapwrite::MapSetFile& file : built.files) bytes.push_back(std::move(file.bytes));
    return bytes;
  };
  const mapwrite::MapInstallResult installed = mapwrite::InstallMapSet(root / "DaVadero", install);
  if (!installed.Ok()) {
    report << "error " << installed.message << "\n";
    return 1;
  }
  report << "write_s " << Seconds(buildEnd, Clock::now()) << "\n";
  return report ? 0 : 1;
}

// The report's "name value" lines.
double ReportValue(const fs::path& root, const std::string& name) {
  std::ifstream in(root / kReportName);
  std::string key;
  double value = 0;
  while (in >> key) {
    if (key == name && in >> value) return value;
    std::string rest;
    std::getline(in, rest);
  }
  return 0;
}

std::string ReportError(const fs::path& root) {
  std::ifstream in(root / kReportName);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("error ", 0) == 0) return line.substr(6);
  return "the builder failed without a report";
}

// A fresh root for a build of the extract (an old one removed).
fs::path FreshRoot(const std::string& name) {
  const fs::path root = DataFolder() / name;
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "DaVadero", ec);
  return root;
}

ChildRun RunBuilder(const fs::path& pbf, const fs::path& root) {
  return RunChild({fs::read_symlink("/proc/self/exe").string(), kBuildChild, pbf.string(), root.string()});
}

// ---------------------------------------------------------------------------

// Per iteration: the builder tool (tools/map_build, what a user runs), the
// library's child (which reports its phases), then ogr2ogr, all on the same
// PBF of state.range(0) towns. Manual time is the tool's; the counters give
// the times (means over the iterations) and the peaks (the largest of any
// iteration): tool_peak_mb is the builder's peak resident memory at that
// size.
void BM_BuildBesideOgr2ogr(benchmark::State& state) {
  const int towns = int(state.range(0));
  const fs::path pbf = TownsExtract(towns);
  if (pbf.empty()) {
    state.SkipWithError("scripts/osm_towns.py did not write the extract");
    return;
  }
  const std::string ogr2ogr = OnPath("ogr2ogr");
  if (ogr2ogr.empty()) {
    state.SkipWithError("ogr2ogr is not on the PATH (gdal-bin)");
    return;
  }
  const fs::path gpkg = DataFolder() / ("towns_" + std::to_string(towns) + ".gpkg");
  double toolSeconds = 0, toolPeak = 0, librarySeconds = 0, libraryPeak = 0, ogrSeconds = 0, ogrPeak = 0;
  double readSeconds = 0, readPeak = 0, buildSeconds = 0;
  fs::path root;
  for (auto _ : state) {
    const ChildRun tool = RunChild({OSTREL_MAP_BUILD, "--osm", pbf.string(), FreshRoot("root_tool").string()});
    if (tool.exitCode != 0) {
      state.SkipWithError(("map_build failed on the extract with exit code " + std::to_string(tool.exitCode)).c_str());
      return;
    }
    root = FreshRoot("root_build");
    const ChildRun library = RunBuilder(pbf, root);
    if (library.exitCode != 0) {
      state.SkipWithError(ReportError(root).c_str());
      return;
    }
    std::error_code ec;
    fs::remove(gpkg, ec);
    const ChildRun ogr = RunChild({ogr2ogr, "-f", "GPKG", gpkg.string(), pbf.string()});
    if (ogr.exitCode != 0) {
      state.SkipWithError("ogr2ogr failed on the extract");
      return;
    }
    state.SetIterationTime(tool.seconds);
    toolSeconds += tool.seconds;
    toolPeak = std::max(toolPeak, tool.peakMb);
    librarySeconds += library.seconds;
    libraryPeak = std::max(libraryPeak, library.peakMb);
    ogrSeconds += ogr.seconds;
    ogrPeak = std::max(ogrPeak, ogr.peakMb);
    readSeconds += ReportValue(root, "read_s");
    buildSeconds += ReportValue(root, "build_s");
    readPeak = std::max(readPeak, ReportValue(root, "read_peak_mb"));
  }
  const double n = double(state.iterations());
  state.counters["towns"] = towns;
  state.counters["cores"] = desktop::CoresGiven();
  state.counters["pbf_kb"] = double(fs::file_size(pbf)) / 1024.0;
  state.counters["tool_s"] = toolSeconds / n;
  state.counters["tool_peak_mb"] = toolPeak;
  state.counters["ogr2ogr_s"] = ogrSeconds / n;
  state.counters["ogr2ogr_peak_mb"] = ogrPeak;
  state.counters["time_ratio"] = toolSeconds / ogrSeconds;
  state.counters["library_s"] = librarySeconds / n;
  state.counters["library_peak_mb"] = libraryPeak;
  state.counters["library_read_s"] = readSeconds / n;
  state.counters["library_read_peak_mb"] = readPeak;
  state.counters["library_build_s"] = buildSeconds / n;
  state.counters["streets"] = ReportValue(root, "streets");
  state.counters["maps"] = ReportValue(root, "maps");
  state.counters["objects"] = ReportValue(root, "objects");
  state.counters["set_kb"] = ReportValue(root, "bytes") / 1024.0;
  const bool inTime = toolSeconds <= ogrSeconds, inMemory = std::max(toolPeak, libraryPeak) < kMemoryGoalMb;
  state.SetLabel(std::string("builder ") + (inTime ? "no slower than" : "SLOWER than") + " ogr2ogr, " +
                 (inMemory ? "under" : "OVER") + " 1 GB (peer: ogr2ogr -f GPKG of the same PBF on the same cores; " +
                 "it converts features and does not fsync)");
}

// The sizes: 1, 100, 1,000, 8,000 and 32,000 towns (the large ones once
// each), and 100,000 in the long form; 1 and 4 in the short run.
bool LongRun() { return std::getenv("OSTREL_BENCH_LONG") != nullptr; }

void RegisterBuildSizes() {
  std::vector<int> sizes = {1, 100, 1000, 8000, 32000};
  if (LongRun()) sizes.push_back(100000);
  if (bench::QuickRun()) sizes = {1, 4};
  for (int towns : sizes) {
    benchmark::RegisterBenchmark("BM_BuildBesideOgr2ogr", BM_BuildBesideOgr2ogr)
        ->ArgName("towns")
        ->Arg(towns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(bench::Iterations(towns >= 1000 ? 1 : 5));
  }
}

// ---------------------------------------------------------------------------
// The render beside the small map.

// The centre of the town nearest the middle of the grid of scripts/osm_towns.py
// (towns 2.6 km apart in columns of ceil(sqrt(n)), around 46.5 N 14.5 E).
GeoPoint MiddleTownCentre(int towns) {
  const int columns = int(std::ceil(std::sqrt(double(towns))));
  const int rows = (towns + columns - 1) / columns;
  const double x = (columns / 2 - (columns - 1) / 2.0) * 2600.0, y = (rows / 2 - (rows - 1) / 2.0) * 2600.0;
  constexpr double kMetresPerDegree = 111132.0, kLatitude = 46.5;
  return {14.5 + x / (kMetresPerDegree * std::cos(DegreesToRadians(kLatitude))),
          kLatitude + y / kMetresPerDegree};
}

// The root built from that many towns, once per process; empty with the
// error when the build failed.
fs::path BuiltRoot(int towns, std::string& error) {
  static std::map<int, std::pair<fs::path, std::string>> built;
  auto it = built.find(towns);
  if (it == built.end()) {
    const fs::path pbf = TownsExtract(towns);
    fs::path root = FreshRoot("root_" + std::to_string(towns));
    std::string failure;
    if (pbf.empty()) {
      failure = "scripts/osm_towns.py did not write the extract";
    } else if (RunBuilder(pbf, root).exitCode != 0) {
      failure = ReportError(root);
    }
    if (!failure.empty()) root.clear();
    it = built.emplace(towns, std::make_pair(root, failure)).first;
  }
  error = it->second.second;
  return it->second.first;
}

// The root the builder tool makes of the extract of that many towns cut to
// the box ("W,S,E,N"); empty with the error when the build failed.
fs::path BuiltCutRoot(int towns, const std::string& box, std::string& error) {
  const fs::path pbf = TownsExtract(towns);
  const fs::path root = FreshRoot("root_" + std::to_string(towns) + "_cut");
  if (pbf.empty()) {
    error = "scripts/osm_towns.py did not write the extract";
    return {};
  }
  if (RunChild({OSTREL_MAP_BUILD, "--osm", pbf.string(), "--bbox", box, root.string()}).exitCode != 0) {
    error = "map_build failed on the extract cut to " + box;
    return {};
  }
  return root;
}

// The root's maps opened as start-up opens them (the set of an earlier
// root closed first); the current set, or nullptr.
MapSet* OpenRoot(const fs::path& root) {
  static gui::GuiDisplay display;
  static const bool canvas = (GetMapCanvas().Create(&display), true);
  (void)canvas;
  DestroyMapSet();
  storage::SetDeviceRoot(root);
  ResetSettingsToFactory();
  InitMapEngine();
  PrepareMapFiles();
  if (!LoadStartupMap() || CurrentMapSet() == nullptr || CurrentMapSet()->OpenStatus == 0) return nullptr;
  return CurrentMapSet();
}

// The view centred on the place at the zoom level; the objects one render
// draws.
int ShowView(MapSet& set, GeoPoint centre, int level) {
  set.ShowStartupView();
  set.ZoomToIndex(uint8_t(level));
  CenterMapOn(centre.Longitude, centre.Latitude);
  ApplyZoomLevel();
  mapimage::DrawMapSetImage(set);
  return GetRenderState().objectsDrawn;
}

// Renders the current view `renders` times, with the dynamic labels as the
// zoom level set them or with none; the median time of one, in seconds.
double MedianRender(MapSet& set, int renders, bool labels) {
  const bool asSet = AreLabelsEnabled();
  if (!labels) SetLabelsEnabled(0);
  std::vector<double> times;
  for (int i = 0; i < renders; ++i) {
    const Clock::time_point start = Clock::now();
    mapimage::DrawMapSetImage(set);
    times.push_back(Seconds(start, Clock::now()));
  }
  SetLabelsEnabled(asSet ? 1 : 0);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One map's view: the objects drawn and the median render, with the labels
// as the program draws them and without dynamic labels.
struct ViewCost {
  int objects = 0;
  bool turned = false;  // the view is not north up
  double seconds = 0, secondsNoLabels = 0;
};

// The root's map set at the place and zoom level; objects 0 when it did
// not open.
ViewCost MeasureView(const fs::path& root, GeoPoint centre, int level, int renders) {
  ViewCost cost;
  MapSet* set = OpenRoot(root);
  if (set == nullptr) return cost;
  cost.objects = ShowView(*set, centre, level);
  cost.turned = IsMapRotated() != 0;
  cost.seconds = MedianRender(*set, renders, true);
  cost.secondsNoLabels = MedianRender(*set, renders, false);
  return cost;
}

// The ground of the map image at the view: "W,S,E,N" of its corners.
std::string ViewBox() {
  double west = 180, south = 90, east = -180, north = -90;
  for (const auto& [x, y] : {std::pair{0, 0}, {kMapRectRightLimit, 0}, {0, kMapRectBottomLimit},
                             {kMapRectRightLimit, kMapRectBottomLimit}}) {
    const GeoPoint p = ScreenToGeo(x, y);
    west = std::min(west, p.Longitude);
    east = std::max(east, p.Longitude);
    south = std::min(south, p.Latitude);
    north = std::max(north, p.Latitude);
  }
  char box[128];
  std::snprintf(box, sizeof box, "%.6f,%.6f,%.6f,%.6f", west, south, east, north);
  return box;
}

// The level (1 .. the last) at which the root's map set draws the most
// objects around the place; 0 when it did not open.
int DensestLevel(const fs::path& root, GeoPoint centre) {
  MapSet* set = OpenRoot(root);
  int level = 0, most = -1;
  for (int l = 1; set != nullptr && l <= GetMaxZoomLevel(); ++l) {
    const int objects = ShowView(*set, centre, l);
    if (objects > most) most = objects, level = l;
  }
  return level;
}

enum WhichView { kBigMapsDensest = 0, kTownWhole = 1 };

// The big map's middle town beside a smaller map of what is in view, at one
// zoom level: for kBigMapsDensest the level at which the big map draws the
// most objects (several towns in view: the big map's densest view), beside
// the map of the same extract cut to that view's ground; for kTownWhole the
// level at which the one-town map draws the most (the town whole), beside
// that map. Manual time is the big map's render; the goal: its time per
// drawn object within 1.5 times the peer's.
void BM_RenderBesideSmallMap(benchmark::State& state) {
  const int bigTowns = bench::QuickRun() ? 4 : kTowns;
  std::string error;
  const fs::path small = BuiltRoot(1, error);
  const fs::path big = error.empty() ? BuiltRoot(bigTowns, error) : fs::path();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const bool densest = state.range(0) == kBigMapsDensest;
  const GeoPoint bigCentre = MiddleTownCentre(bigTowns);
  const GeoPoint peerCentre = densest ? bigCentre : MiddleTownCentre(1);
  const int level = densest ? DensestLevel(big, bigCentre) : DensestLevel(small, MiddleTownCentre(1));
  fs::path peer = small;
  if (densest) {
    MapSet* set = OpenRoot(big);
    if (set == nullptr || level == 0) {
      state.SkipWithError("the big map set did not open");
      return;
    }
    ShowView(*set, bigCentre, level);
    const std::string box = ViewBox();
    DestroyMapSet();
    peer = BuiltCutRoot(bigTowns, box, error);
    if (peer.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  const int renders = int(bench::Iterations(31));
  ViewCost bigCost, smallCost;
  for (auto _ : state) {
    bigCost = MeasureView(big, bigCentre, level, renders);
    smallCost = MeasureView(peer, peerCentre, level, renders);
    state.SetIterationTime(bigCost.seconds);
  }
  DestroyMapSet();
  if (level == 0 || bigCost.objects <= 0 || smallCost.objects <= 0) {
    state.SkipWithError("a map set did not open or drew nothing");
    return;
  }
  const double perObject = (bigCost.seconds / bigCost.objects) / (smallCost.seconds / smallCost.objects);
  const double perObjectNoLabels =
      (bigCost.secondsNoLabels / bigCost.objects) / (smallCost.secondsNoLabels / smallCost.objects);
  state.counters["zoom_level"] = level;
  state.counters["big_objects"] = bigCost.objects;
  state.counters["peer_objects"] = smallCost.objects;
  state.counters["big_ms"] = bigCost.seconds * 1e3;
  state.counters["peer_ms"] = smallCost.seconds * 1e3;
  state.counters["per_object_ratio"] = perObject;
  state.counters["big_ms_no_labels"] = bigCost.secondsNoLabels * 1e3;
  state.counters["peer_ms_no_labels"] = smallCost.secondsNoLabels * 1e3;
  state.counters["per_object_ratio_no_labels"] = perObjectNoLabels;
  state.counters["big_turned"] = bigCost.turned ? 1 : 0;
  state.counters["peer_turned"] = smallCost.turned ? 1 : 0;
  state.SetLabel(std::string("time per object ") + (perObject <= kRenderCostGoal ? "within" : "OVER") + " 1.5x " +
                 (densest ? "the map cut to the view's ground" : "the one-town map's"));
}
BENCHMARK(BM_RenderBesideSmallMap)
    ->ArgName("town_whole")
    ->Arg(kBigMapsDensest)
    ->Arg(kTownWhole)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kBuildChild) == 0) return BuildChild(argv[2], argv[3]);
  RegisterBuildSizes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "Same input: the one PBF of each size, every child a process on the cores this program is given.\n"
      "What differs: the builder reads the extract and builds a map set (streets joined and cut, addresses "
      "placed, names indexed, the maps and their databases written); ogr2ogr converts the same extract's "
      "layers to one GeoPackage as they stand. time_ratio is the tool's wall time over ogr2ogr's, "
      "summed over the rounds; per_object_ratio is the big map's render time per drawn object over its "
      "peer's.\n");
  return 0;
}
