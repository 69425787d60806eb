/*
 * Builds one attribute database from part writers that share a single DbWriter, and writes the
 * configuration keys that describe it. Each part takes a position, but the zip and marine parts
 * take no table number, so the two counts drift apart: after a POI table, a plain table and the
 * zip part, a help table is table 2 at position 3. The order of the Add calls therefore decides
 * the numbers written.
 */
#include "desktop/mapwrite/attribute_db_writer.h"

namespace ostrel::mapwrite {

NameIndexWriter& AttributeDbWriter::AddPoiTable() {
  poiTable_ = tables_++;
  ++positions_;
  // Help tables are kept in the same list, so the file prefixes share one count: a POI table and
  // then a help table end in s0 and h1.
  searches_.push_back(std::make_unique<NameIndexWriter>(db_, name_.substr(0, 2) + "s" + std::to_string(searches_.size())));
  return *searches_.back();
}

NameIndexWriter& AttributeDbWriter::AddHelpTable() {
  helpTable_ = tables_++;
  ++positions_;
  searches_.push_back(std::make_unique<NameIndexWriter>(db_, name_.substr(0, 2) + "h" + std::to_string(searches_.size())));
  return *searches_.back();
}

PlainTableWriter& AttributeDbWriter::AddPlainTable(std::vector<PlainField> fields) {
  ++tables_;
  ++positions_;
  plains_.push_back(std::make_unique<PlainTableWriter>(db_, std::move(fields), name_.substr(0, 2) + "p" + std::to_string(plains_.size())));
  return *plains_.back();
}

// To be called at most once: another call destroys the earlier writer, and the reference handed
// out for it dangles.
AddressTableWriter& AttributeDbWriter::AddZipPosition(bool region) {
  zipPosition_ = positions_++;
  zip_ = std::make_unique<AddressTableWriter>(db_, name_.substr(0, 2) + "z", region);
  return *zip_;
}

RecordStreamWriter& AttributeDbWriter::AddMarinePosition() {
  marinePosition_ = positions_++;
  marine_ = std::make_unique<RecordStreamWriter>(db_, name_.substr(0, 2) + "m");
  return *marine_;
}

// Has to run before the files are taken, since address records and names reach the database only
// here.
void AttributeDbWriter::Finish() {
  for (auto& s : searches_) s->Finish();
  for (auto& p : plains_) p->Finish();
  if (zip_) zip_->Finish();
  if (marine_) marine_->Finish();
}

void AttributeDbWriter::WriteLayersKeys(IniWriter& ini) const {
  ini.Key("DB_NAME", name_);
  if (poiTable_ >= 0) ini.Key("POI_INDEX", poiTable_);
  // Written even without a help table, then as -1, whereas POI_INDEX is left out.
  ini.Key("HELP_INDEX", helpTable_);
}

// Position, number of pairs, then the pairs: position 2 with (0, 5) and (1, 7) gives "2 2 0 5 1
// 7". A position without pairs still gives "2 0"; -1 alone means neither is there.
std::string AttributeDbWriter::PairList(int position, const std::vector<std::pair<int, int>>& pairs) {
  if (position < 0 && pairs.empty()) return "-1";
  std::string value = std::to_string(position) + " " + std::to_string(pairs.size());
  for (const auto& [table, field] : pairs) value += " " + std::to_string(table) + " " + std::to_string(field);
  return value;
}

void AttributeDbWriter::WriteTableSections(IniWriter& ini) const {
  ini.Section("TABLES");
  ini.Key("ZIP_TABLE", PairList(zipPosition_, zipPairs_));
  ini.Key("MARINE_TABLE", PairList(marinePosition_, marinePairs_));
  // Its position is not read; 0 stands in when there are pairs.
  ini.Key("EXTENDED_ADDR_INFO", housePairs_.empty() ? "-1" : PairList(0, housePairs_));
  if (!simple_.empty()) {
    std::string value = std::to_string(simple_.size());
    for (const auto& e : simple_) value += " " + std::to_string(e[0]) + " " + std::to_string(e[1]) + " " + std::to_string(e[2]);
    ini.Section("SIMPLE_ADDRESS_INFO").Key("INFO", value);
  }
  if (!groups_.empty()) {
    ini.Section("GROUPS").Key("NUMBER", long(groups_.size()));
    for (size_t k = 0; k < groups_.size(); ++k) {
      ini.Key(std::to_string(k), groups_[k].first);
      for (const auto& [suffix, value] : groups_[k].second) ini.Key(std::to_string(k) + suffix, value);
    }
  }
}

}  // namespace ostrel::mapwrite
