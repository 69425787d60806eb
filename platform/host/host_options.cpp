// Parsing of the host options.
#include "platform/host/host_options.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/host/script_conditions.h"

namespace ostrel::host {
namespace {

// "YYYY-MM-DDTHH:MM:SSZ" (UTC) as milliseconds since 1970; nothing for any
// other text or a date that does not exist.
std::optional<int64_t> ParseUtcMoment(const std::string& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, length = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%n", &year, &month, &day, &hour, &minute, &second,
                  &length) != 6 ||
      size_t(length) != text.size() || text.size() != 20) {
    return std::nullopt;
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                            std::chrono::day(unsigned(day))};
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const sys_seconds moment = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
  return int64_t(moment.time_since_epoch().count()) * 1000;
}

}  // namespace

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error) {
  out = HostOptions{};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](std::filesystem::path& target) {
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
  std::string help =
      "usage: ostrel [--root DIR] [--headless] [--script FILE] [--shots DIR] [--check-texts FILE]\n"
      "              [--clock YYYY-MM-DDTHH:MM:SSZ]\n"
      "  --root DIR     device root holding DaVadero/, SD Card/ and registry.txt (default ./device)\n"
      "  --headless     draw into memory only, no window\n"
      "  --script FILE  feed input from a script, one command a line ('#' starts a comment):\n"
      "      wait MS              let the program run MS milliseconds\n"
      "      key VK               key down and up of a virtual key (decimal or 0x hex)\n"
      "      keydown VK, keyup VK one of the two\n"
      "      char C               a character message (one character or its decimal code)\n"
      "      tap X Y              pen down and up at display coordinates\n"
      "      shot NAME            write the display to SHOTS/NAME.png\n"
      "      battery PERCENT|ac   run on the battery at that charge, or on external power\n"
      "      until MS CONDITION   let the program run until the condition holds, at most MS\n"
      "                           milliseconds (then say so on standard error and go on):\n"
      "          text WORDS         the words show on the display\n"
      "          pixel X Y RRGGBB   the display's pixel at X Y has the colour (hex)\n"
      "          drawn              the program has taken the input before it and painted\n"
      "                             what it changed\n";
  for (const ScriptConditionInfo& condition : ScriptConditions()) {
    std::string line = "          " + condition.name;
    line.resize(std::max<size_t>(line.size() + 1, 29), ' ');
    help += line + condition.description + "\n";
  }
  help +=
      "          not CONDITION      the condition does not hold\n"
      "      touch NAME           create the empty file DIR/NAME (the receiver emulator's --hold\n"
      "                           waits for it)\n"
      "      quit                 end the program in order\n"
      "  --shots DIR    folder for the script's snapshots (default ./shots)\n"
      "  --check-texts FILE\n"
      "                 write the screens that drew texts, every text drawn past its box or\n"
      "                 the screen, every text overlapped, touched or painted over, and every\n"
      "                 text each screen drew to FILE (the text-fit check)\n"
      "  --clock YYYY-MM-DDTHH:MM:SSZ\n"
      "                 the host's clock, as the program reads it, stands at this UTC moment\n"
      "                 (the demonstration: the same time shown on every run, however fast);\n"
      "                 the host's own clock is not changed\n"
      "  --help         this text\n";
  return help;
}

}  // namespace ostrel::host
