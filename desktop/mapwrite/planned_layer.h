// A layer's objects kept so that the layer can be written twice: once to
// learn where each object lands (its index node and slot), and once more
// with the address of each named object's main record, which is only known
// once the attribute tables that refer to the objects are finished.
// Record addresses never move an object: every named object stores a
// 4-byte address whatever its value.
#pragma once
#include <cstdint>
#include <vector>

#include "desktop/mapwrite/layer_writer.h"
#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {

class PlannedLayer {
 public:
  explicit PlannedLayer(const LayerHeaderSpec& header) : header_(header) {}

  // Each returns the object's index. A named object carries the address of
  // its main record; a valued point always does.
  int Line(std::vector<IntPoint> points, uint8_t code, bool named);
  int Area(std::vector<std::vector<IntPoint>> rings, uint8_t code, bool named);
  int Point(IntPoint at, uint8_t code, bool named);
  int Valued(IntPoint at, uint8_t value, uint8_t code);

  const std::vector<IntPoint>& Points(int object) const { return objects_.at(size_t(object)).points; }
  size_t Count() const { return objects_.size(); }
  uint16_t Id() const { return header_.layerId; }
  const LayerHeaderSpec& Header() const { return header_; }

  // Where each object lands, or why the layer cannot be written.
  mapwrite::Checked<std::vector<PlacedObject>> Place() const;
  // The files, each named object with the address (file << 24 | record) of
  // its main record; refused when a limit is passed or an object moved
  // from where Place put it.
  mapwrite::Checked<LayerFiles> Build(const std::vector<uint32_t>& addresses,
                                      const std::vector<PlacedObject>& placed) const;

 private:
  struct Object {
    std::vector<IntPoint> points;
    std::vector<std::vector<IntPoint>> rings;
    uint8_t code = 0, value = 0;
    bool named = false;
  };
  int Add(Object o);
  void Write(LayerWriter& writer, const Object& o, uint32_t address) const;

  LayerHeaderSpec header_;
  std::vector<Object> objects_;
};

}  // namespace ostrel::mapwrite
