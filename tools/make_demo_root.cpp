// make_demo_root [DIR]: prepares a demonstration device root for ostrel in
// DIR (default ./device): the internal storage folder "DaVadero", the
// registry file with its default contents, and a small base-map container
// under the name the factory settings give the base map, so that the
// program's base-map check passes. Files that exist already are left as they
// are, so running it again changes nothing.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "frame/settings_store.h"
#include "platform/storage/device_path.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDirectoryEntryBytes = 24;
constexpr uint32_t kContainerHeaderBytes = 8;
constexpr char kMetaText[] = "# Ostrel demonstration base map\r\n";

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

// A container of one subfile, "meta.cfg": the count of used entries, the
// capacity, the directory entry and the subfile's text.
std::vector<uint8_t> DemoContainer() {
  const uint32_t dataOffset = kContainerHeaderBytes + kDirectoryEntryBytes;
  const uint32_t dataSize = uint32_t(std::strlen(kMetaText));
  std::vector<uint8_t> bytes(dataOffset + dataSize, 0);
  PutU32(bytes, 0, 1);
  PutU32(bytes, 4, 1);
  std::memcpy(&bytes[kContainerHeaderBytes], "meta", 4);
  std::memcpy(&bytes[kContainerHeaderBytes + 9], "cfg", 3);
  PutU32(bytes, kContainerHeaderBytes + 16, dataOffset);
  PutU32(bytes, kContainerHeaderBytes + 20, dataSize);
  std::memcpy(&bytes[dataOffset], kMetaText, dataSize);
  return bytes;
}

std::string FactoryBaseMapName() {
  const ostrel::SettingsBlock& factory = ostrel::FactorySettings();
  const auto* text = reinterpret_cast<const char*>(factory.fields + ostrel::setting::BaseMapFile.offset);
  return std::string(text, strnlen(text, ostrel::setting::BaseMapFile.size));
}

bool WriteNewFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  if (fs::exists(path, error)) return true;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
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
