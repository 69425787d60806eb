// An attribute database "fz" in a container, opened as the map set opens
// it and then read and searched table by table. The input's first part is
// the map configuration's keys of the database as "KEY=value" lines
// (POI_INDEX, HELP_INDEX, ZIP_TABLE, MARINE_TABLE, EXTENDED_ADDR_INFO,
// INFO, and WORDS=t for a table whose name table has street words); the
// rest is the container. One name table per attribute table.
#include <cstdint>
#include <string>
#include <vector>

#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/search/attribute_database.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/attribute_search_exercise.h"

namespace {

using namespace ostrel;

constexpr size_t kNameTables = 8;

MapDatabaseInfo ReadKeys(std::string_view keys, std::vector<NameTable>& tables) {
  MapDatabaseInfo info;
  info.Name = "fz";
  info.Flag = 1;
  while (!keys.empty()) {
    const size_t end = keys.find('\n');
    const std::string_view line = keys.substr(0, end);
    keys = end == std::string_view::npos ? std::string_view() : keys.substr(end + 1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string value(line.substr(equals + 1));
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (key == "POI_INDEX") info.PoiIndex = int16_t(number);
    if (key == "HELP_INDEX") info.HelpIndex = int16_t(number);
    if (key == "ZIP_TABLE") info.Tables[0].Parse(value);
    if (key == "MARINE_TABLE") info.Tables[1].Parse(value);
    if (key == "EXTENDED_ADDR_INFO") info.Tables[2].Parse(value);
    if (key == "INFO") info.SimpleAddresses.Parse(value);
    if (key == "WORDS" && number >= 0 && size_t(number) < tables.size()) {
      NameTable& table = tables[size_t(number)];
      table.CreateNamePartLists();
      table.LoadWordList("2 N S", kPrefixList, false);
      table.LoadWordList("2 E W", kSuffixList, false);
      table.LoadWordList("3 ST AVE RD", kTypeList, false);
      table.AddressInfo = 1;
    }
  }
  return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  fuzz::InputCursor input(data, size);
  const std::string_view keys = input.Part();
  if (!fuzz::MountContainer(std::string(input.Rest()))) return 0;
  std::vector<NameTable> tables(kNameTables);
  for (size_t t = 0; t < tables.size(); ++t) {
    tables[t].TableIndex = uint16_t(t);
    tables[t].DatabaseIndex = 0;
  }
  AttributeDatabaseSources sources;
  sources.Names = "fz";
  sources.NameTables = tables;
  sources.NameTableCount = uint16_t(tables.size());
  sources.Databases.push_back(ReadKeys(keys, tables));
  {
    AttributeDatabase database(sources);
    if (database.IsReady()) {
      fuzz::Check(database.FieldCounts().size() == database.TableCount(), "a field count per table");
      testing::ExerciseAttributeDatabase(database, fuzz::Check);
    }
  }
  CloseMapContainers();
  return 0;
}
