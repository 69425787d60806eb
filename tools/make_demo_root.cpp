// make_demo_root [--job NAME] [DIR]: prepares a demonstration device root
// for ostrel in DIR (default ./device): the internal storage folder
// "DaVadero", the registry file with its default contents, and the
// demonstration map set of the invented town Korvenik (tests/support/
// demo_map_writer.h): the base map under the name the factory settings give
// it ("basemap.vkx") and the detail map "detail00.imi".
//
// The map files are the tool's own: it notes in "demomaps.ver" the version
// of the set and the size and CRC-32 of each file it wrote. A map file is
// written when it is missing and rewritten when the note says it is the
// tool's own file of an older version; a map file the note does not
// recognise (the user's own map) is left alone, and then the set is not
// touched at all, so that a user's base map never meets a demonstration
// detail map. Each file is written under a temporary name, flushed to the
// disk and renamed over its final name, so that an interrupted run never
// leaves a half-written container under a name the program reads; the note
// names the old and the new files while the renames run. Nothing else in
// the root is written or removed: not MEMORY.DAT, not job files, not other
// maps.
//
// With --job NAME (one to eight letters and digits) it also writes the job
// "NAME.QVJ", a real-time job of the tutorial feature library without
// features (unless the file exists), and names it in MEMORY.DAT as the job
// to open at the next start: the settings and stores in MEMORY.DAT are
// loaded and checked as the program's start-up does (a root without one
// gets the factory state) and saved again with the pending job set.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/startup/program_hooks.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "app/startup/module_initialisers.h"
#include "platform/storage/device_path.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "tests/support/demo_map_writer.h"
#include "tests/support/job_file_writer.h"

namespace {

namespace fs = std::filesystem;
using ostrel::testing::DemoMapWriter;

constexpr char kNoteName[] = "demomaps.ver";
constexpr char kNoteHeader[] = "ostrel demonstration maps";
constexpr char kTemporarySuffix[] = ".new";

// The size and CRC-32 of a file's bytes.
struct Fingerprint {
  uint64_t size = 0;
  uint32_t crc = 0;
  bool operator==(const Fingerprint&) const = default;
};

Fingerprint FingerprintOf(const std::string& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t at = 0;
  while (at < bytes.size()) {
    const uInt chunk = uInt(std::min<size_t>(bytes.size() - at, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), chunk);
    at += chunk;
  }
  return {bytes.size(), uint32_t(crc)};
}

std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

// Writes the bytes under a temporary name beside the file, flushes them to
// the disk, renames the temporary file over the name and flushes the
// folder. The file under its name is either the old one or the whole new
// one.
bool WriteFileSafely(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = path.string() + kTemporarySuffix;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t written = 0;
  bool ok = true;
  while (ok && written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += size_t(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

// What the note says: the version of the set it names and the fingerprints
// of the tool's own files, by file name (several while a refresh runs).
struct Note {
  int version = 0;
  std::multimap<std::string, Fingerprint> files;

  bool Owns(const std::string& name, const Fingerprint& fingerprint) const {
    auto [first, last] = files.equal_range(name);
    for (auto it = first; it != last; ++it) {
      if (it->second == fingerprint) return true;
    }
    return false;
  }
  std::string Text() const {
    std::string text = std::string(kNoteHeader) + " " + std::to_string(version) + "\n";
    for (const auto& [name, f] : files) {
      char line[128];
      std::snprintf(line, sizeof line, "%s %llu %08x\n", name.c_str(), static_cast<unsigned long long>(f.size), f.crc);
      text += line;
    }
    return text;
  }
};

// A note that cannot be read names nothing: every existing map file then
// counts as the user's.
Note ReadNote(const fs::path& path) {
  Note note;
  const std::optional<std::string> text = ReadWhole(path);
  if (!text) return note;
  std::istringstream lines(*text);
  std::string line;
  if (!std::getline(lines, line) || line.rfind(kNoteHeader, 0) != 0) return note;
  note.version = std::atoi(line.c_str() + sizeof kNoteHeader);
  while (std::getline(lines, line)) {
    char name[64] = {};
    unsigned long long size = 0;
    unsigned crc = 0;
    if (std::sscanf(line.c_str(), "%63s %llu %x", name, &size, &crc) == 3) note.files.insert({name, {size, crc}});
  }
  return note;
}

// The base map the tool wrote before the town existed: a configuration file
// and an empty icon set. It is the tool's own, of version 0.
std::string FirstBaseMap() {
  return ostrel::testing::ContainerWriter()
      .Add("meta.cfg", "; Ostrel demonstration base map\r\n")
      .Add("bbmp4bit.ics", ostrel::testing::IconSetWriter().Bytes())
      .Bytes();
}

// Installs or refreshes the map set in the internal folder; false when a
// file could not be written.
bool InstallDemoMaps(const fs::path& folder) {
  const std::string names[2] = {DemoMapWriter::kBaseMapName, DemoMapWriter::kDetailMapName};
  const fs::path notePath = folder / kNoteName;
  const Note note = ReadNote(notePath);
  const Fingerprint first = FingerprintOf(FirstBaseMap());

  bool refresh = false;
  for (const std::string& name : names) {
    // A temporary file of an interrupted run is the tool's own.
    std::error_code ignored;
    fs::remove(folder / (name + kTemporarySuffix), ignored);
    const std::optional<std::string> bytes = ReadWhole(folder / name);
    if (!bytes) {
      if (fs::exists(folder / name, ignored)) return false;
      refresh = true;
      continue;
    }
    const Fingerprint fingerprint = FingerprintOf(*bytes);
    const bool ours = note.Owns(name, fingerprint);
    if (!ours && !(name == names[0] && fingerprint == first)) {
      std::fprintf(stderr, "make_demo_root: %s is not the demonstration map; the maps are left as they are\n",
                   (folder / name).c_str());
      return true;
    }
    if (!ours || note.version != ostrel::testing::kDemoMapVersion) refresh = true;
  }
  if (!refresh) return true;

  DemoMapWriter writer;
  const ostrel::testing::DemoMapFiles files = writer.Build();
  const std::string* contents[2] = {&files.baseMap, &files.detailMap};
  // While the files are renamed the note names both the old and the new
  // ones, so an interrupted refresh still knows every file as its own.
  Note transition = note;
  transition.version = 0;
  Note done;
  done.version = ostrel::testing::kDemoMapVersion;
  for (int k = 0; k < 2; ++k) {
    transition.files.insert({names[k], FingerprintOf(*contents[k])});
    done.files.insert({names[k], FingerprintOf(*contents[k])});
  }
  if (!WriteFileSafely(notePath, transition.Text())) return false;
  for (int k = 0; k < 2; ++k) {
    if (!WriteFileSafely(folder / names[k], *contents[k])) return false;
  }
  return WriteFileSafely(notePath, done.Text());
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
      (!fs::exists(*jobPath, error) && !WriteFileSafely(*jobPath, ostrel::testing::TutorialJobFile(name)))) {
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
