// Parsing of the host options.
#include "platform/host/host_options.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/host/column_text.h"
#include "platform/host/script_conditions.h"

namespace ostrel::host {
namespace {

// "YYYY-MM-DDTHH:MM:SSZ" (UTC) as milliseconds since 1970; nothing for any
// other text or a date that does not exist.
std::optional<int64_t> ParseUtcMoment(const std::string& text) {
  // length stays 0 unless the scan gets as far as %n, which the length test on the result relies
  // on.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, length = 0;
  // %n does not count towards the 6 conversions and is reached only once the Z has matched. Text
  // without the Z therefore still returns 6 but leaves length at 0, which differs from its size.
  // The test for 20 characters refuses short fields, which %2d would accept: "2024-1-2T3:4:5Z"
  // scans completely with length 15.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &year, &month, &day, &hour, &minute, &second,
                  &length) != 6 ||
      size_t(length) != text.size() || text.size() != 20) {
    return std::nullopt;
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                            std::chrono::day(unsigned(day))};
  // ok() checks the day against the month and the leap year, so 2024-02-29 passes and 2023-02-29
  // does not. A leap second written as :60 is refused.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const sys_seconds moment = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
  // The time point counts whole seconds, so the result is a multiple of 1000: 1970-01-02T00:00:00Z
  // is 86400 s and gives 86400000.
  return int64_t(moment.time_since_epoch().count()) * 1000;
}

}  // namespace

// Reads the arguments from left to right and stops at the first bad one, with out holding what was
// read before it. When an option is repeated, the last value wins. --help only sets its flag, so a
// bad argument after it still makes the call fail. error is written only on failure.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error) {
  // Starts from the defaults, so nothing left in out by the caller survives.
  out = HostOptions{};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Captures i by reference: taking a value moves the loop past it, so it is not read as an
    // option of its own.
    const auto value = [&](std::filesystem::path& target) {
      // The bounds test must come first, as it guards the read of argv[i + 1]. An empty value is
      // refused because an empty script or checkTexts path means that the option was not given.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = arg + " needs a value";
        return false;
      }
      target = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg == "--headless") {
      out.headless = true;
    } else if (arg == "--root") {
      if (!value(out.root)) return false;
    } else if (arg == "--script") {
      if (!value(out.script)) return false;
    } else if (arg == "--shots") {
      if (!value(out.shots)) return false;
    } else if (arg == "--check-texts") {
      if (!value(out.checkTexts)) return false;
    } else if (arg == "--clock") {
      // A path only because the value helper fills paths; it is turned back into a string for
      // parsing.
      std::filesystem::path text;
      if (!value(text)) return false;
      out.clockStartMs = ParseUtcMoment(text.string());
      if (!out.clockStartMs) {
        error = "--clock needs a UTC moment YYYY-MM-DDTHH:MM:SSZ, not " + text.string();
        return false;
      }
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

std::string HostOptionsHelp() {
  // The options' meanings from column 17, the script's commands' from 27,
  // the conditions' from 29; every line within 80 columns.
  const auto option = [](std::string_view lead, std::string_view meaning) { return ColumnText(lead, meaning, 17); };
  // The six leading blanks nest a command below --script, and the ten in the next helper nest a
  // condition below "until". The indent belongs to the lead text, so the column of the meanings
  // stays the same.
  const auto command = [](std::string_view name, std::string_view meaning) {
    return ColumnText("      " + std::string(name), meaning, 27);
  };
  const auto condition = [](std::string_view name, std::string_view meaning) {
    return ColumnText("          " + std::string(name), meaning, 29);
  };
  std::string help =
      ColumnText("usage: ostrel",
                 "[--root DIR] [--headless] [--script FILE] [--shots DIR] [--check-texts FILE] "
                 "[--clock YYYY-MM-DDTHH:MM:SSZ]",
                 14) +
      option("  --root DIR", "device root holding DaVadero/, SD Card/ and registry.txt (default ./device)") +
      option("  --headless", "draw into memory only, no window") +
      option("  --script FILE", "feed input from a script, one command a line ('#' starts a comment):") +
      command("wait MS", "let the program run MS milliseconds") +
      command("key VK", "key down and up of a virtual key (decimal or 0x hex)") +
      command("keydown VK, keyup VK", "one of the two") +
      command("char C", "a character message (one character or its decimal code)") +
      command("tap X Y", "pen down and up at display coordinates") +
      command("shot NAME", "write the display to SHOTS/NAME.png") +
      command("battery PERCENT|ac", "run on the battery at that charge, or on external power") +
      command("until MS CONDITION",
              "let the program run until the condition holds, at most MS milliseconds (then say so on standard "
              "error and go on):") +
      condition("text WORDS", "the words show on the display") +
      condition("pixel X Y RRGGBB", "the display's pixel at X Y has the colour (hex)") +
      condition("drawn", "the program has taken the input before it and painted what it changed");
  // Lists the program's own states between the built-in conditions and "not". They come from the
  // same ScriptConditions() list that the script parser names in its error message, so a new state
  // appears in both without an edit here.
  for (const ScriptConditionInfo& state : ScriptConditions()) help += condition(state.name, state.description);
  help += condition("not CONDITION", "the condition does not hold") +
          command("touch NAME", "create the empty file DIR/NAME (the receiver emulator's --hold waits for it)") +
          command("quit", "end the program in order") +
          option("  --shots DIR", "folder for the script's snapshots (default ./shots)") +
          option("  --check-texts FILE",
                 "write the screens that drew texts, every text drawn past its box or the screen, every text "
                 "overlapped, touched or painted over, and every text each screen drew to FILE (the text-fit "
                 "check)") +
          option("  --clock YYYY-MM-DDTHH:MM:SSZ",
                 "the host's clock, as the program reads it, stands at this UTC moment (the demonstration: the "
                 "same time shown on every run, however fast); the host's own clock is not changed") +
          option("  --help", "this text");
  return help;
}

}  // namespace ostrel::host
