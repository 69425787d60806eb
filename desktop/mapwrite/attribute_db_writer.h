// Composes a whole attribute database for tests, position by position: each
// Add takes the next table position of the database, in the order the
// database's walk reads them (a categorised point-of-interest table, plain
// tables, the zip and marine positions, a help table), and adds its record
// types to the one DbWriter. It also writes the keys of the map
// configuration that describe the database: LAYERS/DB_NAME, POI_INDEX and
// HELP_INDEX, TABLES (ZIP_TABLE, MARINE_TABLE, EXTENDED_ADDR_INFO),
// SIMPLE_ADDRESS_INFO/INFO and GROUPS entries.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop/mapwrite/address_table_writer.h"
#include "desktop/mapwrite/db_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/name_index_writer.h"
#include "desktop/mapwrite/plain_table_writer.h"
#include "desktop/mapwrite/record_stream_writer.h"

namespace ostrel::mapwrite {

class AttributeDbWriter {
 public:
  explicit AttributeDbWriter(std::string name) : name_(std::move(name)), db_(name_, 1024) {}

  DbWriter& Db() { return db_; }
  const std::string& Name() const { return name_; }

  NameIndexWriter& AddPoiTable();
  // Laid out as a categorised table, never read.
  NameIndexWriter& AddHelpTable();
  PlainTableWriter& AddPlainTable(std::vector<PlainField> fields);
  AddressTableWriter& AddZipPosition(bool region = true);
  RecordStreamWriter& AddMarinePosition();

  // TABLES pairs: the table that uses the zip lookup, the marine object or
  // house-number ranges, and its field (attribute field number).
  void UseZip(int table, int field) { zipPairs_.push_back({table, field}); }
  void UseMarine(int table, int field) { marinePairs_.push_back({table, field}); }
  void UseHouseNumbers(int table, int field) { housePairs_.push_back({table, field}); }
  // SIMPLE_ADDRESS_INFO: a name table of the map (counted from its first)
  // and the fields of the from and to numbers.
  void AddSimpleAddress(int group, int from, int to) { simple_.push_back({group, from, to}); }
  // A GROUPS entry with its "k_..." keys (suffix without the number).
  void AddGroup(const std::string& entry, std::vector<std::pair<std::string, std::string>> keys = {}) {
    groups_.push_back({entry, std::move(keys)});
  }

  int PoiTable() const { return poiTable_; }
  int HelpTable() const { return helpTable_; }
  int ZipPosition() const { return zipPosition_; }
  int MarinePosition() const { return marinePosition_; }
  int TableCount() const { return tables_; }

  // Finishes every part; call once.
  void Finish();
  std::map<std::string, std::string> Files() const { return db_.Files(); }
  // Files() with the database's limits checked (DbWriter::Write).
  mapwrite::Checked<std::map<std::string, std::string>> Write() const { return db_.Write(); }
  // Write() letting the record files' slots go as their bytes are made.
  mapwrite::Checked<std::map<std::string, std::string>> WriteReleasing() { return db_.WriteReleasing(); }

  // DB_NAME, POI_INDEX (when there is a POI table) and HELP_INDEX into the
  // current section (LAYERS).
  void WriteLayersKeys(IniWriter& ini) const;
  // The TABLES, SIMPLE_ADDRESS_INFO and GROUPS sections.
  void WriteTableSections(IniWriter& ini) const;

 private:
  static std::string PairList(int position, const std::vector<std::pair<int, int>>& pairs);

  std::string name_;
  DbWriter db_;
  std::vector<std::unique_ptr<NameIndexWriter>> searches_;
  std::vector<std::unique_ptr<PlainTableWriter>> plains_;
  std::unique_ptr<AddressTableWriter> zip_;
  std::unique_ptr<RecordStreamWriter> marine_;
  int positions_ = 0, tables_ = 0;
  int poiTable_ = -1, helpTable_ = -1, zipPosition_ = -1, marinePosition_ = -1;
  std::vector<std::pair<int, int>> zipPairs_, marinePairs_, housePairs_;
  std::vector<std::array<int, 3>> simple_;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> groups_;
};

}  // namespace ostrel::mapwrite
