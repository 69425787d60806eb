// map_build --osm FILE [--dem FILE] [--name NAME] [--skip-damaged] ROOT: builds a map set of
// the user's own area from an OpenStreetMap extract (.osm XML or .osm.pbf)
// and, optionally, a digital elevation model GDAL reads, and installs it in
// the device root ROOT as its maps: the base map under the name the root's
// settings give it (MEMORY.DAT's, the factory default "basemap.vkx" when the
// root has none) and the detail maps beside it in the internal folder.
//
// The steps, each told on standard output with its counts: the extract is
// read (desktop/osm), the DEM sampled over the extract's box, the map set
// assembled and written in memory (desktop/mapbuild), and the set
// installed as make_demo_root installs the demonstration set
// (desktop/mapwrite/map_install.h): every file under a temporary name
// first, renamed over its name at the end. A set the tools wrote before
// (the demonstration set, an earlier build: the note "demomaps.ver" knows
// them) is replaced; a map the tools did not write under a name of the new
// set stops the build with nothing written, and other files of the root
// are left alone. Bad input stops the build before the root is touched.
// Each way of failing has its own exit code (ExitCode below;
// docs/map_builder.md, "The builder tool"); the message on standard error
// names the problem.
//
// A damaged object of the extract (a name longer than the tables take, a
// way past the node limit, a multipolygon that does not close) stops the
// build; with --skip-damaged it is left out (a long name shortened to the
// limit) and listed, and the build goes on: what a user with a large real
// extract wants, where a few such objects are common.
//
// --name names the map set (its file stem by default: "riverton" of
// "riverton.osm.pbf"): the maps' name, in the maps' code page as their other
// names are, and no longer than the program keeps of a map's name.
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/startup/module_initialisers.h"
#include "app/startup/program_hooks.h"
#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapwrite/map_install.h"
#include "desktop/osm/code_page_names.h"
#include "desktop/osm/dem_sampler.h"
#include "desktop/osm/osm_extract_reader.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/config/mapset/map_group.h"
#include "platform/storage/device_path.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel::desktop;

// The note's kind for a built set, and the version of the builder's set.
constexpr char kNoteKind[] = "ostrel map build";
constexpr int kSetVersion = 1;
constexpr char kFactoryBaseMapName[] = "basemap.vkx";
// The characters of a map's name that the program keeps.
constexpr size_t kSetNameMax = ostrel::kMapNameSize - 2;

// The exit codes: 0 built, a code per way of failing. An input the reader
// refuses exits with kReadErrorBase and its OsmReadError's value.
enum ExitCode : int {
  kBuilt = 0,
  kRootUnwritable = 1,  // the root cannot be made, read or written
  kUsage = 2,
  kForeignMap = 3,      // a map the tools did not write is in the way
  kBuildFailed = 4,     // the data passes a limit of the map files
  kSetNameTooLong = 5,  // the set's name is longer than a map's name takes
  kReadErrorBase = 10,  // + OsmReadError: 11 cannot open .. 21 DEM not covering
};

struct Arguments {
  fs::path osm;
  std::optional<fs::path> dem;
  std::string name;
  bool skipDamaged = false;
  fs::path root;
};

int Usage() {
  std::fprintf(stderr, "usage: map_build --osm FILE [--dem FILE] [--name NAME] [--skip-damaged] ROOT\n");
  return kUsage;
}

std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments arguments;
  bool haveRoot = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool valued = argument == "--osm" || argument == "--dem" || argument == "--name";
    if (valued) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return std::nullopt;
      const std::string value = argv[++i];
      if (argument == "--osm" && arguments.osm.empty()) {
        arguments.osm = value;
      } else if (argument == "--dem" && !arguments.dem) {
        arguments.dem = fs::path(value);
      } else if (argument == "--name" && arguments.name.empty()) {
        arguments.name = value;
      } else {
        return std::nullopt;
      }
    } else if (argument == "--skip-damaged" && !arguments.skipDamaged) {
      arguments.skipDamaged = true;
    } else if (!argument.empty() && argument[0] != '-' && !haveRoot) {
      arguments.root = argument;
      haveRoot = true;
    } else {
      return std::nullopt;
    }
  }
  if (arguments.osm.empty() || !haveRoot) return std::nullopt;
  return arguments;
}

