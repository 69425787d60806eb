// One row move of the name record list over a base-map city table of
// 100,000 records (population and state code): the selection stands on the
// last row, so every key is one engine step, one name read and one row
// composed (FormatEntryRow), the other rows' texts moved up. Microseconds
// per key.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/mapset/state_list.h"
#include "mapdb/search/attribute_database.h"
#include "bench/base_map_mount.h"
#include "screens/waypoints/search/name_record_list.h"
// The fixture writers of the tests, built into this program.
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/container_writer.h"

namespace {

using namespace ostrel;
using namespace ostrel::mapwrite;

constexpr uint32_t kCities = 100000;
constexpr uint8_t kRows = 10;

struct Fixture {
  std::vector<NameTable> tables = std::vector<NameTable>(1);
  std::unique_ptr<AttributeDatabase> database;
  StateList states;
};

// Kept to the end of the run: the engine's databases stay open with it.
Fixture* MountFixture() {
  static Fixture* fixture = nullptr;
  if (fixture != nullptr) return fixture;
  auto data = std::make_unique<Fixture>();
  AttributeDbWriter w("cities");
  PlainTableWriter& cities = w.AddPlainTable({{'l', 4}, {'s', 2, PlainTableWriter::kUnsigned}});
  char name[24];
  for (uint32_t i = 0; i < kCities; ++i) {
    std::snprintf(name, sizeof name, "CITY %06u", i);
    cities.AddRecord(name, int32_t(i + 1), 1, 0,
                     {PlainTableWriter::U32(1000 + i), PlainTableWriter::U16(uint16_t(1 + i % 56))});
  }
  w.Finish();

  ContainerWriter container;
  for (const auto& [file, bytes] : w.Files()) container.Add(file, bytes);
  if (!bench::MountBaseMapContainer(container.Bytes())) return nullptr;

  data->tables[0].TableIndex = 0;
  data->tables[0].DatabaseIndex = 0;
  MapDatabaseInfo info;
  info.Name = "cities";
  AttributeDatabaseSources sources;
  sources.Names = "cities";
  sources.NameTables = data->tables;
  sources.NameTableCount = 1;
  sources.Databases.push_back(info);
  data->database = std::make_unique<AttributeDatabase>(sources);
  if (!data->database->IsReady()) return nullptr;
  data->states.SetBuiltIn();
  fixture = data.release();
  return fixture;
}

void BM_NameRecordListRowMove(benchmark::State& state) {
  Fixture* f = MountFixture();
  if (f == nullptr) {
    state.SkipWithError("fixture database did not open");
    return;
  }
  const RecordCursor cursor = RecordCursor::ForGroup(f->database.get(), f->tables.data(), 1, 0, &f->states);
  NameRecordList list(gui::GuiRect(0, 0, 239, 200), 1, 0x2008, kRows, false, cursor, 0);
  if (list.RowCount() != kRows) {
    state.SkipWithError("the list did not fill");
    return;
  }
  for (int i = 1; i < kRows; ++i) list.MoveDown();
  for (auto _ : state) list.MoveDown();
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_NameRecordListRowMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
