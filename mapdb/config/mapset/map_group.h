// One map of the map set as its configuration describes it for the life of
// the set: name, version, notices, colour lists and custom colours, search
// groups, highway shields, the coverage region and the layer control
// (MAP_INFO, COPYRIGHT, COLORS4BITS, MARINE_MODE, SYMBOLS, GROUPS,
// DYNA_LBLS_ACLV_INFO/HIGHWAY_SHIELDS, LAYER_CTRL). The map set keeps one per
// map, base map first. Also the notice lines of the last set loaded, which
// the start-up's database notices screen shows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapdb/config/map/colour_list.h"
#include "mapdb/config/map/layer_control.h"
#include "mapdb/config/map/map_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/map/shield_text_rules.h"
#include "mapdb/config/mapset/map_coverage_region.h"

namespace ostrel {

class ConfigReader;
class IconSet;

inline constexpr size_t kMapNameSize = 20;     // at most 18 characters
inline constexpr size_t kVersionTextSize = 10;  // at most 8
inline constexpr size_t kMapIdSize = 9;         // at most 8
inline constexpr size_t kNoticeLineSize = 25;   // at most 23
inline constexpr int kMaxNoticeLines = 9;
inline constexpr int kCustomColourSlots = 6;    // slots 1..6
inline constexpr uint16_t kUnsetCustomColour = 65535;
inline constexpr uint8_t kDefaultMarineBackground = 8;
inline constexpr double kDefaultStartScale = 20000000.0;

using NoticeLine = char[kNoticeLineSize];

enum MapTypeCode : uint32_t {
  kMapTypeNone = 0,
  kMapTypeOther = 1,
  kMapTypeNavMarine = 2,   // "NAV_MARINE"
  kMapTypeMarineBase = 3,  // "MARINE_BASE"
  kMapTypeStreetRoute = 4, // "STR_ROUTE"
};

struct HighwayShieldEntry {
  uint16_t Number;  // the road's semantic code
  uint32_t Kind;
  ShieldTextRule Text;  // null for a kind without a shield
};

// A range of positions in the set's draw-order array.
struct DrawOrderRange {
  uint16_t First = kNoLayer;
  uint16_t Count = 0;
};

// The group's layer-control table, first layer and layer count are the
// MapGroupLayers the layer control reads; the group owns the table.
struct MapGroup : MapGroupLayers {
  MapGroup();
  ~MapGroup();
  MapGroup(const MapGroup&) = delete;
  MapGroup& operator=(const MapGroup&) = delete;

  uint16_t Loaded = 0;
  char Name[kMapNameSize] = {};
  char VersionText[kVersionTextSize] = {};
  int16_t NoticeCount = 0;
  NoticeLine Notices[kMaxNoticeLines] = {};
  char MapId[kMapIdSize] = {};
  uint16_t Version = 0;
  uint16_t LayerFlags[2] = {};  // the map's NonBaseFlag and GreyOnly
  uint16_t SuperlayerOff = 0;
  uint16_t NavaidNumber = 0;
  uint16_t NavaidStyle = 0;
  uint16_t ShieldCount = 0;
  std::unique_ptr<HighwayShieldEntry[]> Shields;
  std::unique_ptr<SearchGroupList> SearchGroups;
  ColourList PointColours, LineColours, AreaColours;
  uint8_t MarineBackground = kDefaultMarineBackground;
  IconSet* Icons = nullptr;  // not owned
  uint16_t CustomColours[kCustomColourSlots] = {};  // 0x0RGB per slot 1..6
  uint16_t LastLayer = kNoLayer;
  uint16_t FirstNameTable = kNoLayer;
  uint16_t NameTableCount = 0;
  uint16_t LastNameTable = kNoLayer;
  uint16_t IsAdditional = 0;
  DrawOrderRange Ranges[4];  // ordinary, search, boxed-point layers, spare
  MapCoverageRegion Coverage;
  uint32_t State = kCoverageNone;  // a CoverageState
  uint32_t Type = kMapTypeNone;    // a MapTypeCode
};

// "1.05" gives 1050, "2." 2000, "10" 10: the integer part times 1000 plus
// up to three digits after a '.', when there is one (16-bit arithmetic).
uint16_t ParseMapVersion(std::string_view text);

// Appends COPYRIGHT "1", "2", ... to lines from count on, stopping at the
// first empty key or when kMaxNoticeLines are held; the new count.
int ReadCopyrightLines(ConfigReader* reader, NoticeLine* lines, int count);

// Reads the map's configuration into its group (the map's ranges, name
// tables and layers must be known). False when an additional map that is
// not IS_ADD lacks MAP_INFO/BND_BOX.
bool LoadMapGroupInfo(MapConfig& map, MapGroup& group);

// The notice lines of the last map set loaded: the base map's and the
// first additional map's COPYRIGHT lines, at most nine.
struct MapNoticeTable {
  uint16_t Count = 0;
  NoticeLine Lines[kMaxNoticeLines] = {};
};
MapNoticeTable& CurrentMapNotices();
// Appends the map's COPYRIGHT lines to the current notices.
void ReadNoticeLines(MapConfig& map);
// The current notices as texts, the form the database notices screen reads
// (the map set's notice source for the start-up screens).
std::vector<std::string> MapSetNoticeTexts();

}  // namespace ostrel
