// make_demo_root [DIR]: prepares a demonstration device root for ostrel in
// DIR (default ./device): the internal storage folder "DaVadero", the
// registry file with its default contents, and a small base-map container
// under the name the factory settings give the base map (its configuration
// file and an empty icon set of map symbols), so that the program opens it
// as its base map. Files that exist already are left as they are, so
// running it again changes nothing.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "frame/settings/settings_store.h"
#include "platform/storage/device_path.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"
#include "tests/support/container_writer.h"
#include "tests/support/icon_set_writer.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: make_demo_root [DIR]\n");
    return 2;
  }
  const fs::path root = argc == 2 ? fs::path(argv[1]) : fs::path("device");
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
  return 0;
}
