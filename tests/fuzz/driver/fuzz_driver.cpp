// The plain driver of the fuzz targets: one program that holds every
// target, each compiled with its entry point renamed (tests/fuzz/CMakeLists.txt
// names them in fuzz_targets.h's table). `fuzz_replay TARGET PATH...` runs
// TARGET's entry point once over every file named on the command line or
// found in a folder named there (in name order), so the committed corpus of
// each target is replayed in the normal build without libFuzzer, one target
// to a process. A crash, a sanitizer report or a target that returns non-zero
// fails the run; so does an unknown target or finding no input at all.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/driver/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    fs::path p(argv[i]);
    if (fs::is_directory(p)) {
      std::vector<fs::path> files;
      for (const fs::directory_entry& e : fs::recursive_directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else {
      inputs.push_back(p);
    }
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  const ostrel::fuzz::ReplayTarget* target = nullptr;
  for (size_t i = 0; argc >= 2 && i < ostrel::fuzz::kReplayTargetCount; ++i)
    if (std::strcmp(ostrel::fuzz::kReplayTargets[i].name, argv[1]) == 0) target = &ostrel::fuzz::kReplayTargets[i];
  if (target == nullptr) {
    std::fprintf(stderr, "%s: %s\nusage: %s TARGET PATH... (TARGET: a tests/fuzz/*.cpp name)\n", argv[0],
                 argc >= 2 ? "no such target" : "no target named", argv[0]);
    return 2;
  }
  const std::vector<fs::path> inputs = Inputs(argc - 1, argv + 1);
  if (inputs.empty()) {
    std::fprintf(stderr, "%s %s: no inputs (give corpus folders or files)\n", argv[0], argv[1]);
    return 2;
  }
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
      return 2;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A heap block of exactly the input's size, so a read past its end is
    // caught by AddressSanitizer.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    if (target->test_one_input(exact.get(), bytes.size()) != 0) {
      std::fprintf(stderr, "%s %s: %s was refused by the target\n", argv[0], argv[1], input.c_str());
      return 1;
    }
  }
  std::printf("%s %s: %zu inputs ran\n", argv[0], argv[1], inputs.size());
  return 0;
}
