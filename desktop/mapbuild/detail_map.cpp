#include "desktop/mapbuild/detail_map.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>
#include <utility>

#include "desktop/mapwrite/address_table_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/name_index_writer.h"
#include "desktop/mapwrite/record_stream_writer.h"
#include "desktop/mapbuild/street_runs.h"
#include "desktop/mapbuild/street_shape.h"
#include "desktop/osm/street_addresses.h"
#include "desktop/osm/united_states.h"
#include "mapdb/search/state_for_zip.h"

namespace ostrel::desktop::mapbuild {
namespace {

using mapwrite::AddressTableWriter;
using mapwrite::IniWriter;
using mapwrite::NameIndexWriter;
using mapwrite::RecordStreamWriter;

// The street table's fields: the address record of the street's postcode
// and city, and its house-number ranges (a short range or the link to
// their value-stream record).
constexpr int kZipField = 0, kRangeField = 1;
// A range word that holds no number, and the value stream's fields.
constexpr uint32_t kNoRangeParity = 3;
constexpr uint16_t kRangeFieldType = 0xA400, kFormatFieldType = 0xE400;
// The separator of the two sides' number formats when they differ.
constexpr char kFormatSeparator = '\x02';
// A postcode written as a number: up to nine digits, no leading zero.
constexpr size_t kNumericPostcodeMost = 9;

// The word lists of the street names: the STREETS group's key and the
// subfile after the map's code.
struct WordListFile {
  const char* key;
  const char* file;
  std::vector<std::string> StreetWordLists::*words;
};
constexpr WordListFile kWordLists[] = {{"_PREFIXES", "pre.lst", &StreetWordLists::prefixes},
                                       {"_SUFFIXES", "suf.lst", &StreetWordLists::suffixes},
                                       {"_TYPES", "typ.lst", &StreetWordLists::types}};

// A POI kind's category name: the tag value with spaces, capitalised, as
// long as a name index keeps.
std::string KindName(const std::string& kind) {
  std::string out = kind;
  for (char& c : out) c = c == '_' ? ' ' : c;
  if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
  if (out.size() > mapwrite::kNameIndexKeptNameMax) out.resize(mapwrite::kNameIndexKeptNameMax);
  return out.empty() ? "Other" : out;
}

// A word list subfile: the count, then one word a line.
std::string WordList(const std::vector<std::string>& words) {
  std::string text = std::to_string(words.size()) + "\r\n";
  for (const std::string& w : words) text += w + "\r\n";
  return text;
}

// Four bytes a piece of the format text field.
std::vector<std::pair<uint8_t, std::string>> FormatPieces(uint8_t field, const std::string& text) {
  std::vector<std::pair<uint8_t, std::string>> out;
  for (size_t i = 0; i < text.size(); i += 4) {
    std::string piece = text.substr(i, 4);
    piece.resize(4, '\0');
    out.push_back({field, piece});
  }
  return out;
}

uint32_t SideWord(const PieceSide& side) {
  if (side.houses.empty()) return AddressTableWriter::ShortRange(kNoRangeParity, 0, 0);
  return AddressTableWriter::ShortRange(uint32_t(side.parity), side.first,
                                        int32_t(side.last) - int32_t(side.first));
}

std::string SideFormat(const PieceSide& side) { return side.letters ? side.letterPrefix + "%#" : std::string(); }

// The two-letter code of detail map m: its subfiles' and database's names
// start with it.
std::string MapCode(size_t m) { return {char('a' + m / 26), char('a' + m % 26)}; }

// A point of interest on the map: its valued point, its range (its
// category) and its kind's category in the range.
struct PoiEntry {
  size_t poi;
  int object;
  int range, category;
};

class DetailMapWriter {
 public:
  DetailMapWriter(BuildState& state, StreetPieces& pieces, const DetailContent& content, size_t m, bool piecesItsOwn)
      : state_(state),
        model_(state.model),
        pieces_(pieces),
        piecesItsOwn_(piecesItsOwn),
        own_(content),
        content_(Drawn(content)),
        m_(m),
        code_(MapCode(m)),
        box_(ContentBox(model_, pieces, content)),
        frame_(box_, kDetailUnitsPerDegree),
        map_(frame_, code_ + "town"),
        cities_(model_, box_) {}

  void Build(size_t mapCount, NamedFiles& files, std::string& addMaps);

