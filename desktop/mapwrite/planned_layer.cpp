#include "desktop/mapwrite/planned_layer.h"

#include <utility>

namespace ostrel::mapwrite {

int PlannedLayer::Add(Object o) {
  objects_.push_back(std::move(o));
  return int(objects_.size()) - 1;
}

int PlannedLayer::Line(std::vector<IntPoint> points, uint8_t code, bool named) {
  Object o;
  o.points = std::move(points);
  o.code = code;
  o.named = named;
  return Add(std::move(o));
}

int PlannedLayer::Area(std::vector<std::vector<IntPoint>> rings, uint8_t code, bool named) {
  Object o;
  o.rings = std::move(rings);
  o.code = code;
  o.named = named;
  return Add(std::move(o));
}

int PlannedLayer::Point(IntPoint at, uint8_t code, bool named) {
  Object o;
  o.points = {at};
  o.code = code;
  o.named = named;
  return Add(std::move(o));
}

int PlannedLayer::Valued(IntPoint at, uint8_t value, uint8_t code) {
  Object o;
  o.points = {at};
  o.value = value;
  o.code = code;
  o.named = true;
  return Add(std::move(o));
}

// The header's layer type, not the method that added the object, picks the call. A point layer
// thus needs objects with points: at(0) throws for an area, which has only rings. The address
// splits into its top byte and the low 24 bits; without a name it is ignored, except on a valued
// layer.
void PlannedLayer::Write(LayerWriter& writer, const Object& o, uint32_t address) const {
  const IdTail tail = o.named ? IdTail::Long(uint8_t(address >> 24), address & 0xFFFFFF) : IdTail{};
  switch (header_.typeCode) {
    case layer_type::kPoint:
      writer.AddPoint(o.points.at(0), 1, o.code, tail);
      break;
    case layer_type::kLine:
      writer.AddLine(o.points, o.code, tail);
      break;
    case layer_type::kArea:
      writer.AddArea(o.rings, o.code, tail);
      break;
    case layer_type::kValued:
      writer.AddValuedPoint(o.points.at(0), o.value, o.code, 4, address);
      break;
    default:
      throw mapwrite::WriteRefusal("PlannedLayer: no such layer type");
  }
}

mapwrite::Checked<std::vector<PlacedObject>> PlannedLayer::Place() const {
  return mapwrite::CheckLimits([&] {
    LayerWriter writer(header_);
    // Any address does for named objects here, as its value does not affect where they land.
    for (const Object& o : objects_) Write(writer, o, o.named ? 0x01000001u : 0);
    writer.PlaceObjects();
    std::vector<PlacedObject> placed;
    placed.reserve(objects_.size());
    for (size_t i = 0; i < objects_.size(); ++i) placed.push_back(writer.Place(int(i)));
    return placed;
  });
}

mapwrite::Checked<LayerFiles> PlannedLayer::Build(const std::vector<uint32_t>& addresses,
                                                  const std::vector<PlacedObject>& placed) const {
  LayerWriter writer(header_);
  auto added = mapwrite::CheckLimits([&] {
    // addresses needs an entry for every object, unnamed ones included, because it is read by
    // object index.
    for (size_t i = 0; i < objects_.size(); ++i) Write(writer, objects_[i], addresses.at(i));
    return true;
  });
  if (!added.Ok()) return mapwrite::Checked<LayerFiles>::Refused(added.Error());
  mapwrite::Checked<LayerFiles> files = writer.Write();
  if (!files.Ok()) return files;
  // The attribute tables may already refer to the places from the first pass, so a changed node or
  // slot refuses the whole layer.
  for (size_t i = 0; i < objects_.size(); ++i) {
    const PlacedObject p = writer.Place(int(i));
    if (p.node != placed.at(i).node || p.slot != placed.at(i).slot)
      return mapwrite::Checked<LayerFiles>::Refused("PlannedLayer: an object moved between the passes");
  }
  return files;
}

}  // namespace ostrel::mapwrite
