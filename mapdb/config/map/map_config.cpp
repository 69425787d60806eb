/*
 * Opens a map's main file and its optional POI file, and turns their text values into layer
 * records, draw order, search flags, colours and control points. Layers of both files share one
 * local numbering, main file first; adding FirstLayer gives the index into the global arrays.
 * ReadLayers has to run first, because it fills the records and the order that PartitionLayerOrder
 * regroups and that ReadPoiCategoryIcons restyles. ReadSearchLayers must come before
 * PartitionLayerOrder, which uses its flags. Most readers leave their output alone and report
 * false, zero or a fallback when the file is not open.
 */
#include "mapdb/config/map/map_config.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "mapdb/containers/data_file_stream.h"
#include "frame/base/engine_alloc.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/reader/config_tokenizer.h"
#include "mapdb/config/map/initial_view.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/map/map_config_names.h"
#include "mapdb/config/icons/poi_icon_tables.h"

namespace ostrel {
namespace {

constexpr std::string_view kLayers = "LAYERS";
constexpr std::string_view kTransformSection = "TRANSFORMCOORD";
constexpr size_t kValueBuffer = kConfigValueLimit + 2;  // number lists take one more
// Holds kLayerNameLimit (29) characters and the terminator; ReadLayer copies a name of up to that
// length without another check, so the two constants must change together.
constexpr size_t kLayerNameBuffer = 30;
constexpr uint8_t kMarineDrawLast = 5;

// The copy writes no terminator, so the extra byte has to come zeroed from EngineAlloc. The result
// is released with EngineFree, not delete.
char* CopyName(std::string_view name) {
  auto* copy = static_cast<char*>(EngineAlloc(name.size() + 1, 1));
  if (copy != nullptr) std::memcpy(copy, name.data(), name.size());
  return copy;
}

// The caller owns the reader. A file that cannot be opened gives null, so a non-null reader means
// an open file everywhere below.
ConfigReader* OpenReader(std::string_view name) {
  auto* reader = new (std::nothrow) ConfigReader();
  if (reader != nullptr && reader->Open(name)) return reader;
  delete reader;
  return nullptr;
}

bool StreamUsable(const SubfileStream* stream) { return stream != nullptr && stream->error == 0; }

// Reads up to maximum entries, each one number or, with kListPairs, two. With result set, an array
// is allocated for the caller to free with delete[]; otherwise destination must have room for
// maximum entries. Returns the number of entries read, which can be less than the count the list
// announces.
uint32_t ReadNumberListFrom(ConfigReader* reader, std::string_view section, std::string_view key, uint16_t* destination,
                                   uint32_t maximum, uint16_t fill, int flags, uint16_t** result) {
  char value[kValueBuffer];
  bool found = reader != nullptr && reader->GetString(section, key, "", value, kConfigValueLimit + 2) > 0;
  if (!found) value[0] = '\0';
  ConfigTokenizer tokens(value);
  uint32_t count = maximum;
  if (found && (flags & kListCounted) != 0) {
    int32_t n = tokens.NextInt();
    // A negative or too large announced count falls back to maximum, so it cannot push the writes
    // past the array. With maximum 53, an announced 60 gives 53.
    count = n >= 0 && uint32_t(n) < maximum ? uint32_t(n) : maximum;
  }
  uint32_t width = (flags & kListPairs) != 0 ? 2 : 1;
  if (result != nullptr) {
    *result = nullptr;
    // A missing key or a count of 0 leaves the result null, so callers must go by the returned
    // number before they use the array.
    if (!found || count == 0) return 0;
    destination = new (std::nothrow) uint16_t[size_t(count) * width];
    if (destination == nullptr) return 0;
    *result = destination;
    maximum = count;
  }
  if (destination == nullptr) return 0;
  // Filling comes before the check for a missing key, so a caller's array is fully defined even
  // when nothing is read, and a short list leaves the fill value in its tail.
  for (uint32_t k = 0; k < maximum * width; ++k) destination[k] = fill;
  if (!found) return 0;
  uint32_t read = 0;
  for (; read < count; ++read) {
    tokens.SkipBlanks();
    if (tokens.AtEnd()) break;
    destination[read * width] = uint16_t(tokens.NextInt());
    if (width == 2) {
      char word[kLayerNameLimit + 1];
      if ((flags & kListSecondNumber) != 0) {
        destination[read * 2 + 1] = uint16_t(tokens.NextInt());
      } else {
        tokens.NextWord(word, sizeof word);
        destination[read * 2 + 1] = StyleFromName(word);
      }
    }
  }
  return read;
}

}  // namespace

// Open goes first: LoadPoiConfig reads the POI file's name through Reader and numbers the POI
// layers from the LayerCount that Open sets. FirstLayer and MapIndex are still 0 afterwards and
// must be set before ReadLayers.
MapConfig::MapConfig(std::string_view fileName) {
  Open(fileName);
  LoadPoiConfig();
}

bool MapConfig::Open(std::string_view fileName) {
  // The old name is freed before the new one is copied, so fileName must not point into FileName.
  EngineFree(FileName);
  FileName = CopyName(fileName);
  delete Reader;
  Reader = OpenReader(fileName);
  // Clamped to 0..65534, so that no local layer number or count equals kNoLayer. A NUMBER of -3
  // gives 0 and 70000 gives 65534.
  LayerCount = Reader != nullptr ? uint16_t(std::max(0, std::min(int32_t(kNoLayer - 1), Reader->GetInt(kLayers, "NUMBER", 0)))) : 0;
  return Reader != nullptr;
}

void MapConfig::LoadPoiConfig() {
  EngineFree(PoiFileName);
  PoiFileName = nullptr;
  if (Reader == nullptr) return;
  char name[kValueBuffer];
  if (Reader->GetString("POI", "POI_CONFIG", "", name, sizeof name) > 0) {
    PoiFileName = CopyName(name);
    delete PoiReader;
    PoiReader = OpenReader(name);
    int32_t n = PoiReader != nullptr ? PoiReader->GetInt(kLayers, "NUMBER", 0) : 0;
    // Added in 64 bits: a count near the 32-bit limit must not wrap into a
    // small one. A count below zero or beyond the layers left marks the POI
    // file as damaged, and none of it is used.
    if (n > 0 && int64_t(LayerCount) + n < int64_t(kNoLayer)) {
      // POI layers follow the main ones: with 40 main and 12 POI layers, FirstPoiLayer becomes 40
      // and LayerCount 52. Without POI layers FirstPoiLayer stays at kNoLayer, which is above
      // every local number.
      FirstPoiLayer = LayerCount;
      LayerCount = uint16_t(LayerCount + n);
    } else if (n != 0) {
      delete PoiReader;
      PoiReader = nullptr;
    }
  }
  // The default depends on the POI layers just counted: 0 when there are some, otherwise -1, which
  // ReadLayer's 16-bit cast turns into kNoLayer.
  PoiIndex = int16_t(Reader->GetInt(kLayers, "POI_INDEX", FirstPoiLayer < LayerCount ? 0 : -1));
}

// Every pointer is nulled after its release, so a second call, such as the destructor's after an
// explicit one, does no harm.
void MapConfig::Destroy() {
  EngineFree(FileName);
  EngineFree(PoiFileName);
  FileName = PoiFileName = nullptr;
  delete Reader;
  delete PoiReader;
  Reader = PoiReader = nullptr;
  delete[] SearchFlags;
  SearchFlags = nullptr;
}

// Fills the record of local layer i from one line. The value is positional: name, file word, cache
// limit, enabled, table number, thirty level numbers, colour, style. The tokens must therefore be
// taken in exactly this order.
bool MapConfig::ReadLayer(uint16_t i, const LayerTableArrays& table, ConfigReader*& previous, bool& marine,
                          const LayerColorOverrides* normal, const LayerColorOverrides* marineMap) {
  bool poi = i >= FirstPoiLayer;
  ConfigReader* reader = poi ? PoiReader : Reader;
  if (reader == nullptr) return false;
  // Each file numbers its layers from 0: with FirstPoiLayer 40, local layer 42 is key "2" of the
  // POI file.
  std::string key = std::to_string(poi ? i - FirstPoiLayer : i);
  char value[kValueBuffer];
  size_t length = 0;
  // GetStringNext is tried only when the last lookup used the same reader, since it carries on
  // from there. If it finds nothing, the full lookup decides whether the key is missing.
  if (reader == previous) length = reader->GetStringNext(kLayers, key, "", value, kConfigValueLimit + 1);
  if (length == 0) length = reader->GetString(kLayers, key, "", value, kConfigValueLimit + 1);
  previous = reader;
  if (length == 0) return false;

  uint16_t global = uint16_t(FirstLayer + i);
  LayerRecord& r = table.Layers[global];
  ConfigTokenizer tokens(value);
  // The old name is freed here and the old streams further down, so these record fields must be
  // null or hold owned objects on entry.
  EngineFree(r.Name);
  r.Name = static_cast<char*>(EngineAlloc(kLayerNameBuffer, 1));
  char name[kLayerNameLimit + 1], file[kLayerFileLimit + 1], color[kLayerNameLimit + 1], style[kLayerNameLimit + 1];
  tokens.NextWord(name, sizeof name);
  if (r.Name != nullptr) std::memcpy(r.Name, name, std::strlen(name) + 1);
  tokens.NextWord(file, sizeof file);
  table.CacheLimits[global] = tokens.NextInt();
  table.Enabled[global] = tokens.NextInt() != 0 ? 1 : 0;
  int32_t tableNumber = tokens.NextInt();
  // The numbers are grouped by detail level, not by field: all six limits of level 0, then all six
  // of level 1, up to level 4.
  for (int d = 0; d < kMapDetailCount; ++d) {
    for (uint8_t* levels : {r.DrawFirst, r.DrawLast, r.LabelFirst, r.LabelLast, r.LineFirst, r.LineLast})
      levels[d] = uint8_t(tokens.NextInt());
  }
  // The first layer of a map that does not start the global table decides for the whole map: a
  // DrawLast[0] of 5 makes it marine and leaves NonBaseFlag at 0. The levels must already be read
  // at this point.
  if (i == 0 && FirstLayer != 0) {
    marine = r.DrawLast[0] == kMarineDrawLast;
    NonBaseFlag = marine ? 0 : 1;
  }
  r.TableIndex = poi ? uint16_t(PoiIndex) : (tableNumber < 0 ? kNoLayer : uint16_t(tableNumber));
  r.MapIndex = MapIndex;

  std::string work(file);
  SubfileStream::Destroy(r.DataFile);
  SubfileStream::Destroy(r.IndexFile);
  r.DataFile = SubfileStream::Create(work + ".lay");
  // The index name drops everything from the first dot on, while the data name keeps it: "ROADS"
  // gives "ROADS.lay" and "ROADS.clt".
  r.IndexFile = SubfileStream::Create(work.substr(0, work.find('.')) + ".clt");
  // On failure the streams stay in the record, where the next read of this layer destroys them;
  // colour and style have not been set yet.
  if (!StreamUsable(r.DataFile) || !StreamUsable(r.IndexFile)) return false;

  tokens.NextWord(color, sizeof color);
  tokens.NextWord(style, sizeof style);
  uint16_t overrideStyle = 0;
  uint8_t overrideColor = 0;
  bool normalHit = normal != nullptr && normal->Lookup(i, overrideStyle, overrideColor);
  // An override replaces colour and style together, never just one of them. The marine pair starts
  // as a copy of the result, so a layer without a marine override looks the same in both modes.
  r.Color = normalHit ? overrideColor : ColorFromName(color);
  r.Style = normalHit ? overrideStyle : StyleFromName(style);
  r.NormalColor = r.MarineColor = r.Color;
  r.NormalStyle = r.MarineStyle = r.Style;
  if (marineMap != nullptr && marineMap->Lookup(i, overrideStyle, overrideColor)) {
    r.MarineColor = overrideColor;
    r.MarineStyle = overrideStyle;
  }
  // Codes up to 3 are black and the greys, so one layer in BLUE (4) is enough to clear the flag
  // for the whole map.
  if (r.Color > kDefaultMapColor) GreyOnly = 0;
  return true;
}

// Overwrites the last draw and label levels of details 0 and 1 by fixed local layer number. Layer
// 3 gets draw 7, 5 and label 7, 4; layer 4 gets draw 7, 6 and label 6, 6. Details 2 to 4 keep
// their configured values.
void MapConfig::AdjustForMarine(LayerRecord* layers) {
  for (uint16_t u = 0; u < LayerCount; ++u) {
    LayerRecord& r = layers[FirstLayer + u];
    bool special = u == 3;
    r.DrawLast[0] = 7;
    r.DrawLast[1] = special ? 5 : 6;
    r.LabelLast[0] = special ? 7 : (u == 4 || u == 6 ? 6 : 7);
    r.LabelLast[1] = special ? 4 : 6;
  }
}

// Starts from file order, then lets each file's ORDERDRAW rearrange its own slice, so main and POI
// layers never mix.
void MapConfig::ReadDrawOrder(uint16_t* order) {
  for (uint16_t i = 0; i < LayerCount; ++i) order[FirstLayer + i] = uint16_t(FirstLayer + i);
  struct Slice {
    ConfigReader* reader;
    uint16_t start, count;
  } slices[2] = {
      {Reader, 0, uint16_t(std::min(FirstPoiLayer, LayerCount))},
      {PoiReader, FirstPoiLayer, uint16_t(FirstPoiLayer < LayerCount ? LayerCount - FirstPoiLayer : 0)},
  };
  for (const Slice& slice : slices) {
    if (slice.reader == nullptr || slice.count == 0) continue;
    std::vector<uint16_t> numbers(slice.count, 0);
    uint32_t read = ReadNumberListFrom(slice.reader, kLayers, "ORDERDRAW", numbers.data(), slice.count, 0, 0, nullptr);
    bool valid = read > 0;
    // Each number becomes an offset within the slice, so one that is too large would name a layer
    // of another slice or map. With FirstLayer 100, FirstPoiLayer 40 and three POI layers, "2 0 1"
    // puts 142, 140, 141 at positions 140 to 142.
    for (uint16_t n : numbers) valid = valid && n < slice.count;
    if (!valid) continue;  // an invalid order is treated as absent
    for (uint16_t k = 0; k < slice.count; ++k)
      order[FirstLayer + slice.start + k] = uint16_t(numbers[k] + slice.start + FirstLayer);
  }
}

// Stops at the first layer that fails: earlier records stay filled, but the draw order is not
// written, so the table is usable only after true.
bool MapConfig::ReadLayers(const LayerTableArrays& table, const LayerColorOverrides* normal,
                           const LayerColorOverrides* marine) {
  NonBaseFlag = 0;
  GreyOnly = 1;
  if (Reader == nullptr) return false;
  if (normal != nullptr && !normal->Empty()) GreyOnly = 0;
  // The map's whole global range must fit: FirstLayer 100 with 52 layers needs a TableSize of at
  // least 152.
  if (LayerCount == 0 || table.Layers == nullptr || uint32_t(FirstLayer) + LayerCount > table.TableSize)
    return false;
  ConfigReader* previous = nullptr;
  bool marineMode = false;
  for (uint16_t i = 0; i < LayerCount; ++i) {
    if (!ReadLayer(i, table, previous, marineMode, normal, marine)) return false;
  }
  // Waits until all layers are read, because reading a layer would overwrite the adjusted levels.
  if (marineMode) AdjustForMarine(table.Layers);
  ReadDrawOrder(table.Order);
  return true;
}

uint32_t MapConfig::ReadNumberList(std::string_view section, std::string_view key, uint16_t* destination,
                                   uint32_t maximum, uint16_t fill, int flags, uint16_t** result) {
  return ReadNumberListFrom(Reader, section, key, destination, maximum, fill, flags, result);
}

// Rebuilds SearchFlags, one byte per local layer; null means that no layer is listed. For "3 2 5
// 9" in a map of 8 layers, 2 and 5 are flagged and 9 is ignored.
void MapConfig::ReadSearchLayers() {
  delete[] SearchFlags;
  SearchFlags = nullptr;
  if (Reader == nullptr || LayerCount == 0) return;
  std::vector<uint16_t> numbers(LayerCount + 1u);
  uint32_t n = ReadNumberList(kLayers, "S_LAYS", numbers.data(), uint32_t(numbers.size()), kNoLayer, kListCounted,
                              nullptr);
  if (n < 1) return;
  SearchFlags = new (std::nothrow) uint8_t[LayerCount]();
  if (SearchFlags == nullptr) return;
  for (uint32_t k = 0; k < n; ++k) {
    if (numbers[k] < LayerCount) SearchFlags[numbers[k]] = 1;
  }
}

// Regroups the map's part of the order into plain, search and label layers, keeping the drawing
// order within each group. ObjectType must be filled in beforehand.
bool MapConfig::PartitionLayerOrder(LayerRecord* layers, uint16_t* order) {
  std::vector<uint16_t> list;
  uint16_t starts[3] = {kNoLayer, kNoLayer, kNoLayer};
  auto flagged = [&](uint16_t g) {
    // A global index below FirstLayer wraps to a huge unsigned value and fails the range test, so
    // one comparison covers both ends.
    uint32_t local = uint32_t(g) - FirstLayer;
    return SearchFlags != nullptr && local < LayerCount && SearchFlags[local] != 0;
  };
  for (int group = 0; group < 3; ++group) {
    // The list may grow one past LayerCount, which is enough to show that a layer was taken twice.
    for (uint16_t k = 0; k < LayerCount && list.size() <= LayerCount; ++k) {
      uint16_t g = order[FirstLayer + k];
      uint8_t type = layers[g].ObjectType;
      bool take = group == 0   ? !flagged(g) && type != kObjectBoxedPoint && type != kObjectValuedPoint
                  : group == 1 ? flagged(g) || type == kObjectValuedPoint
                               : type == kObjectBoxedPoint;
      if (!take) continue;
      if (starts[group] == kNoLayer) starts[group] = uint16_t(list.size());
      list.push_back(g);
    }
  }
  // A flagged boxed point matches both the search and the label group, which makes the list too
  // long. The order, the records and the group fields are then left untouched.
  if (list.size() != LayerCount) return false;
  for (uint16_t k = 0; k < LayerCount; ++k) {
    order[FirstLayer + k] = list[k];
    if (starts[1] != kNoLayer && k >= starts[1] && (starts[2] == kNoLayer || k < starts[2])) layers[list[k]].Searchable = 1;
  }
  uint16_t* fields[3][2] = {{&PlainStart, &PlainCount}, {&SearchStart, &SearchCount}, {&LabelStart, &LabelCount}};
  for (int group = 0; group < 3; ++group) {
    if (starts[group] == kNoLayer) continue;
    // A group ends where the next non-empty one starts. For five layers with starts 0, none and 3,
    // the plain group has 3 layers and the label group 2. The stored starts are positions in the
    // order array, not layer numbers.
    uint16_t end = LayerCount;
    for (int next = group + 1; next < 3; ++next) {
      if (starts[next] != kNoLayer) {
        end = starts[next];
        break;
      }
    }
    *fields[group][0] = uint16_t(FirstLayer + starts[group]);
    *fields[group][1] = uint16_t(end - starts[group]);
  }
  return true;
}

void MapConfig::ReadRedundantLabelLayers(LayerRecord* layers) {
  if (Reader == nullptr || layers == nullptr) return;
  std::vector<uint16_t> numbers(LayerCount + 1u);
  uint32_t n = ReadNumberList("DYNA_LBLS_ACLV_INFO", "REDUNDANCY_LBLS_LAYS", numbers.data(),
                              uint32_t(numbers.size()), kNoLayer, kListCounted, nullptr);
  for (uint32_t k = 0; k < n; ++k) {
    if (numbers[k] < LayerCount) layers[FirstLayer + numbers[k]].RedundantLabels = 1;
  }
}

// The list is a count and then number pairs: "2 11 5 12 7" calls mark with (11, 5) and (12, 7).
void MapConfig::ReadForbiddenSemTypes(void (*mark)(void*, uint8_t, uint16_t), void* tables) {
  if (Reader == nullptr || mark == nullptr) return;
  uint16_t* pairs = nullptr;
  uint32_t n = ReadNumberList("DYNA_LBLS_ACLV_INFO", "FORBIDDEN_SEM_TYPES", nullptr, kConfigValueLimit, 0,
                              kListCounted | kListPairs | kListSecondNumber, &pairs);
  for (uint32_t k = 0; k < n; ++k) mark(tables, uint8_t(pairs[2 * k]), pairs[2 * k + 1]);
  delete[] pairs;
}

// The fallback covers only a missing value; an unknown colour name gives 0.
uint8_t MapConfig::ReadColor(std::string_view section, std::string_view key, uint8_t fallback) {
  char value[kValueBuffer];
  if (Reader == nullptr || Reader->GetString(section, key, "", value, kConfigValueLimit + 1) == 0) return fallback;
  ConfigTokenizer tokens(value);
  char word[kLayerNameLimit + 1];
  tokens.NextWord(word, sizeof word);
  return ColorFromName(word);
}

bool MapConfig::ReadBoundRect(double rect[4]) {
  char value[kValueBuffer];
  if (Reader == nullptr || Reader->GetString("LIMITRECTANGLE", "BOUNDRECT", "", value, kConfigValueLimit + 1) == 0)
    return false;
  ConfigTokenizer tokens(value);
  for (int i = 0; i < 4; ++i) rect[i] = tokens.NextReal();
  return true;
}

void MapConfig::ReadMetricInfo(double& metric) {
  if (Reader == nullptr) return;
  char value[kValueBuffer];
  Reader->GetString(kTransformSection, "METRICINFO", "", value, kConfigValueLimit + 1);
  ConfigTokenizer tokens(value);
  metric = tokens.NextReal();
}

namespace {

// Reads n control points (image x and y as integers, map x and y as reals);
// false when the value ends before the last one is complete.
bool ReadPointList(ConfigTokenizer& tokens, int32_t n, int32_t* screen, double* map) {
  auto more = [&tokens] {
    tokens.SkipBlanks();
    return !tokens.AtEnd();
  };
  for (int32_t k = 0; k < n; ++k) {
    if (!more()) return false;
    screen[2 * k] = tokens.NextInt();
    if (!more()) return false;
    screen[2 * k + 1] = tokens.NextInt();
    if (!more()) return false;
    map[2 * k] = tokens.NextReal();
    if (!more()) return false;
    map[2 * k + 1] = tokens.NextReal();
  }
  return true;
}

}  // namespace

// Returns true whenever TRANSFORM is present, even if its points are unusable, so callers must
// also check points.usable.
bool MapConfig::ReadControlPoints(MapControlPoints& points) {
  points = MapControlPoints();
  char value[kValueBuffer];
  if (Reader == nullptr || Reader->GetString(kTransformSection, "TRANSFORM", "", value, kConfigValueLimit + 1) == 0)
    return false;
  ConfigTokenizer tokens(value);
  // Two control points (a turn and one scale) or three (an affine map); any
  // other count makes no transform, as on the device, so that a map set
  // shows here exactly when it shows there (docs/map_set_config.md).
  int32_t n = tokens.NextInt();
  if (n == 2 || n == 3) {
    points.screen.resize(2 * size_t(n));
    points.map.resize(2 * size_t(n));
    points.usable = ReadPointList(tokens, n, points.screen.data(), points.map.data());
    // Clearing drops a half-read set, so Count() is 0 whenever the points are unusable.
    if (!points.usable) points.screen.clear(), points.map.clear();
  }
  ReadInitialView();
  return true;
}

// Uses Reader unchecked, relying on ReadControlPoints to have tested it. The rectangle is shared,
// so a later map with this key replaces an earlier one's.
void MapConfig::ReadInitialView() {
  char value[kValueBuffer];
  if (Reader->GetString(kTransformSection, "INITIAL_CENTER", "", value, kConfigValueLimit + 1) == 0) return;
  ConfigTokenizer tokens(value);
  InitialView& view = InitialViewRect();
  for (float* field : {&view.MinX, &view.MaxX, &view.MinY, &view.MaxY}) *field = float(tokens.NextReal());
}

void MapConfig::ReadPoiCategoryIcons(uint32_t ordinal, PoiIconTables& icons, LayerRecord* layers) {
  // A style word must never name a table the icon map lacks.
  if (PoiReader == nullptr || FirstPoiLayer >= LayerCount || layers == nullptr || ordinal >= icons.Count) return;
  char value[kValueBuffer];
  if (PoiReader->GetString(kLayers, "POI_CAT2ICON", "", value, kConfigValueLimit + 1) > 0)
    ParsePoiCategoryIcons(icons, ordinal, value, kConfigValueLimit);
  for (uint16_t i = FirstPoiLayer; i < LayerCount; ++i) {
    LayerRecord& r = layers[FirstLayer + i];
    // Only valued points of this map take the table number as style, even when POI_CAT2ICON is
    // missing. The next line runs for every POI layer and replaces the style overrides set by
    // ReadLayer.
    if (r.ObjectType == kObjectValuedPoint && r.MapIndex == MapIndex) r.Style = uint16_t(ordinal);
    r.NormalStyle = r.MarineStyle = r.Style;
  }
}

void MapConfig::GetDefaultScaleRange(double& largest, double& smallest) {
  largest = 20000000.0;
  smallest = 10.0;
}

}  // namespace ostrel
