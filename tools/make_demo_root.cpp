// make_demo_root [--job NAME] [DIR]: prepares a demonstration device root
// for ostrel in DIR (default ./device): the internal storage folder
// "DaVadero", the registry file with its default contents, and the
// demonstration map set of the invented town Korvenik (desktop/demo/
// demo_map_writer.h): the base map under the name the factory settings give
// it ("basemap.vkx") and the detail map "detail00.imi".
//
// The map files are the tool's own: it notes in "demomaps.ver" the version
// of the set and the size and CRC-32 of each file it wrote. A map file is
// written when it is missing and rewritten when the note says it is the
// tools' own file of an older version or of another set; a map file the
// note does not recognise (the user's own map) is left alone, and then the
// set is not touched at all, so that a user's base map never meets a
// demonstration detail map; a map set the user built with map_build (the
// note names it) stays too. The set is installed as the map builder
// installs its own (desktop/mapwrite/map_install.h): every file is written
// under a temporary name and flushed to the disk before any is renamed
// over its final name, so that a failed or interrupted run leaves the old
// set as it was and never a half-written container under a name the
// program reads; the note names the old and the new files while the
// renames run. Nothing else in the root is written or removed (but the
// tools' own map files that the set no longer has, such as the detail maps
// of an earlier build): not MEMORY.DAT, not job files, not other maps.
//
// With --job NAME (one to eight letters and digits) it also writes the job
// "NAME.QVJ", a real-time job of the tutorial feature library without
// features (unless the file exists), and names it in MEMORY.DAT as the job
// to open at the next start: the settings and stores in MEMORY.DAT are
// loaded and checked as the program's start-up does (a root without one
// gets the factory state) and saved again with the pending job set.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/startup/module_initialisers.h"
#include "app/startup/program_hooks.h"
#include "desktop/demo/demo_map_writer.h"
#include "desktop/jobwrite/job_file_writer.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "desktop/mapwrite/map_install.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "platform/storage/device_path.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"

namespace {

namespace fs = std::filesystem;
using ostrel::demo::DemoMapWriter;

constexpr char kNoteKind[] = "ostrel demonstration maps";

// The base map the tool wrote before the town existed: a configuration file
// and an empty icon set. It is the tool's own, of version 0.
std::string FirstBaseMap() {
  return ostrel::mapwrite::ContainerWriter()
      .Add("meta.cfg", "; Ostrel demonstration base map\r\n")
      .Add("bbmp4bit.ics", ostrel::mapwrite::IconSetWriter().Bytes())
      .Bytes();
}

// Installs or refreshes the map set in the internal folder; false when a
// file could not be read or written. A map of the user's in the way leaves
// the maps as they are (and is told).
bool InstallDemoMaps(const fs::path& folder) {
  ostrel::mapwrite::MapSetInstall install;
  install.kind = kNoteKind;
  install.version = ostrel::demo::kDemoMapVersion;
  install.names = {DemoMapWriter::kBaseMapName, DemoMapWriter::kDetailMapName};
  install.ownWithoutNote = {{DemoMapWriter::kBaseMapName, FirstBaseMap()}};
  // A map set the user built (map_build) stays the root's maps.
  install.replaceOtherKinds = false;
  install.build = [] {
    const ostrel::demo::DemoMapFiles files = DemoMapWriter().Build();
    return std::vector<std::string>{files.baseMap, files.detailMap};
  };
  const ostrel::mapwrite::MapInstallResult result = ostrel::mapwrite::InstallMapSet(folder, install);
  if (result.status == ostrel::mapwrite::MapInstallStatus::kForeignMap) {
    std::fprintf(stderr, "make_demo_root: %s is not the demonstration map; the maps are left as they are\n",
                 result.file.c_str());
    return true;
  }
  if (result.status == ostrel::mapwrite::MapInstallStatus::kOtherSet) {
    std::fprintf(stderr, "make_demo_root: %s\n", result.message.c_str());
    return true;
  }
  if (!result.Ok()) std::fprintf(stderr, "make_demo_root: %s\n", result.message.c_str());
  return result.Ok();
}

// A job name as the program's new jobs have them: one to eight letters
// and digits.
bool IsJobName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

struct Arguments {
  std::string job;
  std::optional<fs::path> root;
};

std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--job" && i + 1 < argc && arguments.job.empty() && IsJobName(argv[i + 1])) {
      arguments.job = argv[++i];
    } else if (!argument.empty() && argument[0] != '-' && !arguments.root) {
      arguments.root = fs::path(argument);
    } else {
      return std::nullopt;
    }
  }
  return arguments;
}

// Writes the tutorial job and names it as the job to open at the next start.
bool PrepareJob(const std::string& name) {
  const std::string fileName = name + ".QVJ";
  std::optional<fs::path> jobPath =
      ostrel::storage::MapDevicePath(std::string(ostrel::storage::kInternalFolder) + "\\" + fileName);
  std::error_code error;
  if (!jobPath ||
      (!fs::exists(*jobPath, error) && !ostrel::mapwrite::WriteFileAtomically(*jobPath, ostrel::jobwrite::TutorialJobFile(name)))) {
    std::fprintf(stderr, "make_demo_root: cannot write the job %s\n", fileName.c_str());
    return false;
  }
  ostrel::RunModuleInitialisers();
  ostrel::WriteSettingText(ostrel::setting::PendingJobFile, fileName);
  if (ostrel::SaveMemoryDat() != ostrel::MemoryDatSave::kSaved) {
    std::fprintf(stderr, "make_demo_root: cannot write MEMORY.DAT\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A store that MEMORY.DAT could not carry ends the tool as it ends the
  // program (told on standard error).
  if (!ostrel::InstallProgramHooks()) return 1;
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) {
    std::fprintf(stderr, "usage: make_demo_root [--job NAME] [DIR]\n");
    return 2;
  }
  const fs::path root = arguments->root.value_or(fs::path("device"));
  const fs::path internal = root / ostrel::storage::kInternalFolder;
  std::error_code error;
  fs::create_directories(internal, error);
  if (error) {
    std::fprintf(stderr, "make_demo_root: cannot make %s: %s\n", root.c_str(), error.message().c_str());
    return 1;
  }
  ostrel::storage::SetDeviceRoot(root);
  // The first look into the registry writes the default file when none exists.
  ostrel::win::RegistryKeyExists(ostrel::win::kActiveDriversKey);
  if (!fs::exists(ostrel::win::RegistryFilePath(), error)) {
    std::fprintf(stderr, "make_demo_root: cannot write the registry file\n");
    return 1;
  }
  if (!InstallDemoMaps(internal)) {
    std::fprintf(stderr, "make_demo_root: cannot write the demonstration maps in %s\n", internal.c_str());
    return 1;
  }
  if (!arguments->job.empty() && !PrepareJob(arguments->job)) return 1;
  return 0;
}
