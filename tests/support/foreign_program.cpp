#include "tests/support/foreign_program.h"

#include <unistd.h>

#include <cerrno>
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
  execv(argv[0], argv);
  const char* emulator = TestEmulator();
  if (errno != ENOEXEC || emulator == nullptr) return;
  std::vector<char*> args = Emulated(emulator, argv);
  execv(emulator, args.data());
}

int SpawnProgram(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions, char* const argv[],
                 char* const envp[]) {
  const int spawned = posix_spawn(pid, path, actions, nullptr, argv, envp);
  const char* emulator = TestEmulator();
  if (spawned != ENOEXEC || emulator == nullptr) return spawned;
  std::vector<char*> args = Emulated(emulator, argv);
  args[1] = const_cast<char*>(path);
  return posix_spawn(pid, emulator, actions, nullptr, args.data(), envp);
}

std::string GdalMissingUnderEmulator() {
  std::string error;
  if (TestEmulator() == nullptr || raster::RegisterGTiff(&error)) return {};
  return "under the emulator the target's GDAL is missing (" + error + "): raster maps are tested natively";
}

}  // namespace ostrel::testing
