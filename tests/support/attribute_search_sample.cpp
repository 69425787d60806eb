/*
 * Fills a caller's writer with one small database whose records differ in shape on purpose: short
 * and full records, single and linked ones, names with control bytes in them. The numbers the
 * builders return for ranges, links and names are passed on to later calls, so the order of the
 * statements matters. The key listing then takes its lines from the same writer.
 */
#include "tests/support/attribute_search_sample.h"

namespace ostrel::testing {

void WriteSampleSearchDatabase(mapwrite::AttributeDbWriter& w) {
  mapwrite::NameIndexWriter& poi = w.AddPoiTable();
  const int town = poi.AddRange(1, {1});
  const int port = poi.AddRange(2);
  poi.AddCategory(town, 1, "Fuel", {0, 1}, 2);
  poi.AddCategory(town, 2, "Food");
  poi.AddCategory(port, 1, "Marinas", {1});
  // A \x escape takes in every hex digit after it, so the next letter in these names must not be
  // one: \x01 ends at the t of tail, \xC9 at the T.
  poi.AddName(town, 0, "ARAL\tSTATION", 1, 1);
  poi.AddName(town, 1, "CAFE\x01tail", 2, 1);
  poi.StartNextNameAt(246);
  poi.AddName(town, 1, "DINER", 3, 1);
  poi.AddName(port, 0, "NORTH\tBASIN", 4, 2);
  poi.AddName(port, 0, "\xC9TANG", 5, 1);

  mapwrite::PlainTableWriter& streets = w.AddPlainTable({{'l', 4, 4}, {'l', 4, 4}, {'c', 8}, {'F', 8}});
  // The table has four columns; this record fills all four, the next one three and the last only
  // two.
  streets.AddRecord("MAIN\tST\x10N", 10, 1, 0,
                    {mapwrite::PlainTableWriter::U32(1), mapwrite::PlainTableWriter::U32(mapwrite::AddressTableWriter::ShortRange(0, 100, 98)), "road",
                     mapwrite::PlainTableWriter::F64(2.5)});
  streets.AddRecord("MAIN\tAVE", 11, 1, 0,
                    {mapwrite::PlainTableWriter::U32(2), mapwrite::PlainTableWriter::U32(mapwrite::AddressTableWriter::ShortRange(2, 1, 9)), "avenue"});
  streets.AddRecord("OAK\tRD\x02#%\x02", 12, 1, 0, {mapwrite::PlainTableWriter::U32(1), mapwrite::PlainTableWriter::U32(0x80000001u)});

  mapwrite::PlainTableWriter& simple = w.AddPlainTable({{'c', 6}, {'c', 6}, {'s', 2}});
  const int32_t links = simple.AddLinks({{20, 1}, {21, 2}, {22, 3}});
  // The first link and the count 3 match the three links added above; CANAL passes its own number
  // and a count of 1.
  simple.AddRecord("BROADWAY", links, 3, 1, {"100", "198", mapwrite::PlainTableWriter::U16(7)});
  simple.AddRecord("CANAL", 30, 1, 0, {"200", "100"});

  mapwrite::AddressTableWriter& zip = w.AddZipPosition(true);
  const uint32_t city = zip.AddName("Springfield"), state = zip.AddName("IL");
  zip.AddAddress(62701, city, city, state);
  zip.AddAddress(mapwrite::AddressTableWriter::NameLink(zip.AddName("North")), city, 0, state);

  mapwrite::RecordStreamWriter& marine = w.AddMarinePosition();
  marine.AddField("Range", 0xA400);
  marine.AddField("Depth", 0x8100);
  marine.AddRecord({{0, mapwrite::Be32(mapwrite::AddressTableWriter::ShortRange(1, 1, 20))}, {1, std::string(1, '\x05')}});

  w.AddHelpTable().AddRange(1);
  w.UseZip(1, 0);
  w.UseMarine(1, 1);
  w.UseHouseNumbers(1, 1);
  w.UseMarine(2, 2);
  w.AddSimpleAddress(2, 0, 1);
  w.Finish();
}

std::string SampleSearchKeys(const mapwrite::AttributeDbWriter& w) {
  mapwrite::IniWriter ini;
  ini.Section("LAYERS");
  w.WriteLayersKeys(ini);
  w.WriteTableSections(ini);
  std::string keys;
  for (const mapwrite::IniSection& section : ini.Sections()) {
    for (const auto& [key, value] : section.keys) {
      // Section names are dropped, so a key held by two sections gives two lines.
      if (key != "DB_NAME") keys += key + "=" + value + "\n";
    }
  }
  // These two lines are fixed text, not read from the writer: change them by hand when the tables
  // change.
  return keys + "WORDS=1\nWORDS=2\n";
}

}  // namespace ostrel::testing