// The extract's file name without its extensions: "riverton" of
// "riverton.osm.pbf" and of "riverton.osm.bz2".
std::string SetNameOf(const fs::path& extract) {
  std::string name = extract.filename().string();
  for (const char* extension : {".bz2", ".gz", ".pbf", ".osm", ".xml"}) {
    const std::string ending = extension;
    if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
      name.resize(name.size() - ending.size());
    }
  }
  return name;
}

int ReadFailed(const OsmReadFailure& failure) {
  std::fprintf(stderr, "map_build: %s: %s\n", OsmReadErrorName(failure.error), failure.message.c_str());
  std::fprintf(stderr, "map_build: nothing was written; the maps are left as they are\n");
  return kReadErrorBase + static_cast<int>(failure.error);
}

void PrintRead(const OsmModel& model) {
  size_t segments = 0;
  for (const Street& street : model.streets) segments += street.segments.size();
  std::printf("read: %zu streets in %zu segments, %zu addresses, %zu points of interest, %zu places, "
              "%zu postcodes, %zu areas, %zu lines\n",
              model.streets.size(), segments, model.addresses.size(), model.pois.size(), model.places.size(),
              model.postcodes.size(), model.areas.size(), model.lines.size());
  std::fflush(stdout);
}

// Makes the root's internal folder and its registry file as make_demo_root
// does, and gives the base map's name from the root's settings.
std::optional<std::string> PrepareRoot(const fs::path& root) {
  const fs::path internal = root / ostrel::storage::kInternalFolder;
  std::error_code error;
  fs::create_directories(internal, error);
  if (error) {
    std::fprintf(stderr, "map_build: cannot make %s: %s\n", internal.c_str(), error.message().c_str());
    return std::nullopt;
  }
  ostrel::storage::SetDeviceRoot(root);
  // The first look into the registry writes the default file when none exists.
  ostrel::win::RegistryKeyExists(ostrel::win::kActiveDriversKey);
  if (!fs::exists(ostrel::win::RegistryFilePath(), error)) {
    std::fprintf(stderr, "map_build: cannot write the registry file in %s\n", root.c_str());
    return std::nullopt;
  }
  // The settings as the program's start-up loads them (the factory state
  // without MEMORY.DAT); a name the program would not open as a base map
  // is not used.
  ostrel::RunModuleInitialisers();
  const std::string name = ostrel::ReadSettingText(ostrel::setting::BaseMapFile);
  if (!ostrel::IsPlainMapFileName(name, {".vkx", ".img"})) return std::string(kFactoryBaseMapName);
  return name;
}

int Install(const fs::path& root, MapBuildResult& built) {
  ostrel::mapwrite::MapSetInstall install;
  install.kind = kNoteKind;
  install.version = kSetVersion;
  install.keepCurrent = false;  // another extract makes another set of the same version
  std::vector<size_t> sizes;
  for (const auto& file : built.files) {
    install.names.push_back(file.name);
    sizes.push_back(file.bytes.size());
  }
  install.build = [&built] {
    std::vector<std::string> bytes;
    for (auto& file : built.files) bytes.push_back(std::move(file.bytes));
    return bytes;
  };
  const fs::path internal = root / ostrel::storage::kInternalFolder;
  std::printf("writing %zu files in %s\n", built.files.size(), internal.c_str());
  std::fflush(stdout);
  const ostrel::mapwrite::MapInstallResult result = ostrel::mapwrite::InstallMapSet(internal, install);
  if (result.status == ostrel::mapwrite::MapInstallStatus::kForeignMap) {
    std::fprintf(stderr, "map_build: foreign map: %s\n", result.message.c_str());
    return kForeignMap;
  }
  if (!result.Ok()) {
    std::fprintf(stderr, "map_build: %s; the maps are left as they are\n", result.message.c_str());
    return kRootUnwritable;
  }
  for (size_t k = 0; k < install.names.size(); ++k) {
    std::printf("written: %s, %zu bytes\n", install.names[k].c_str(), sizes[k]);
  }
  return kBuilt;
}

