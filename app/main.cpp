// ostrel: the device program on the host. Parses the host options, then hands
// over to the program's own start-up.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintHelp() {
  std::puts(
      "usage: ostrel [--root DIR] [--headless] [--script FILE] [--shots DIR]\n"
      "  --root DIR     device root holding DaVadero/, SD Card/ and registry.txt (default ./device)\n"
      "  --headless     draw into memory only, no window\n"
      "  --script FILE  feed input from a script (wait, key, keydown, keyup, char, tap, shot, quit)\n"
      "  --shots DIR    folder for the script's snapshots (default ./shots)\n"
      "  --help         this text");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
  }
  std::fprintf(stderr, "ostrel: the program's start-up is not built yet\n");
  return 0;
}
