// The open configuration of one map of the map set: its main file (the base
// map's "lay_info.ini" or a file named in "add_maps.cfg") and an optional
// POI file holding more layers, with the readers of the layer sections.
// GUI thread only; nothing is written back.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace ostrel {

class ConfigReader;
struct LayerRecord;

struct PoiIconTables;

inline constexpr uint16_t kNoLayer = 65535;
inline constexpr size_t kConfigValueLimit = 2000;
inline constexpr size_t kLayerNameLimit = 29;   // characters of a layer name
inline constexpr size_t kLayerFileLimit = 8;    // characters of a layer file word

// Control points of the map's transform: pairs of image x, y and of map
// x, y.
struct MapControlPoints {
  bool usable = false;
  std::vector<int32_t> screen;
  std::vector<double> map;
  uint16_t Count() const { return uint16_t(map.size() / 2); }
};

// Per-layer colour overrides (the map's colour lists), by local layer number.
class LayerColorOverrides {
 public:
  virtual ~LayerColorOverrides() = default;
  virtual bool Empty() const = 0;
  virtual bool Lookup(uint16_t layer, uint16_t& style, uint8_t& color) const = 0;
};

// The global arrays ReadLayers fills, each with room for TableSize layers.
struct LayerTableArrays {
  LayerRecord* Layers;
  uint8_t* Enabled;
  uint16_t* Order;
  int32_t* CacheLimits;
  uint16_t TableSize;
};

// Number-list flags.
enum NumberListFlag : int { kListCounted = 1, kListPairs = 2, kListSecondNumber = 4 };

struct MapConfig {
  uint16_t NonBaseFlag = 0;
  uint16_t GreyOnly = 0;
  char* FileName = nullptr;
  char* PoiFileName = nullptr;
  uint8_t* SearchFlags = nullptr;
  uint16_t LayerCount = 0;
  ConfigReader* Reader = nullptr;
  ConfigReader* PoiReader = nullptr;
  int16_t PoiIndex = -1;
  uint16_t FirstPoiLayer = kNoLayer;
  uint16_t MapIndex = 0;
  uint16_t FirstLayer = 0;
  uint16_t PlainStart = kNoLayer, PlainCount = 0;
  uint16_t SearchStart = kNoLayer, SearchCount = 0;
  uint16_t LabelStart = kNoLayer, LabelCount = 0;
  uint16_t FirstGroupEntry = 0, GroupCount = 0;

  explicit MapConfig(std::string_view fileName);
  ~MapConfig() { Destroy(); }
  MapConfig(const MapConfig&) = delete;
  MapConfig& operator=(const MapConfig&) = delete;

  bool Open(std::string_view fileName);
  void LoadPoiConfig();
  void Destroy();
  bool ReadLayers(const LayerTableArrays& table, const LayerColorOverrides* normal,
                  const LayerColorOverrides* marine);
  void ReadSearchLayers();
  bool PartitionLayerOrder(LayerRecord* layers, uint16_t* order);
  void ReadRedundantLabelLayers(LayerRecord* layers);
  // Hands each (object class, semantic type) pair to mark.
  void ReadForbiddenSemTypes(void (*mark)(void* tables, uint8_t objectClass, uint16_t type), void* tables);
  uint32_t ReadNumberList(std::string_view section, std::string_view key, uint16_t* destination,
                          uint32_t maximum, uint16_t fill, int flags, uint16_t** result);
  uint8_t ReadColor(std::string_view section, std::string_view key, uint8_t fallback);
  bool ReadBoundRect(double rect[4]);
  void ReadMetricInfo(double& metric);
  // The control points of TRANSFORMCOORD/TRANSFORM (a count, then per
  // control point image x, y and map x, y): false when the key is missing.
  // With the key present INITIAL_CENTER goes to the initial view, and the
  // points are usable when there are two or three of them, whole. The map view
  // makes the transform of them (mapview/view/map_transform_config.h).
  bool ReadControlPoints(MapControlPoints& points);
  // POI_CAT2ICON of the POI file into table ordinal; the map's styled POI
  // layers get the ordinal as their style.
  void ReadPoiCategoryIcons(uint32_t ordinal, PoiIconTables& icons, LayerRecord* layers);
  static void GetDefaultScaleRange(double& largest, double& smallest);

  // The names the map-set loader uses for the readers above.
  bool LoadLayers(const LayerTableArrays& table, const LayerColorOverrides* normal,
                  const LayerColorOverrides* marine) {
    return ReadLayers(table, normal, marine);
  }
  bool LoadSearchLayers(LayerRecord* layers, uint16_t* order) {
    ReadSearchLayers();
    return PartitionLayerOrder(layers, order);
  }
  void LoadPoiIcons(uint32_t ordinal, PoiIconTables& icons, LayerRecord* layers) {
    ReadPoiCategoryIcons(ordinal, icons, layers);
  }
  uint8_t ReadColour(std::string_view section, std::string_view key, uint8_t fallback) {
    return ReadColor(section, key, fallback);
  }

 private:
  bool ReadLayer(uint16_t i, const LayerTableArrays& table, ConfigReader*& previous, bool& marine,
                 const LayerColorOverrides* normal, const LayerColorOverrides* marineMap);
  void AdjustForMarine(LayerRecord* layers);
  void ReadDrawOrder(uint16_t* order);
  void ReadInitialView();
};

using MapConfigFile = MapConfig;

}  // namespace ostrel
