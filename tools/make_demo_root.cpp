// make_demo_root [--job NAME] [DIR]: prepares a demonstration device root
// for ostrel in DIR (default ./device): the internal storage folder
// "DaVadero", the registry file with its default contents, and a small
// base-map container under the name the factory settings give the base map
// (its configuration file and an empty icon set of map symbols), so that
// the program opens it as its base map. Files that exist already are left
// as they are, so running it again changes nothing.
//
// With --job NAME (one to eight letters and digits) it also writes the job
// "NAME.QVJ", a real-time job of the tutorial feature library without
// features (unless the file exists), and names it in MEMORY.DAT as the job
// to open at the next start: the settings and stores in MEMORY.DAT are
// loaded and checked as the program's start-up does (a root without one
// gets the factory state) and saved again with the pending job set.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "frame/settings/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/startup/module_initialisers.h"
#include "platform/storage/device_path.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"
#include "tests/support/container_writer.h"
#include "tests/support/icon_set_writer.h"
#include "tests/support/job_file_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr char kMetaText[] = "; Ostrel demonstration base map\r\n";
// A base-map container the program accepts: its configuration file and the
// icon set of the base map's symbols (no icons: the map draws its built-in
// symbols).
std::string DemoContainer() {
  const std::string iconSet = ostrel::testing::IconSetWriter().Bytes();
  return ostrel::testing::ContainerWriter().Add("meta.cfg", kMetaText).Add("bbmp4bit.ics", iconSet).Bytes();
}

std::string FactoryBaseMapName() {
  const ostrel::SettingsBlock& factory = ostrel::FactorySettings();
  const auto* text = reinterpret_cast<const char*>(factory.fields + ostrel::setting::BaseMapFile.offset);
  return std::string(text, strnlen(text, ostrel::setting::BaseMapFile.size));
}

bool WriteNewFile(const fs::path& path, const std::string& bytes) {
  std::error_code error;
  if (fs::exists(path, error)) return true;
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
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
  if (!jobPath || !WriteNewFile(*jobPath, ostrel::testing::TutorialJobFile(name))) {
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
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) {
    std::fprintf(stderr, "usage: make_demo_root [--job NAME] [DIR]\n");
    return 2;
  }
  const fs::path root = arguments->root.value_or(fs::path("device"));
  std::error_code error;
  fs::create_directories(root / ostrel::storage::kInternalFolder, error);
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
  const std::string mapName = FactoryBaseMapName();
  const std::string devicePath = std::string(ostrel::storage::kInternalFolder) + "\\" + mapName;
  std::optional<fs::path> mapPath = ostrel::storage::MapDevicePath(devicePath);
  if (!mapPath || !WriteNewFile(*mapPath, DemoContainer())) {
    std::fprintf(stderr, "make_demo_root: cannot write the base map %s\n", mapName.c_str());
    return 1;
  }
  if (!arguments->job.empty() && !PrepareJob(arguments->job)) return 1;
  return 0;
}
