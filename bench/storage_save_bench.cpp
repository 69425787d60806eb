// A MEMORY.DAT save beside the bare protocol it stands on, in the same run,
// with 0 and 10,000 other files in the internal storage folder. Each
// iteration makes three saves of 135,030 bytes in turn:
//  - bare: written to a temporary file, fsync, close, rename over the target
//    (the least an atomic replace does);
//  - bare_folder: the same and the folder fsynced after the rename (what
//    makes the rename itself survive a power loss);
//  - the program's SaveMemoryDat, whose time is the iteration's.
// The counters give the medians and the program's ratio to both bare forms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/quick_run.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/memory_dat_blocks.h"
#include "frame/settings/warm_start.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_root.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A device root whose internal folder holds `others` further files.
struct SaveFolder {
  explicit SaveFolder(int others) {
    for (int i = 0; i < others; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "F%05d.DAT", i);
      std::ofstream(root.Internal() / name) << "x";
    }
    saved = ostrel::storage::DeviceRoot();
    ostrel::storage::SetDeviceRoot(root.Path());
  }
  ~SaveFolder() { ostrel::storage::SetDeviceRoot(saved); }
  ostrel::testing::TestRoot root;
  fs::path saved;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

bool BareSave(const fs::path& folder, const std::vector<char>& image, bool fsyncFolder) {
  const std::string temporary = (folder / "BARE.TMP").string();
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, image.data(), image.size()) == static_cast<ssize_t>(image.size());
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), (folder / "BARE.DAT").c_str()) == 0;
  if (ok && fsyncFolder) {
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = dir >= 0 && fsync(dir) == 0;
    if (dir >= 0) close(dir);
  }
  return ok;
}

template <typename Save>
bool Timed(Save save, std::vector<double>& times) {
  const Clock::time_point start = Clock::now();
  if (!save()) return false;
  times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  return true;
}

// Each iteration saves three ways in turn, so that the three share the
// disk's moods; the iteration's time is the program's save.
void BM_MemoryDatSave(benchmark::State& state) {
  const int others = static_cast<int>(state.range(0));
  SaveFolder folder(others);
  const std::vector<char> image(ostrel::kMemoryDatFileSize, 'm');
  ostrel::SetWarmStartMarker(1);
  std::vector<double> bare;
  std::vector<double> bareFolder;
  std::vector<double> program;
  for (auto _ : state) {
    const fs::path internal = folder.root.Internal();
    if (!Timed([&] { return BareSave(internal, image, false); }, bare) ||
        !Timed([&] { return BareSave(internal, image, true); }, bareFolder) ||
        !Timed([] { return ostrel::SaveMemoryDat(0) == ostrel::MemoryDatSave::kSaved; }, program)) {
      state.SkipWithError("save failed");
      break;
    }
    state.SetIterationTime(program.back());
  }
  ostrel::SetWarmStartMarker(0);
  if (program.empty()) return;
  state.counters["median_ms"] = Median(program) * 1e3;
  state.counters["bare_ms"] = Median(bare) * 1e3;
  state.counters["bare_folder_ms"] = Median(bareFolder) * 1e3;
  state.counters["x_bare"] = Median(program) / Median(bare);
  state.counters["x_bare_folder"] = Median(program) / Median(bareFolder);
}
BENCHMARK(BM_MemoryDatSave)->Arg(0)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ostrel::bench::Iterations(40));

}  // namespace

BENCHMARK_MAIN();