void PrintSummary(const std::string& name, const MapBuildSummary& summary) {
  std::printf("map set \"%s\":\n", name.c_str());
  std::printf("  maps           %d\n", summary.maps);
  std::printf("  layers         %d\n", summary.layers);
  std::printf("  objects        %" PRIu64 "\n", summary.objects);
  std::printf("  names          %" PRIu64 "\n", summary.names);
  std::printf("  addresses      %" PRIu64 "\n", summary.addresses);
  std::printf("  POIs           %" PRIu64 "\n", summary.pois);
  std::printf("  changed names  %" PRIu64 "\n", summary.changedNames);
  std::printf("  size           %" PRIu64 " bytes\n", summary.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // A store that MEMORY.DAT could not carry ends the tool as it ends the
  // program (told on standard error).
  if (!ostrel::InstallProgramHooks()) return kRootUnwritable;
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) return Usage();
  const std::string setName = arguments->name.empty() ? SetNameOf(arguments->osm) : arguments->name;
  const std::string mapName = CodePageConverter().Convert(setName, "", "").text;
  if (mapName.empty() || mapName.size() > kSetNameMax) {
    std::fprintf(stderr,
                 "map_build: set name: \"%s\" has %zu characters; a map's name takes 1 to %zu: give another with "
                 "--name\n",
                 setName.c_str(), mapName.size(), kSetNameMax);
    return kSetNameTooLong;
  }

  std::printf("reading %s\n", arguments->osm.c_str());
  std::fflush(stdout);
  OsmReadOptions readOptions;
  readOptions.skipDamagedObjects = arguments->skipDamaged;
  const OsmReadResult read = ReadOsmExtract(arguments->osm, readOptions);
  if (read.failure) return ReadFailed(read.failure);
  PrintRead(read.model);
  for (const SkippedObject& skipped : read.model.skipped) {
    std::printf("skipped: %s: %s\n", OsmReadErrorName(static_cast<OsmReadError>(skipped.error)),
                skipped.message.c_str());
  }
  if (!read.model.skipped.empty()) std::printf("skipped: %zu damaged objects\n", read.model.skipped.size());

  std::optional<DemSampleResult> dem;
  if (arguments->dem) {
    std::printf("reading %s\n", arguments->dem->c_str());
    std::fflush(stdout);
    dem = SampleDem(*arguments->dem, read.model.bounds);
    if (dem->failure) return ReadFailed(dem->failure);
    std::printf("read: %d elevation tiles (%d x %d)\n", dem->grid.tileColumns * dem->grid.tileRows,
                dem->grid.tileColumns, dem->grid.tileRows);
    std::fflush(stdout);
  }

  const std::optional<std::string> baseMapName = PrepareRoot(arguments->root);
  if (!baseMapName) return kRootUnwritable;

  MapBuildOptions options;
  options.baseMapName = *baseMapName;
  options.setName = mapName;
  std::printf("assembling the map set \"%s\"\n", setName.c_str());
  MapBuildResult built = BuildMapSet(read.model, dem ? &dem->grid : nullptr, options,
                                     [](const std::string& stage, uint64_t count) {
                                       std::printf("  %s: %" PRIu64 "\n", stage.c_str(), count);
                                       std::fflush(stdout);
                                     });
  if (!built.Ok()) {
    std::fprintf(stderr, "map_build: the map set cannot be built: %s\n", built.error.c_str());
    std::fprintf(stderr, "map_build: nothing was written; the maps are left as they are\n");
    return kBuildFailed;
  }
  const int installed = Install(arguments->root, built);
  if (installed != kBuilt) return installed;
  PrintSummary(setName, built.summary);
  return kBuilt;
}
