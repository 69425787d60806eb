#include "mapdb/config/mapset/map_group.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "geodesy/digits/digit_readers.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/reader/config_tokenizer.h"

namespace ostrel {
namespace {

constexpr std::string_view kMapInfo = "MAP_INFO";
constexpr std::string_view kColours = "COLORS4BITS";
constexpr std::string_view kLayerControl = "LAYER_CTRL";
constexpr size_t kCopyrightReadSize = kNoticeLineSize - 1;
constexpr size_t kHexColourDigits = 6;

// Copies text into a fixed field, cut to leave its NUL.
template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
  // Clearing the whole field first means that a shorter text leaves nothing of an earlier one
  // behind.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// An absent type and an unknown one differ: LoadMapGroupInfo keeps the group's Type on
// kMapTypeNone but overwrites it with kMapTypeOther. Case matters in the comparison.
uint32_t MapTypeFromText(std::string_view text) {
  if (text.empty()) return kMapTypeNone;
  if (text == "NAV_MARINE") return kMapTypeNavMarine;
  if (text == "MARINE_BASE") return kMapTypeMarineBase;
  if (text == "STR_ROUTE") return kMapTypeStreetRoute;
  return kMapTypeOther;
}

// MYCOLORS: a count, then slot (1..6) and colour pairs; a colour is six hex
// digits RRGGBB, optionally after "0x", kept as the 12-bit 0x0RGB.
void ReadCustomColours(ConfigReader* reader, uint16_t (&slots)[kCustomColourSlots]) {
  // Slots that the list does not name keep the unset value; if a slot is named twice, the later
  // colour wins.
  std::fill(std::begin(slots), std::end(slots), kUnsetCustomColour);
  std::string value = ReadConfigString(reader, kColours, "MYCOLORS");
  ConfigTokenizer tokens(value.data());
  const int32_t count = tokens.NextInt();
  // The count is only an upper limit: the end of the text stops the loop earlier, and 0 or less
  // reads nothing.
  for (int32_t k = 0; k < count; ++k) {
    tokens.SkipBlanks();
    if (tokens.AtEnd()) break;
    const int32_t slot = tokens.NextInt();
    // The colour is taken before the slot is checked, so a bad slot skips its whole pair and the
    // next round starts on a slot again.
    std::string_view colour = tokens.NextToken();
    if (slot < 1 || slot > kCustomColourSlots) continue;
    if (colour.size() >= 2 && colour[0] == '0' && (colour[1] == 'x' || colour[1] == 'X')) colour.remove_prefix(2);
    if (colour.size() < kHexColourDigits) continue;
    const uint32_t v = ParseHexDigits(colour.data(), int32_t(colour.size()));
    // Keeps the high digit of each component: FF8040 gives F, 8 and 4, stored as 0x0F84.
    slots[slot - 1] = uint16_t(((v >> 20) & 15) << 8 | ((v >> 12) & 15) << 4 | ((v >> 4) & 15));
  }
}

// MAP_INFO/REGION: a count, then x y points; only complete points present.
std::vector<double> ReadRegion(ConfigReader* reader) {
  std::string value = ReadConfigString(reader, kMapInfo, "REGION");
  ConfigTokenizer tokens(value.data());
  // A negative count wraps, -1 to 65535, but the loop still ends where the text does.
  const uint16_t count = uint16_t(tokens.NextInt());
  std::vector<double> points;
  for (uint16_t k = 0; k < count; ++k) {
    double xy[2];
    bool complete = true;
    for (double& c : xy) {
      tokens.SkipBlanks();
      complete = complete && !tokens.AtEnd();
      c = tokens.NextReal();
    }
    if (!complete) break;
    points.insert(points.end(), std::begin(xy), std::end(xy));
  }
  return points;
}

void ReadShields(MapConfig& map, MapGroup& group) {
  uint16_t* pairs = nullptr;
  // The list arrives as a heap array that is freed below. Entry k sits at 2 * k and 2 * k + 1; the
  // second number is the shield kind, whose text rule is null from kind 5 on.
  uint32_t n = map.ReadNumberList("DYNA_LBLS_ACLV_INFO", "HIGHWAY_SHIELDS", nullptr, 1, 0,
                                  kListCounted | kListPairs | kListSecondNumber, &pairs);
  group.Shields.reset();
  group.ShieldCount = 0;
  if (n > 0) group.Shields.reset(new (std::nothrow) HighwayShieldEntry[n]);
  // The count is set only with the array in place, so a failed allocation leaves a group without
  // shields.
  if (group.Shields != nullptr) {
    for (uint32_t k = 0; k < n; ++k)
      group.Shields[k] = {pairs[2 * k], pairs[2 * k + 1], ShieldTextRuleForKind(pairs[2 * k + 1])};
    group.ShieldCount = uint16_t(n);
  }
  delete[] pairs;
}

// The part of an additional map that is not always drawn: its searches,
// start scale, symbols, shields and coverage. False without BND_BOX.
bool ReadDetailMapInfo(MapConfig& map, MapGroup& group) {
  ConfigReader* reader = map.Reader;
  group.SearchGroups.reset(new (std::nothrow) SearchGroupList());
  if (group.SearchGroups != nullptr) {
    group.SearchGroups->Parse(ReadConfigString(reader, "GROUPS", "SEARCH_GROUPS"));
    const int16_t count = group.SearchGroups->Count;
    const int32_t address = ReadConfigInt(reader, "GROUPS", "ADDRESS_GROUP", -1);
    // Without search groups (a count of 0 or -1) a configured ADDRESS_GROUP is ignored and -1 is
    // stored.
    group.SearchGroups->AddressGroup = count == 0 || count == -1 ? int16_t(-1) : int16_t(address);
  }
  std::string start = ReadConfigString(reader, kMapInfo, "START_SCALE");
  double startScale = kDefaultStartScale;
  if (!start.empty()) startScale = ConfigTokenizer(start.data()).NextReal();

  map.ReadNumberList("SYMBOLS", "SUPERLAYER_OFF", &group.SuperlayerOff, 1, 0, 0, nullptr);
  uint16_t navaids[2];
  map.ReadNumberList("SYMBOLS", "NAVAIDS_RNG", navaids, 1, 0, kListCounted | kListPairs, nullptr);
  group.NavaidNumber = navaids[0];
  group.NavaidStyle = navaids[1];
  ReadShields(map, group);

  std::string box = ReadConfigString(reader, kMapInfo, "BND_BOX");
  if (box.empty()) return false;
  ConfigTokenizer tokens(box.data());
  // Separate declarators are evaluated from left to right, which ties a and b to the x values and
  // c and d to the y values. As arguments of one call their order would not be fixed.
  const double a = tokens.NextReal(), b = tokens.NextReal(), c = tokens.NextReal(), d = tokens.NextReal();
  std::vector<double> region = ReadRegion(reader);
  std::unique_ptr<double[]> points;
  if (!region.empty()) {
    points.reset(new (std::nothrow) double[region.size()]);
    if (points != nullptr) std::copy(region.begin(), region.end(), points.get());
  }
  // If the copy could not be allocated the count is 0, and BuildCoverageRegion uses the box
  // corners instead.
  const uint16_t count = points != nullptr ? uint16_t(region.size() / 2) : 0;
  BuildCoverageRegion(group, startScale, a, b, std::min(c, d), std::max(c, d), std::move(points), count);
  return true;
}

// LAYER_CTRL: up to NUM_MAPS sub-maps "MAP0", "MAP1", ... in file order.
void ReadLayerControl(ConfigReader* reader, MapGroup& group) {
  const int32_t wanted = ReadConfigInt(reader, kLayerControl, "NUM_MAPS", 0);
  if (wanted <= 0 || reader == nullptr) return;
  const bool centre = ReadConfigInt(reader, kLayerControl, "SCREEN_CENTER_REF", 0) != 0;
  // The entries present bound the table, whatever NUM_MAPS says.
  std::vector<LayerControlEntry> entries;
  char value[kConfigValueBuffer];
  // The size limit keeps kNoLayerControlEntry from ever being the index of a real entry.
  for (int32_t k = 0; k < wanted && entries.size() < kNoLayerControlEntry; ++k) {
    std::string key = "MAP" + std::to_string(k);
    size_t n = k == 0 ? reader->GetString(kLayerControl, key, "", value, sizeof value)
                      : reader->GetStringNext(kLayerControl, key, "", value, sizeof value);
    LayerControlEntry entry{};
    // The first key that is missing or does not parse ends the list: with MAP0, MAP1 and MAP3
    // present, two entries are kept.
    if (n == 0 || !LayerControl::ParseEntry(entry, value)) break;
    entries.push_back(entry);
  }
  auto* control = new (std::nothrow) LayerControl();
  if (control == nullptr) return;
  control->Group = &group;
  control->CentreReference = centre ? 1 : 0;
  if (control->Reserve(uint16_t(entries.size()))) {
    for (const LayerControlEntry& entry : entries)
      if (!control->AddEntry(entry)) break;
  }
  // A table without entries is dropped, so Control stays unset when no sub-map could be added.
  if (control->Count == 0) {
    delete control;
    return;
  }
  // The group owns the table from here on; its destructor frees it.
  group.Control = control;
}

}  // namespace

MapGroup::MapGroup() {
  Control = nullptr;
  FirstLayer = kNoLayer;
  LayerCount = 0;
}

// The entries are released by an explicit call, which has to come while the control object still
// exists.
MapGroup::~MapGroup() {
  if (Control != nullptr) Control->FreeEntries();
  delete Control;
}

uint16_t ParseMapVersion(std::string_view text) {
  uint16_t version = uint16_t(ParseConfigInt(text));
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return version;
  uint16_t fraction = 0;
  uint16_t weight = 100;
  for (size_t i = dot + 1; i < text.size() && i <= dot + 3 && text[i] >= '0' && text[i] <= '9'; ++i) {
    fraction = uint16_t(fraction + (text[i] - '0') * weight);
    weight = uint16_t(weight / 10);
  }
  return uint16_t(version * 1000 + fraction);
}

// Appends from position count and returns the new total, so calls for several maps can continue
// one table. Keys run "1", "2" and on; the first empty line or a full table ends the reading.
int ReadCopyrightLines(ConfigReader* reader, NoticeLine* lines, int count) {
  for (int key = 1; count < kMaxNoticeLines; ++key) {
    std::string line = ReadConfigString(reader, "COPYRIGHT", std::to_string(key), kCopyrightReadSize);
    if (line.empty()) break;
    std::memset(lines[count], 0, kNoticeLineSize);
    // The read limit of kNoticeLineSize - 1 is what has to keep this copy inside the line and
    // leave the NUL from the memset.
    std::memcpy(lines[count], line.data(), line.size());
    ++count;
  }
  return count;
}

bool LoadMapGroupInfo(MapConfig& map, MapGroup& group) {
  ConfigReader* reader = map.Reader;
  const bool base = map.MapIndex == 0;
  group.Version = 0;
  std::string name = ReadConfigString(reader, kMapInfo, "MAP_NAME", kMapNameSize - 1, base ? "BASE_MAP" : "");
  std::string version = ReadConfigString(reader, kMapInfo, "VERSION", kVersionTextSize - 1);
  std::string id;
  if (!base) {
    id = ReadConfigString(reader, kMapInfo, "MAP_ID", kMapIdSize);
    // An unnamed map with MapIndex 2 becomes "ADD_MAP#2"; the base map already got its default
    // name in the read above.
    if (name.empty()) name = "ADD_MAP#" + std::to_string(map.MapIndex);
  }
  SetField(group.Name, name);
  SetField(group.VersionText, version);
  SetField(group.MapId, id);
  group.Version = ParseMapVersion(version);
  const uint32_t type = MapTypeFromText(ReadConfigString(reader, kMapInfo, "MAPTYPE"));
  if (type != kMapTypeNone) group.Type = type;
  // Starting at 0 replaces the group's own notices, whereas ReadNoticeLines continues the shared
  // table.
  group.NoticeCount = int16_t(ReadCopyrightLines(reader, group.Notices, 0));

  group.FirstLayer = map.FirstLayer;
  group.LayerCount = map.LayerCount;
  // The last index is inclusive: first layer 10 with 5 layers gives 14. With a count of 0 it falls
  // one below the first, so check the count before walking the range.
  group.LastLayer = uint16_t(map.FirstLayer + map.LayerCount - 1);
  group.FirstNameTable = map.FirstGroupEntry;
  group.NameTableCount = map.GroupCount;
  group.LastNameTable = uint16_t(map.FirstGroupEntry + map.GroupCount - 1);
  group.Ranges[0] = {map.PlainStart, map.PlainCount};
  group.Ranges[1] = {map.SearchStart, map.SearchCount};
  group.Ranges[2] = {map.LabelStart, map.LabelCount};
  // The base map counts as always drawn, so it skips ReadDetailMapInfo and needs no BND_BOX; a
  // non-zero IS_ADD does the same for other maps.
  group.IsAdditional = base ? 1 : uint16_t(ReadConfigInt(reader, kMapInfo, "IS_ADD", 0));

  group.PointColours.Load(reader, kColours, "ATTR2POINT", true);
  group.LineColours.Load(reader, kColours, "ATTR2LINE", false);
  group.AreaColours.Load(reader, kColours, "ATTR2AREA", false);
  ReadCustomColours(reader, group.CustomColours);
  group.MarineBackground = map.ReadColour("MARINE_MODE", "BKCOLOR4BITS", kDefaultMarineBackground);

  if (group.IsAdditional == 0 && !ReadDetailMapInfo(map, group)) return false;
  group.Loaded = 1;
  ReadLayerControl(reader, group);
  return true;
}

// One table serves the whole process. Its Count is where the next ReadNoticeLines call continues,
// so it must go back to 0 before the notices of another map set are read.
MapNoticeTable& CurrentMapNotices() {
  static MapNoticeTable notices;
  return notices;
}

void ReadNoticeLines(MapConfig& map) {
  MapNoticeTable& notices = CurrentMapNotices();
  // The stored count is held to kMaxNoticeLines before it serves as the write position; a full
  // table comes back unchanged.
  notices.Count = uint16_t(ReadCopyrightLines(map.Reader, notices.Lines, std::min<int>(notices.Count, kMaxNoticeLines)));
}

std::vector<std::string> MapSetNoticeTexts() {
  const MapNoticeTable& notices = CurrentMapNotices();
  std::vector<std::string> texts;
  // Each string ends at the line's first NUL and is a copy, so later reads into the table do not
  // change it.
  for (int k = 0; k < std::min<int>(notices.Count, kMaxNoticeLines); ++k) texts.emplace_back(notices.Lines[k]);
  return texts;
}

}  // namespace ostrel
