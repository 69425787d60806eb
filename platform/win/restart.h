// Restart of the program after an orderly shutdown: the process is replaced by
// a fresh start of the program's own file, with the arguments kept at
// start-up (the host options, so that the new run uses the same device root).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::win {

struct RestartCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;  // without the program name
};

// The program's own file as the system names it now ("/proc/self/exe"
// resolved); empty when it cannot be read.
std::filesystem::path ProgramFilePath();

// Keeps the program's own file and the arguments to start it with again.
// Start-up calls it early, before anything can replace the file. False when
// the own file cannot be found (a restart then uses "/proc/self/exe").
bool SaveRestartCommand(const std::vector<std::string>& arguments);
// Replaces the kept command (tests start a small helper instead).
void SetRestartCommand(const RestartCommand& command);
RestartCommand GetRestartCommand();

// Replaces this process by the kept command. Returns only when that fails,
// with false; the caller then ends in the ordinary way.
bool RestartProgram();

}  // namespace ostrel::win
