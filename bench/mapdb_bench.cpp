// Reads every record of a fixture database of 100,000 records through the
// engine's page cache: the cities from a plain record file, the streets from
// a compressed one. Reports records per second.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "frame/settings/settings_store.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/config/mapset/map_containers.h"
#include "platform/storage/device_root.h"
// The fixture writers of the tests, built into this program.
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/db_writer.h"
#include "tests/mapdb/db_fixture.h"

namespace {

using namespace ostrel;

constexpr int kCities = 20000;
constexpr int kStreetsPerCity = 4;  // 20,000 + 80,000 records

bool MountFixture() {
  static bool mounted = false;
  if (mounted) return true;
  char pattern[] = "/tmp/ostrel-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  std::filesystem::path root(pattern);
  std::filesystem::create_directories(root / "DaVadero");
  std::ofstream(root / "DaVadero" / "basemap.vkx", std::ios::binary)
      << ostrel::testing::ContainerOf(ostrel::testing::ShopDatabase(kCities, kStreetsPerCity));
  storage::SetDeviceRoot(root);
  ResetSettingsToFactory();
  mounted = OpenMapContainers() && DbOpen("shop", "o") == kDbOk;
  // The open container keeps its data; the folder is not needed any more.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return mounted;
}

void ReadAllOfType(benchmark::State& state, int type) {
  if (!MountFixture()) {
    state.SkipWithError("fixture database could not be opened");
    return;
  }
  int64_t records = 0;
  uint8_t buffer[64];
  for (auto _ : state) {
    for (int16_t s = DbFirstRecordOfType(type, -1); s == kDbOk; s = DbNextRecordOfType(-1)) {
      DbReadCurrentRecord(buffer, -1);
      benchmark::DoNotOptimize(buffer);
      ++records;
    }
  }
  state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

void BM_PlainRecords(benchmark::State& state) { ReadAllOfType(state, 10001); }
void BM_CompressedRecords(benchmark::State& state) { ReadAllOfType(state, 10002); }

BENCHMARK(BM_PlainRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressedRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
