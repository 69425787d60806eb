// The host options of the device program:
//   ostrel [--root DIR] [--headless] [--script FILE] [--shots DIR] [--check-texts FILE] [--clock UTC]
//          [--help]
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::host {

struct HostOptions {
  std::filesystem::path root = "device";   // device root
  bool headless = false;                   // draw into memory only
  std::filesystem::path script;            // empty = no script
  std::filesystem::path shots = "shots";   // folder of the script's snapshots
  std::filesystem::path checkTexts;        // empty = no text-fit check (text_fit_log.h)
  std::optional<int64_t> clockStartMs;     // --clock: the moment the host clock stands at (UTC ms)
  bool help = false;
};

// False with a message for an unknown option or a missing value.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error);

// The text that --help prints, with the script's commands and the states
// the program offers for them (script_conditions.h).
std::string HostOptionsHelp();

}  // namespace ostrel::host
