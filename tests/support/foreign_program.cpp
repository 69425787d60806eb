#include "tests/support/foreign_program.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/raster/raster_map.h"

namespace ostrel::testing {
namespace {

// argv behind the emulator's path.
std::vector<char*> Emulated(const char* emulator, char* const argv[]) {
  std::vector<char*> args{const_cast<char*>(emulator)};
  for (char* const* arg = argv; *arg != nullptr; ++arg) args.push_back(*arg);
  args.push_back(nullptr);
  return args;
}

// The machine an ELF file is for (its e_machine), or -1 for any other file.
int ElfMachine(const char* path) {
  unsigned char header[20] = {};
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const bool read = ::read(fd, header, sizeof header) == ssize_t(sizeof header);
  close(fd);
  if (!read || header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') return -1;
  return header[5] == 2 ? header[18] << 8 | header[19] : header[19] << 8 | header[18];  // EI_DATA: 2 big-endian
}

// Whether `path` is a program of the target this test program runs as,
// under the emulator: the host's kernel cannot start it itself. (A failed
// exec is no sign: under qemu-user posix_spawn's child is a fork, whose
// failure the caller never hears of.)
bool NeedsEmulator(const char* path) {
  if (TestEmulator() == nullptr) return false;
  static const int own = ElfMachine("/proc/self/exe");
  return own >= 0 && ElfMachine(path) == own;
}

}  // namespace

const char* TestEmulator() {
  const char* emulator = std::getenv("OSTREL_TEST_EMULATOR");
  return emulator != nullptr && *emulator != '\0' ? emulator : nullptr;
}

std::string BuildProgramCommand(const std::string& path) {
  std::string command = "'" + path + "'";
  if (const char* emulator = TestEmulator()) command = std::string("'") + emulator + "' " + command;
  return command;
}

void ExecProgram(char* const argv[]) {
  if (!NeedsEmulator(argv[0])) {
    execv(argv[0], argv);
    return;
  }
  std::vector<char*> args = Emulated(TestEmulator(), argv);
  execv(args[0], args.data());
}

int SpawnProgram(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions, char* const argv[],
                 char* const envp[]) {
  if (!NeedsEmulator(path)) return posix_spawn(pid, path, actions, nullptr, argv, envp);
  std::vector<char*> args = Emulated(TestEmulator(), argv);
  args[1] = const_cast<char*>(path);
  return posix_spawn(pid, args[0], actions, nullptr, args.data(), envp);
}

std::string SelfExecMissingUnderEmulator() {
  if (TestEmulator() == nullptr) return {};
  return "under qemu-user a program of the target cannot exec itself: this runs natively";
}

std::string LibraryMissingUnderEmulator(const char* library) {
  if (TestEmulator() == nullptr) return {};
  void* loaded = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
  if (loaded != nullptr) {
    dlclose(loaded);
    return {};
  }
  return std::string("under the emulator the target's ") + library + " is not installed: this runs natively";
}

std::string GdalMissingUnderEmulator() {
  std::string error;
  if (TestEmulator() == nullptr || raster::RegisterGTiff(&error)) return {};
  return "under the emulator the target's GDAL is missing (" + error + "): raster maps are tested natively";
}

}  // namespace ostrel::testing
