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
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/common/part_files.h"
#include "desktop/common/tool_command_line.h"
#include "desktop/demo/demo_map_writer.h"
#include "desktop/jobwrite/job_file_writer.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "desktop/mapwrite/map_install.h"
#include "frame/settings/settings_store.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"
#include "session/device_session.h"
#include "session/job_files.h"
#include "session/session_hooks.h"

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

constexpr const char* kUsage[] = {"[--job NAME] [DIR]"};
constexpr ostrel::desktop::ToolOption kOptions[] = {
    {"--job", "NAME",
     "also the job NAME.QVJ (one to eight letters and digits), a\n"
     "real-time job of the tutorial feature library without features\n"
     "(unless the file exists), named in MEMORY.DAT as the job to open\n"
     "at the next start (refused while the program runs on DIR)"},
};
constexpr ostrel::desktop::ToolHelp kHelp{
    "make_demo_root",
    "prepares a demonstration device root for ostrel.",
    kUsage,
    "DIR (default ./device): the note DaVadero/demomaps.ver of the maps the\n"
    "tools wrote before; with --job, DaVadero/MEMORY.DAT (loaded and checked\n"
    "as the program's start-up does; a root without one gets the factory state).",
    "DIR/DaVadero, made when missing, with DIR/registry.txt when the root has\n"
    "none; in it the demonstration maps of the invented town Korvenik: the base\n"
    "map basemap.vkx and the detail map detail00.imi, with the note\n"
    "demomaps.ver. A map the note does not know (the user's own map) is left\n"
    "alone, and then no map of the set is written; a set the user built with\n"
    "map_build stays too. With --job, NAME.QVJ and MEMORY.DAT. Nothing else in\n"
    "the root is written or removed.",
    kOptions,
    "0 written; 1 the root, a map or the job cannot be written (the\n"
    "message says why); 2 a wrong command line."};

// Writes the tutorial job and names it as the job to open at the next start:
// the root held and its MEMORY.DAT loaded and checked first (a program
// running on the root, or stores the start-up would reset, leave the root
// as it is).
bool PrepareJob(const fs::path& root, const std::string& name) {
  const std::string fileName = name + ".QVJ";
  ostrel::session::DeviceSession session;
  std::string error;
  if (!session.Open(root, error) || !session.LoadStores(error)) {
    std::fprintf(stderr, "make_demo_root: %s; the job is not prepared\n", error.c_str());
    return false;
  }
  const std::optional<fs::path> jobPath = session.Root().InternalFile(fileName);
  std::error_code exists;
  if (!jobPath) {
    std::fprintf(stderr, "make_demo_root: cannot write the job %s\n", fileName.c_str());
    return false;
  }
  if (!fs::exists(fs::symlink_status(*jobPath, exists))) {
    ostrel::desktop::PendingFile job(*jobPath);
    if (!job.Write(ostrel::jobwrite::TutorialJobFile(name), error) ||
        !job.PutInPlace(ostrel::desktop::PendingFile::Placing::kNew, error)) {
      std::fprintf(stderr, "make_demo_root: %s\n", error.c_str());
      return false;
    }
  }
  ostrel::WriteSettingText(ostrel::setting::PendingJobFile, fileName);
  if (!session.SaveStores(error)) {
    std::fprintf(stderr, "make_demo_root: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 0, 1)) return command.ExitStatus();
  const std::string job = command.Value("--job").value_or("");
  if (command.Has("--job") && !ostrel::session::IsDeviceJobName(job)) {
    return ostrel::desktop::WrongCommandLine(kHelp, "the job name " + job + " is not one to eight letters and digits");
  }
  // A store that MEMORY.DAT could not carry ends the tool as it ends the
  // program (told on standard error).
  if (!ostrel::InstallSessionHooks()) return 1;
  const fs::path root = command.Operands().empty() ? fs::path("device") : fs::path(command.Operands()[0]);
  const fs::path internal = ostrel::session::DeviceRoot(root).InternalFolder();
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
  if (!job.empty() && !PrepareJob(root, job)) return 1;
  return 0;
}
