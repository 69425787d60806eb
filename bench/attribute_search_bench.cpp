// The attribute search over a realistic database read through the engine's
// page cache: seeking names in the letter index of a street table of
// 100,000 names (seeks per second, and the whole name search with its
// street words), loading the search index of a POI table of 50 ranges of 50
// categories (loads per second), and reading entries of an address table
// with all their fields, zip and house-number texts (entries per second).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/attribute_database.h"
#include "platform/storage/device_root.h"
#include "bench/base_map_mount.h"
#include "bench/street_names.h"
// The fixture writers of the tests, built into this program.
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/container_writer.h"

namespace {

using namespace ostrel;
using namespace ostrel::mapwrite;

constexpr int kStreetNames = 100000;
constexpr int kRanges = 50, kCategories = 50, kNamesPerCategory = 2;
constexpr int kAddressRecords = 2000;

using bench::StreetName;

struct Fixture {
  std::vector<NameTable> tables = std::vector<NameTable>(4);
  std::unique_ptr<AttributeDatabase> database;
  std::vector<std::string> queries;
};

// Kept to the end of the run: the engine's databases stay open with it.
Fixture* MountFixture() {
  static Fixture* fixture = nullptr;
  if (fixture != nullptr) return fixture;
  auto data = std::make_unique<Fixture>();
  AttributeDbWriter w("bench");
  NameIndexWriter& poi = w.AddPoiTable();
  for (int r = 0; r < kRanges; ++r) {
    poi.AddRange(uint8_t(r), {1});
    for (int c = 0; c < kCategories; ++c) {
      poi.AddCategory(r, uint8_t(c), "Category " + std::to_string(c), {1, 0});
      for (int k = 0; k < kNamesPerCategory; ++k)
        poi.AddName(r, c, StreetName(r * 1000 + c * 10 + k), uint32_t(c), uint16_t(k));
    }
  }
  PlainTableWriter& streets = w.AddPlainTable({});
  for (int n = 0; n < kStreetNames; ++n) streets.AddRecord(StreetName(n), n + 1, 1, 0);
  PlainTableWriter& addresses = w.AddPlainTable({{'l', 4, 4}, {'l', 4, 4}, {'c', 16}, {'F', 8}, {'s', 2}});
  for (int n = 0; n < kAddressRecords; ++n) {
    addresses.AddRecord(StreetName(n * 37), n + 1, 1, 0,
                        {PlainTableWriter::U32(1 + n % 2), PlainTableWriter::U32(AddressTableWriter::ShortRange(0, 100, 98)),
                         "residential", PlainTableWriter::F64(n * 0.5), PlainTableWriter::U16(uint16_t(n))});
  }
  AddressTableWriter& zip = w.AddZipPosition(true);
  const uint32_t state = zip.AddName("IL");
  zip.AddAddress(62701, zip.AddName("Springfield"), zip.AddName("Sangamon"), state);
  zip.AddAddress(62702, zip.AddName("Chatham"), 0, state);
  w.AddMarinePosition().AddField("Range", 0xA400);
  w.UseZip(2, 0);
  w.UseMarine(2, 1);
  w.UseHouseNumbers(2, 1);
  w.Finish();

  ContainerWriter container;
  for (const auto& [name, bytes] : w.Files()) container.Add(name, bytes);
  if (!bench::MountBaseMapContainer(container.Bytes())) return nullptr;

  for (uint16_t t = 0; t < data->tables.size(); ++t) {
    data->tables[t].TableIndex = t;
    data->tables[t].DatabaseIndex = 0;
  }
  NameTable& words = data->tables[1];
  words.CreateNamePartLists();
  words.LoadWordList("2 N S", kPrefixList, false);
  words.LoadWordList("8 ST AVE RD LN DR CT PL WAY", kTypeList, false);
  MapDatabaseInfo info;
  info.Name = "bench";
  info.PoiIndex = 0;
  info.Tables[0].Parse("3 1 2 0");
  info.Tables[1].Parse("4 1 2 1");
  info.Tables[2].Parse("0 1 2 1");
  AttributeDatabaseSources sources;
  sources.Names = "bench";
  sources.NameTables = data->tables;
  sources.NameTableCount = uint16_t(data->tables.size());
  sources.Databases.push_back(info);
  data->database = std::make_unique<AttributeDatabase>(sources);
  if (!data->database->IsReady()) return nullptr;
  for (int q = 0; q < 512; ++q) {
    std::string name = StreetName(q * 193 % kStreetNames);
    name = name.substr(0, name.find('\t'));
    data->queries.push_back(q % 4 == 0 ? name.substr(0, name.size() - 1) : name);
  }
  fixture = data.release();
  return fixture;
}

// LetterIndex::SeekName over the 100,000 names.
void BM_LetterIndexSeekName(benchmark::State& state) {
  Fixture* f = MountFixture();
  if (f == nullptr) {
    state.SkipWithError("fixture database did not open");
    return;
  }
  LetterIndex& index = *f->database->Table(1)->Run;
  size_t q = 0;
  int status = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.SeekName(f->queries[q], status));
    q = (q + 1) % f->queries.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_LetterIndexSeekName);

// The name search with street words ("N <name> ST") over the same table.
void BM_SearchStreetByName(benchmark::State& state) {
  Fixture* f = MountFixture();
  if (f == nullptr) {
    state.SkipWithError("fixture database did not open");
    return;
  }
  AttributeTable& streets = *f->database->Table(1);
  size_t q = 0;
  int status = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(streets.SearchByName("N " + f->queries[q] + " ST", status, -1));
    streets.ResetSearch();
    q = (q + 1) % f->queries.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SearchStreetByName);

// RecordSearch::Load of 50 ranges x 50 categories with their parts.
void BM_RecordSearchLoad(benchmark::State& state) {
  Fixture* f = MountFixture();
  if (f == nullptr) {
    state.SkipWithError("fixture database did not open");
    return;
  }
  RecordSearch& search = *f->database->Table(0)->Search;
  const SearchRecordTypes files = search.Files, types = search.Types;
  const SearchSets sets = search.Sets;
  for (auto _ : state) {
    if (!search.Setup(files, types, sets)) state.SkipWithError("the index did not load");
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RecordSearchLoad)->Unit(benchmark::kMillisecond);

// AttributeTable::ReadEntry with every field, the zip and house texts.
void BM_ReadEntryFull(benchmark::State& state) {
  Fixture* f = MountFixture();
  if (f == nullptr) {
    state.SkipWithError("fixture database did not open");
    return;
  }
  AttributeTable& addresses = *f->database->Table(2);
  uint32_t index = 0;
  SearchResult result;
  std::vector<RecordObjectRef> refs;
  for (auto _ : state) {
    if (!addresses.ReadEntry(index, result, &refs, true)) state.SkipWithError("an entry did not read");
    index = (index + 97) % kAddressRecords;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ReadEntryFull);

}  // namespace

BENCHMARK_MAIN();
