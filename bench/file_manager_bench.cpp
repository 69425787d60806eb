// The file manager: building its list of 1000 files with the sort by time
// (the whole walk, filter, dates and rows), showing the information of a
// newly selected file, and copying a 200 MB map container to the SD card
// folder (reported in bytes per second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/quick_run.h"
#include "frame/language/font_roles.h"
#include "platform/storage/device_root.h"
#include "screens/setup/files/copy_to_sd_screen.h"
#include "screens/setup/files/file_manager_screen.h"
#include "tests/support/test_root.h"
#include "bench/screen_kit.h"

namespace {

using namespace ostrel;
namespace fs = std::filesystem;

// The screen kit with the English fonts on a fresh device root with a card.
struct Kit : bench::ScreenKit {
  testing::TestRoot root{true};
  Kit() {
    ResetFontAssignment();
    SelectLanguageFonts(0);
    storage::SetDeviceRoot(root.Path());
  }
};

// 1000 job and raw files with times in reverse name order, so the sort has
// work to do.
void PutFiles(const fs::path& folder) {
  for (int i = 0; i < 1000; ++i) {
    const fs::path path = folder / ("J" + std::to_string(i) + (i % 2 ? ".QVJ" : ".R00"));
    std::ofstream(path) << i;
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(i));
  }
}

void BM_BuildList1000(benchmark::State& state) {
  Kit kit;
  PutFiles(kit.root.Internal());
  FileManagerScreen screen(0, 0, 0);
  for (auto _ : state) {
    screen.BuildList();
    benchmark::DoNotOptimize(screen.EntryCount());
  }
}
BENCHMARK(BM_BuildList1000)->Unit(benchmark::kMillisecond);

void BM_ShowFileInfo(benchmark::State& state) {
  Kit kit;
  PutFiles(kit.root.Internal());
  FileManagerScreen screen(0, 0, 0);
  int id = FileManagerScreen::kFirstRowId;
  for (auto _ : state) {
    // One selection change: a job's info sums its raw files over the root.
    screen.Message(gui::GuiMessage(gui::SignalType(FileManagerScreen::kListId, gui::kSignalSelect),
                                   int16_t(id)));
    id = id + 1 < FileManagerScreen::kFirstRowId + screen.EntryCount() ? id + 1 : FileManagerScreen::kFirstRowId;
  }
}
BENCHMARK(BM_ShowFileInfo)->Unit(benchmark::kMillisecond);

void BM_CopyContainerToCard(benchmark::State& state) {
  Kit kit;
  constexpr uint64_t kBytes = 200ull * 1000 * 1000;
  {
    std::ofstream out(kit.root.Internal() / "big.imi", std::ios::binary);
    std::string chunk(1 << 20, 'm');
    for (uint64_t n = 0; n < kBytes; n += chunk.size()) out.write(chunk.data(), std::streamsize(std::min<uint64_t>(chunk.size(), kBytes - n)));
  }
  for (auto _ : state) {
    if (!CopyFileToSdCard("big.imi")) state.SkipWithError("the copy failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_CopyContainerToCard)->Unit(benchmark::kMillisecond)->Iterations(ostrel::bench::Iterations(3));

}  // namespace

BENCHMARK_MAIN();