 private:
  void AddTablesAndLayers();
  MapLayer& Layer(int index) { return *map_.Layers()[size_t(index)]; }
  uint32_t ZipRecord(const Street& street, const std::string& city, LonLat at);
  uint32_t RangeWord(const AddressPiece& piece, bool own);
  void AddStreets();
  void AddRuns();
  void AddAreasLinesAndPlaces();
  void AddPois();
  void RecordPois();
  void AddGroups(NamedFiles& files);
  void AddressPois();
  void AddConfigurations(const std::string& name, NamedFiles& files);

  BuildState& state_;
  const OsmModel& model_;
  StreetPieces& pieces_;
  bool piecesItsOwn_;  // the pieces may be let go once drawn
  const DetailContent& own_;  // its own objects, its cell
  ContentLists content_;      // what it draws: its own and the nearby objects
  size_t m_;
  std::string code_;
  LonLatBox box_;  // of what the map draws: the frame holds it
  MapFrame frame_;
  MapComposer map_;
  AddressCities cities_;
  NameIndexWriter* poiTable_ = nullptr;
  AddressTableWriter* zip_ = nullptr;
  RecordStreamWriter* marine_ = nullptr;
  int rangeField_ = 0, formatField_ = 0;
  // The address records by postcode and city (the postcode's length, the
  // postcode and the city: one key a pair), and the key being looked up.
  std::unordered_map<std::string, uint32_t> zipRecords_;
  std::string zipKey_;
  std::vector<std::vector<std::string>> kinds_;  // each POI category's kind names, sorted
  std::vector<PoiEntry> poiEntries_;
};

void DetailMapWriter::AddTablesAndLayers() {
  AttributeDbWriter& db = map_.Db();
  constexpr int16_t kUnsigned = PlainTableWriter::kUnsigned;
  poiTable_ = &db.AddPoiTable();
  map_.SetNameTable(kStreetTable, &db.AddPlainTable({{'l', 4, kUnsigned}, {'l', 4, kUnsigned}}));
  for (int table : {kPlaceTable, kWaterTable, kParkTable, kRunTable}) map_.SetNameTable(table, &db.AddPlainTable({}));
  zip_ = &db.AddZipPosition(true);
  marine_ = &db.AddMarinePosition();
  db.UseZip(kStreetTable, kZipField);
  db.UseMarine(kStreetTable, kRangeField);
  db.UseHouseNumbers(kStreetTable, kRangeField);
  // Layer names are unique in the set: the second and later maps number
  // theirs.
  const std::string own = m_ == 0 ? "" : "_" + std::to_string(m_ + 1);
  const uint16_t first = uint16_t(kDetailFirstLayerId + kDetailLayerIdsPerMap * m_);
  for (int l = 0; l < kDetailLayerCount; ++l) {
    const LayerRow& row = kDetailLayers[l];
    map_.AddLayer(row, row.name + own, code_ + row.file, uint16_t(first + l));
  }
}

// The postcodes: one address record for each postcode and city (and for
// streets without a postcode, one for each place they lie in). Its
// settlement is the city, its state a US state's abbreviation (of the zip
// code) for an address in the United States and none elsewhere: the
// program derives a state from a five-digit zip code only for a record
// that names one, so München's "80331" shows none. The street's houses'
// addr:country says where it is when they give one, else the place (at).
uint32_t DetailMapWriter::ZipRecord(const Street& street, const std::string& city, LonLat at) {
  const std::string& postcode = street.postcode;
  const bool unitedStates = street.country.empty() ? InUnitedStates(at) : NamesUnitedStates(street.country);
  const std::string_view state = postcode.empty() || !unitedStates ? "" : StateForZip(postcode);
  zipKey_ = std::to_string(postcode.size());
  zipKey_ += ':';
  zipKey_ += postcode;
  zipKey_ += std::to_string(state.size());
  zipKey_ += ':';
  zipKey_ += state;
  zipKey_ += city;
  const auto it = zipRecords_.find(zipKey_);
  if (it != zipRecords_.end()) return it->second;
  const uint32_t cityName = zip_->AddName(city.substr(0, kMaxNameLength));
  const bool numeric = !postcode.empty() && postcode.size() <= kNumericPostcodeMost && postcode[0] != '0' &&
                       postcode.find_first_not_of("0123456789") == std::string::npos;
  const uint32_t number = postcode.empty() ? 0
                          : numeric        ? uint32_t(std::stoul(postcode))
                                           : AddressTableWriter::NameLink(zip_->AddName(postcode));
  const uint32_t stateName = state.empty() ? 0 : zip_->AddName(state);
  const uint32_t record = zip_->AddAddress(number, cityName, cityName, stateName);
  zipRecords_.emplace(zipKey_, record);
  return record;
}

// The piece's house-number ranges: a record of the value stream with a
// range of each side and the number formats, or the range without numbers.
uint32_t DetailMapWriter::RangeWord(const AddressPiece& piece, bool own) {
  const PieceSide& left = piece.sides[0];
  const PieceSide& right = piece.sides[1];
  if (left.houses.empty() && right.houses.empty()) return AddressTableWriter::ShortRange(kNoRangeParity, 0, 0);
  std::vector<std::pair<uint8_t, std::string>> fields = {{uint8_t(rangeField_), mapwrite::Be32(SideWord(left))},
                                                         {uint8_t(rangeField_), mapwrite::Be32(SideWord(right))}};
  if (left.letters || right.letters) {
    const std::string format = SideFormat(left) == SideFormat(right)
                                   ? SideFormat(left)
                                   : SideFormat(left) + kFormatSeparator + SideFormat(right);
    for (auto& formatPiece : FormatPieces(uint8_t(formatField_), format)) fields.push_back(formatPiece);
  }
  // A nearby piece's houses are counted by the map whose own it is.
  if (own) state_.summary.addresses += left.houses.size() + right.houses.size();
  return AddressTableWriter::RangeLink(marine_->AddRecord(fields));
}

void DetailMapWriter::AddStreets() {
  // The value stream of the linked house-number ranges: a range of each
  // side and the number formats.
  rangeField_ = marine_->AddField("Range", kRangeFieldType);
  formatField_ = marine_->AddField("Format", kFormatFieldType);
  for (size_t i : content_.pieces) {
    const StreetPiece& sp = pieces_[i];
    const Street& street = *sp.street;
    const int layer = LayerOf(kDetailLayers, street.roadClass);
    if (street.name.IsEmpty()) {
      map_.Line(Layer(layer), sp.points, "");
      continue;
    }
    const std::vector<LonLat> shape = NamedLineShape(sp.points, kDetailLayers[layer].source.names);
    const bool own = std::binary_search(own_.pieces.begin(), own_.pieces.end(), i);
    const uint32_t rangeWord =
        sp.ranges ? RangeWord(*sp.ranges, own) : AddressTableWriter::ShortRange(kNoRangeParity, 0, 0);
    const uint32_t zipRecord =
        ZipRecord(street, cities_.Of(street, sp.points), sp.points[sp.points.size() / 2]);
    map_.Line(Layer(layer), shape, street.name.Composite(),
              {PlainTableWriter::U32(zipRecord), PlainTableWriter::U32(rangeWord)});
  }
}

// The streets' runs, on the layers that take them: a run of a named street
// carries its name (a twin none) on the pieces its layer's name rule makes.
void DetailMapWriter::AddRuns() {
  // The runs of the last road classes, for a layer of the same classes
  // next (the main roads' runs feed two layers).
  std::vector<StreetRun> runs;
  uint32_t runsOf = 0;
  bool made = false;
  for (int l = 0; l < kDetailLayerCount; ++l) {
    const Source& source = kDetailLayers[l].source;
    if (source.feed != Feed::kRuns) continue;
    if (!made || runsOf != source.kinds) {
      runs = StreetRuns(pieces_, content_.pieces, source.kinds);
      runsOf = source.kinds;
      made = true;
    }
    for (const StreetRun& run : runs) {
      if (run.twin || run.street->name.IsEmpty()) {
        map_.Line(Layer(l), run.points, "");
        continue;
      }
      const std::string name = run.street->name.Display();
      map_.Line(Layer(l), NamedLineShape(run.points, source.names, name.size()), name);
    }
  }
}

void DetailMapWriter::AddAreasLinesAndPlaces() {
  for (size_t i : content_.areas) {
    const Area& area = model_.areas[i];
    MapLayer& layer = Layer(LayerOf(kDetailLayers, area.kind));
    for (const Polygon& polygon : area.polygons) map_.Area(layer, polygon, area.name);
  }
  for (size_t i : content_.lines) {
    const Line& line = model_.lines[i];
    const int layer = LayerOf(kDetailLayers, line.kind);
    map_.Line(Layer(layer), line.name.empty() ? line.points : NamedLineShape(line.points, kDetailLayers[layer].source.names),
              line.name);
  }
  for (size_t i : content_.places) {
    const Place& place = model_.places[i];
    map_.Point(Layer(LayerOf(kDetailLayers, place.kind)), place.at, place.name, kPlaceRank[size_t(place.kind)]);
  }
}

// The points of interest: a valued point each, its value the category's
// range number (which picks its icon), its kind the kind's category there.
void DetailMapWriter::AddPois() {
  kinds_.assign(kPoiCategoryCount, {});
  for (size_t i : content_.pois) {
    const Poi& p = model_.pois[i];
    auto& list = kinds_[size_t(p.category)];
    const std::string kind = KindName(p.kind);
    if (std::find(list.begin(), list.end(), kind) == list.end()) list.push_back(kind);
  }
  for (auto& list : kinds_) std::sort(list.begin(), list.end());
  // Higher ranks first (the map view ranks icons by the POI configuration's
  // order and keeps the first of a rank where icons would meet); within a
  // rank as the extract gave them.
  std::vector<size_t> byRank(content_.pois.begin(), content_.pois.end());
  std::stable_sort(byRank.begin(), byRank.end(), [&](size_t a, size_t b) {
    return kPoiRank[size_t(model_.pois[a].category)] > kPoiRank[size_t(model_.pois[b].category)];
  });
  for (size_t i : byRank) {
    const Poi& p = model_.pois[i];
    const auto& list = kinds_[size_t(p.category)];
    const int category = int(std::find(list.begin(), list.end(), KindName(p.kind)) - list.begin());
    const int range = int(p.category);
    const int object = Layer(kPoiLayer).plan->Valued(frame_.ToLayer(p.at), uint8_t(range + 1), uint8_t(category + 1));
    poiEntries_.push_back({i, object, range, category});
  }
}

// The POI table: every category's range ("All" for one without points of
// interest), its kinds with their counts, and each point's name.
void DetailMapWriter::RecordPois() {
  auto added = mapwrite::CheckLimits([&] {
    for (int k = 0; k < kPoiCategoryCount; ++k) {
      const int range = poiTable_->AddRange(uint8_t(k + 1), {}, PoiCategoryName(PoiCategory(k)));
      if (kinds_[size_t(k)].empty()) {
        poiTable_->AddCategory(range, 1, "All", {}, 0);
        continue;
      }
      for (size_t c = 0; c < kinds_[size_t(k)].size(); ++c) {
        uint32_t count = 0;
        for (const PoiEntry& e : poiEntries_) count += e.range == k && e.category == int(c);
        poiTable_->AddCategory(range, uint8_t(c + 1), kinds_[size_t(k)][c], {}, count);
      }
    }
    for (const PoiEntry& e : poiEntries_) {
      const PlacedObject p = Layer(kPoiLayer).placed.at(size_t(e.object));
      poiTable_->AddName(e.range, e.category, model_.pois[e.poi].name, p.node, p.slot);
    }
    return true;
  });
  if (!added.Ok()) Refuse("the points of interest: " + added.Error());
}

// The search groups; the streets' with the word lists (subfiles of the
// map) and the address information.
void DetailMapWriter::AddGroups(NamedFiles& files) {
  std::vector<std::pair<std::string, std::string>> streetKeys;
  for (const WordListFile& list : kWordLists) {
    const std::vector<std::string>& words = model_.words.*list.words;
    if (words.empty()) continue;
    streetKeys.push_back({list.key, "# " + code_ + list.file});
    files.push_back({code_ + list.file, WordList(words)});
  }
  streetKeys.push_back({"_ADDRESS_INFO", "1"});
  for (size_t g = 0; g < std::size(kDetailGroups); ++g) {
    if (int(g) == kDetailStreetGroup) map_.Db().AddGroup(GroupLine(kDetailGroups[g]), streetKeys);
    else map_.Db().AddGroup(GroupLine(kDetailGroups[g]));
  }
}

// The points of interest's record addresses, from the POI table's records.
void DetailMapWriter::AddressPois() {
  std::map<std::pair<uint32_t, uint16_t>, uint32_t> poiRecords;
  for (const auto& placed : poiTable_->Records()) poiRecords[{placed.objectId, placed.subId}] = placed.record;
  MapLayer& pois = Layer(kPoiLayer);
  for (const PoiEntry& e : poiEntries_) {
    const PlacedObject p = pois.placed.at(size_t(e.object));
    const auto it = poiRecords.find({p.node, p.slot});
    if (it == poiRecords.end()) Refuse("no record for \"" + model_.pois[e.poi].name + "\"");
    pois.addresses[size_t(e.object)] = uint32_t(poiTable_->File(2)) << 24 | it->second;
  }
}

// The map's configuration (every layer but the points of interest's) and
// the points of interest's, with the icon of each range.
void DetailMapWriter::AddConfigurations(const std::string& name, NamedFiles& files) {
  AttributeDbWriter& db = map_.Db();
  IniWriter ini;
  std::string id;
  for (char c : code_) id += char(std::toupper(static_cast<unsigned char>(c)));
  ini.Section("MAP_INFO").Key("MAP_NAME", name).Key("MAP_ID", "OSM" + id);
  ini.Key("VERSION", "1.0" + std::to_string(kMapVersion)).Key("IS_ADD", 0).Key("START_SCALE", kDetailStartScale);
  // The map is drawn where a view's centre lies in its own part of the
  // region; what it draws reaches beyond (the frame, LIMITRECTANGLE).
  ini.Key("BND_BOX", BoxText(own_.cell));
  // The start-up's notices show the base map's lines and the first detail
  // map's: the base map carries the credit, a detail map its own name, so
  // that the screen does not say the credit twice.
  ini.Section("COPYRIGHT").Key("1", name.substr(0, kNoticeLineMost));
  ini.Section("LAYERS").Key("NUMBER", long(kDetailLayerCount - 1));
  for (int i = 0; i < kPoiLayer; ++i) ini.Key(std::to_string(i), Layer(i).Line());
  db.WriteLayersKeys(ini);
  ini.Section("POI").Key("POI_CONFIG", code_ + "poi.ini");
  db.WriteTableSections(ini);
  ini.Section("COLORS4BITS").Key("MYCOLORS", kCustomColours);
  ini.Section("LIMITRECTANGLE").Key("BOUNDRECT", frame_.BoxText());

  IniWriter poiIni;
  poiIni.Section("LAYERS").Key("NUMBER", 1).Key("0", Layer(kPoiLayer).Line());
  poiIni.Key("POI_CAT2ICON", PoiIconsByRank());

  files.push_back({code_ + ".ini", ini.Text()});
  files.push_back({code_ + "poi.ini", poiIni.Text()});
}

void DetailMapWriter::Build(size_t mapCount, NamedFiles& files, std::string& addMaps) {
  AddTablesAndLayers();
  AddStreets();
  AddRuns();
  // The layers hold the streets' and runs' points from here on.
  if (piecesItsOwn_) StreetPieces().swap(pieces_);
  AddAreasLinesAndPlaces();
  AddPois();
  map_.PlaceAndRecord();
  RecordPois();
  AddGroups(files);
  map_.Db().Finish();
  map_.Address();
  AddressPois();

  const std::string name = MapTitle(state_.options, mapCount > 1 ? " " + std::to_string(m_ + 1) : "");
  AddConfigurations(name, files);
  map_.AddLayerFiles(files);
  for (auto& [file, bytes] : Take(map_.Db().WriteReleasing(), "the database of " + name)) files.push_back({file, std::move(bytes)});
  addMaps += " " + code_ + ".ini";

  state_.summary.layers += kDetailLayerCount;
  state_.summary.objects += map_.ObjectCount();
  state_.summary.names += map_.NamedCount() + poiEntries_.size();
  state_.summary.pois += own_.pois.size();
  state_.thinnedAreas += map_.ThinnedAreas();
}

}  // namespace

void BuildDetailMap(BuildState& state, StreetPieces& pieces, const DetailContent& content, size_t m,
                    size_t mapCount, NamedFiles& files, std::string& addMaps, bool piecesItsOwn) {
  DetailMapWriter(state, pieces, content, m, piecesItsOwn).Build(mapCount, files, addMaps);
}

}  // namespace ostrel::desktop::mapbuild
