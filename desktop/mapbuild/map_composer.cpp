#include "desktop/mapbuild/map_composer.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "desktop/mapbuild/build_state.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "desktop/mapwrite/map_limits.h"

namespace ostrel::desktop::mapbuild {

void MapComposer::SetNameTable(int table, PlainTableWriter* writer) {
  if (tables_.size() <= size_t(table)) tables_.resize(size_t(table) + 1, nullptr);
  tables_[size_t(table)] = writer;
}

MapLayer& MapComposer::AddLayer(const LayerRow& row, const std::string& name, const std::string& file, uint16_t id) {
  if (!mapwrite::IsSubfileName(file + ".lay")) Refuse("the layer file name \"" + file + "\" is not 8.3");
  auto layer = std::make_unique<MapLayer>();
  layer->row = &row;
  layer->name = name;
  layer->file = file;
  layer->plan = std::make_unique<PlannedLayer>(frame_.Header(row.type, id));
  layers_.push_back(std::move(layer));
  return *layers_.back();
}

PlainTableWriter* MapComposer::NamesOf(const MapLayer& layer, const std::string& name, bool evenEmpty) const {
  const Names& names = layer.row->names;
  if (!names.Kept() || (name.empty() && !evenEmpty) || size_t(names.table) >= tables_.size()) return nullptr;
  return tables_[size_t(names.table)];
}

std::vector<int> MapComposer::Line(MapLayer& layer, const std::vector<LonLat>& points, const std::string& name,
                                   std::vector<std::string> values) {
  const std::vector<IntPoint> all = LinePoints(frame_, points);
  PlainTableWriter* table = NamesOf(layer, name, false);
  std::vector<int> objects;
  if (all.size() < 2) return objects;
  const size_t step = table != nullptr ? kNamedLinePieceStep : kLinePieceMost - 1;
  for (size_t start = 0; start + 1 < all.size(); start += step) {
    const size_t end = std::min(all.size(), start + step + 1);
    const bool last = end == all.size();
    // A line of one piece hands its points on.
    std::vector<IntPoint> piece = start == 0 && last ? std::move(all)
                                                     : std::vector<IntPoint>(all.begin() + std::ptrdiff_t(start),
                                                                             all.begin() + std::ptrdiff_t(end));
    const int object = layer.plan->Line(std::move(piece), layer.row->code, table != nullptr);
    Named(layer, object, table, name, last ? std::move(values) : values);
    objects.push_back(object);
    if (last) break;
  }
  return objects;
}

void MapComposer::Area(MapLayer& layer, const Polygon& polygon, const std::string& name) {
  std::vector<std::vector<IntPoint>> rings = PolygonRings(frame_, polygon);
  if (rings.empty()) return;
  bool thinned = false;
  if (!ThinToFit(rings, thinned)) Refuse("layer " + layer.name + ": an area \"" + name + "\" its record cannot hold");
  thinnedAreas_ += thinned ? 1 : 0;
  PlainTableWriter* table = NamesOf(layer, name, false);
  Named(layer, layer.plan->Area(std::move(rings), layer.row->code, table != nullptr), table, name, {});
}

void MapComposer::Point(MapLayer& layer, LonLat at, const std::string& name, uint8_t code) {
  PlainTableWriter* table = NamesOf(layer, name, true);
  Named(layer, layer.plan->Point(frame_.ToLayer(at), code, table != nullptr), table, name, {});
}

void MapComposer::Named(MapLayer& layer, int object, PlainTableWriter* table, const std::string& name,
                        std::vector<std::string> values) {
  if (table == nullptr) return;
  const uint16_t category = uint16_t(layer.row->names.category);
  // The table keeps the name and values; the object's place comes later.
  const int record = table->AddRecord(name, 0, 0, category, std::move(values));
  named_.push_back({&layer, object, table, record, category});
  ++namedCount_;
}

void MapComposer::PlaceAndRecord() {
  for (auto& layer : layers_) layer->placed = Take(layer->plan->Place(), "layer " + layer->name);
  for (const NamedObject& n : named_) {
    const PlacedObject p = n.layer->placed.at(size_t(n.object));
    n.table->SetReference(n.record, int32_t(p.node), p.slot);
  }
}

void MapComposer::Address() {
  for (auto& layer : layers_) layer->addresses.assign(layer->plan->Count(), 0);
  // Each table's named objects by (category, node, slot).
  std::map<const PlainTableWriter*, std::vector<std::pair<RecordKey, size_t>>> wanted;
  for (size_t k = 0; k < named_.size(); ++k) {
    const NamedObject& n = named_[k];
    const PlacedObject p = n.layer->placed.at(size_t(n.object));
    wanted[n.table].push_back({{n.category, p.node, p.slot}, k});
  }
  constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> records(named_.size(), kNone);
  for (auto& [table, objects] : wanted) FindRecords(*table, objects, records);
  for (size_t k = 0; k < named_.size(); ++k) {
    const NamedObject& n = named_[k];
    if (records[k] == kNone) Refuse("no record for \"" + std::string(n.table->StoredName(n.record)) + "\"");
    n.layer->addresses[size_t(n.object)] = uint32_t(n.table->File(0)) << 24 | records[k];
  }
  std::vector<NamedObject>().swap(named_);  // addressed: no longer needed
}

// The records of the objects (their keys and indexes into records): the
// table's records sorted once by (category, node, slot), the objects too,
// and one walk through both; of equal keys the table's last record counts.
// An object without a record keeps its entry.
void MapComposer::FindRecords(const PlainTableWriter& table, std::vector<std::pair<RecordKey, size_t>>& objects,
                              std::vector<uint32_t>& records) {
  using Keyed = std::pair<RecordKey, uint32_t>;
  std::vector<Keyed> byKey;
  byKey.reserve(table.Records().size());
  for (const auto& p : table.Records()) byKey.push_back({{p.category, uint32_t(p.reference), p.sub}, p.record});
  std::stable_sort(byKey.begin(), byKey.end(), [](const Keyed& a, const Keyed& b) { return a.first < b.first; });
  std::sort(objects.begin(), objects.end());
  size_t after = 0;  // the records with keys up to the object's
  for (const auto& [key, k] : objects) {
    while (after < byKey.size() && !(key < byKey[after].first)) ++after;
    if (after > 0 && byKey[after - 1].first == key) records[k] = byKey[after - 1].second;
  }
}

void MapComposer::AddLayerFiles(NamedFiles& files) {
  for (const auto& layer : layers_) {
    mapwrite::LayerFiles built = Take(layer->plan->Build(layer->addresses, layer->placed), "layer " + layer->name);
    files.push_back({layer->file + ".lay", std::move(built.lay)});
    files.push_back({layer->file + ".clt", std::move(built.clt)});
    // A written layer's objects stand in its files: the next layer is
    // written without them.
    layer->written = layer->plan->Count();
    layer->plan = std::make_unique<PlannedLayer>(layer->plan->Header());
    std::vector<PlacedObject>().swap(layer->placed);
    std::vector<uint32_t>().swap(layer->addresses);
  }
}

uint64_t MapComposer::ObjectCount() const {
  uint64_t n = 0;
  for (const auto& layer : layers_) n += std::max<uint64_t>(layer->plan->Count(), layer->written);
  return n;
}

std::string Container(NamedFiles&& files, const std::string& what) {
  return Take(mapwrite::WriteMapContainer(std::move(files)), what);
}

namespace {

// The POI icons' side in pixels, their white and the bits of a pixel.
constexpr int kIconSide = 16;
constexpr uint8_t kIconWhite = 15;
constexpr int kIconBits = 4;

// Whether pixel (x, y) of kind k's badge is its white mark: two bars, a
// square, a ring or a cross, the second four kinds' underlined.
bool IsIconMark(int k, int x, int y) {
  const int dx = 2 * x - 15, dy = 2 * y - 15;
  if (k >= 4 && y >= 12 && y <= 13 && x >= 4 && x <= 11) return true;
  switch (k % 4) {
    case 0: return (x == 5 || x == 10) && y >= 3 && y <= 12;
    case 1: return x >= 5 && x <= 10 && y >= 5 && y <= 10;
    case 2: return dx * dx + dy * dy <= 64 && dx * dx + dy * dy >= 25;
    default: return std::abs(dx) == std::abs(dy) && std::abs(dx) <= 9;
  }
}

}  // namespace

std::string PoiIconSet() {
  mapwrite::IconSetWriter writer;
  for (int k = 0; k < kPoiCategoryCount; ++k) {
    std::vector<uint8_t> pixels(kIconSide * kIconSide, 0);
    for (int y = 0; y < kIconSide; ++y) {
      for (int x = 0; x < kIconSide; ++x) {
        // The badge: a square, the odd kinds' a pixel smaller all round.
        const int dx = 2 * x - 15, dy = 2 * y - 15;
        if (std::max(std::abs(dx), std::abs(dy)) > 15 - (k % 2) * 2) continue;
        pixels[size_t(y * kIconSide + x)] = IsIconMark(k, x, y) ? kIconWhite : kPoiColours[k];
      }
    }
    mapwrite::IconSpec icon;
    icon.image = mapwrite::IconSetWriter::Pack(pixels, kIconBits);
    icon.value1 = uint16_t(k + 1);
    writer.Add(icon);
  }
  return writer.Bytes();
}

}  // namespace ostrel::desktop::mapbuild
