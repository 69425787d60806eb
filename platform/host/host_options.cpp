// Parsing of the host options.
#include "platform/host/host_options.h"

#include <cstring>

namespace ostrel::host {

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
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

const char* HostOptionsHelp() {
  return "usage: ostrel [--root DIR] [--headless] [--script FILE] [--shots DIR] [--check-texts FILE]\n"
         "  --root DIR     device root holding DaVadero/, SD Card/ and registry.txt (default ./device)\n"
         "  --headless     draw into memory only, no window\n"
         "  --script FILE  feed input from a script (wait, key, keydown, keyup, char, tap, shot, quit)\n"
         "  --shots DIR    folder for the script's snapshots (default ./shots)\n"
         "  --check-texts FILE\n"
         "                 write the screens that drew texts and every text drawn past its box or\n"
         "                 the screen to FILE (the text-fit check)\n"
         "  --help         this text\n";
}

}  // namespace ostrel::host
