// Formats the attribute records of a fixture database of 10,000 records of
// 10 fields each, read through the engine's page cache from compressed value
// and text streams (records formatted per second), and matches entered house
// numbers to the sides of a segment (numbers matched per second).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/attributes/house_numbers.h"
#include "mapdb/attributes/record_formatter.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/db/db_engine.h"
#include "platform/storage/device_root.h"
// The fixture writers of the tests, built into this program.
#include "desktop/mapwrite/record_stream_writer.h"
#include "tests/mapdb/db_fixture.h"

namespace {

using namespace ostrel;
using namespace ostrel::testing;
using namespace ostrel::mapwrite;

constexpr int kRecords = 10000;

// The positions are what AddRecord() returned for each record, in order of writing; the formatter
// finds a record by them alone.
struct Fixture {
  std::vector<uint32_t> positions;
  std::unique_ptr<AttributeRecordFormatter> formatter;
};

// Builds the database once and hands the same one to later calls, since the benchmark library may
// run a function several times while it settles the iteration count. A failure returns null and is
// not remembered, so the next call tries again.
Fixture* MountFixture() {
  static std::unique_ptr<Fixture> fixture;
  if (fixture) return fixture.get();
  DbWriter w("attr", 1024);
  RecordStreamWriter streams(w, "at", true);
  const uint16_t codes[10] = {0x2213, 0x5420, 0x0003, 0x1400, 0x9500, 0x4200, 0x6420, 0x8180, 0x3150, 0xF100};
  std::vector<int> fields;
  // Records refer to fields by the numbers returned here, so the ten values written below must
  // stay in the order of the ten codes.
  for (uint16_t code : codes) fields.push_back(streams.AddField("Field", code, {"One", "Two", "Three"}));
  std::vector<uint32_t> texts;
  for (int t = 0; t < 50; ++t) texts.push_back(streams.AddText("Text number " + std::to_string(t)));
  auto data = std::make_unique<Fixture>();
  for (int r = 0; r < kRecords; ++r) {
    // Keeps the value within one byte: record 250 starts again at 0.
    uint8_t small = uint8_t(r % 250);
    // The values vary with r so that records differ. r * 7 - 5000 is negative up to record 714 and
    // wraps to its two's complement, so record 0 stores 0xFFFFEC78. The 50 texts are shared, 200
    // records to each. Building one-byte strings by length keeps zero bytes, which a C string
    // would lose.
    data->positions.push_back(streams.AddRecord({{uint8_t(fields[0]), Be16(uint16_t(r))},
                                                 {uint8_t(fields[1]), Be32(uint32_t(r * 7 - 5000))},
                                                 {uint8_t(fields[2]), std::string(1, char(r % 3))},
                                                 {uint8_t(fields[3]), Be32(texts[size_t(r % 50)])},
                                                 {uint8_t(fields[4]), Be32(uint32_t(r)) + "\x55"},
                                                 {uint8_t(fields[5]), Be16(uint16_t(r * 3))},
                                                 {uint8_t(fields[6]), Be32(uint32_t(r * 11))},
                                                 {uint8_t(fields[7]), std::string(1, char(small))},
                                                 {uint8_t(fields[8]), std::string(1, char(small))},
                                                 {uint8_t(fields[9]), std::string(1, '\0')}}));
  }
  streams.Finish();
  // mkdtemp() writes the final name over the X's, so this must be a modifiable array.
  char pattern[] = "/tmp/ostrel-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return nullptr;
  std::filesystem::path root(pattern);
  std::filesystem::create_directories(root / "DaVadero");
  std::ofstream(root / "DaVadero" / "basemap.vkx", std::ios::binary) << ContainerOf(w);
  storage::SetDeviceRoot(root);
  ResetSettingsToFactory();
  // The result is held back until the directory is removed, so that a failed open leaves nothing
  // behind either. Removing the files this early relies on POSIX keeping an open file readable
  // after its name is gone.
  bool open = OpenMapContainers() && DbOpen("attr", "o") == kDbOk;
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  if (!open) return nullptr;
  data->formatter = std::make_unique<AttributeRecordFormatter>(
      0, DbRecordTypeRef{streams.ValueFile(), streams.ValueType()},
      DbRecordTypeRef{streams.TextFile(), streams.TextType()},
      DbRecordTypeRef{streams.DefinitionFile(), streams.DefinitionType()});
  if (!data->formatter->IsReady()) return nullptr;
  fixture = std::move(data);
  return fixture.get();
}

void BM_FormatRecord(benchmark::State& state) {
  // Mounting happens before the timed loop, so building the database is not measured.
  Fixture* f = MountFixture();
  if (f == nullptr) {
    state.SkipWithError("fixture database could not be opened");
    return;
  }
  int64_t records = 0;
  for (auto _ : state) {
    for (uint32_t position : f->positions) {
      bool ok = f->formatter->FormatRecord(StreamPosition{position});
      benchmark::DoNotOptimize(ok);
      ++records;
    }
  }
  state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

void BM_FindSide(benchmark::State& state) {
  HouseNumberDecoder decoder(nullptr, nullptr);
  decoder.SetRanges(kParityEven, 1000, 2998);
  decoder.ParseHouseNumberFormat("%%\x22\x22-", 0);
  decoder.ParseHouseNumberFormat("%%\x22\x22-", 1);
  std::vector<std::string> entered;
  // Gives 289 texts from 990 to 3006, such as "9-90" and "10-4"; the part after the dash is not
  // padded. The odd step alternates even and odd numbers, and the list runs past both ends of 1000
  // to 2998.
  for (int n = 990; n < 3010; n += 7) entered.push_back(std::to_string(n / 100) + "-" + std::to_string(n % 100));
  int64_t numbers = 0;
  for (auto _ : state) {
    for (const std::string& text : entered) {
      int side = 0;
      double fraction = 0;
      bool found = decoder.FindSide(text, side, fraction);
      benchmark::DoNotOptimize(found);
      // Counts each text tried, whether a side was found or not.
      ++numbers;
    }
  }
  state.counters["numbers/s"] = benchmark::Counter(double(numbers), benchmark::Counter::kIsRate);
}

// One iteration is a whole pass, so the time shown is for 10,000 records here and for 289 texts
// below; the rate counters give the speed per item.
BENCHMARK(BM_FormatRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindSide)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
