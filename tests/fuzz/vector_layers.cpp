// Vector layers (".lay" data files with their ".clt" locators) in a map
// container: up to three layers opened in a map collection, queried in every
// selection mode with a second window, every object returned tested and its
// nearest points found, fetched again by reference, and purged.
//
// Input: one steering byte (bit 0: the map layout flag that lets headers use
// their second layout), then for each layer a ".lay" part and a ".clt" part,
// each a big-endian 16-bit length and that many bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/mapwrite/container_writer.h"
#include "frame/device/device_hooks.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/vector/object_types.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/mapdb/vector/layer_exercise.h"

namespace {

using namespace ostrel;

// What a decoded object promises of the fields its type filled.
void CheckObject(const VectorObject* o) {
  fuzz::Check(o->state == kObjectDecoded && o->error == 0, "a returned object is decoded");
  if (o->typeCode == kObjectLine) {
    fuzz::Check(o->pointCount >= 1 && o->pointCount <= 0x1FFF && o->points != nullptr, "a line has its points");
  }
  if (o->typeCode == kObjectArea) {
    fuzz::Check(o->ringCount >= 1 && o->outline != nullptr, "an area has its rings");
    fuzz::Check(uint32_t(o->ringStarts[o->ringCount]) + o->ringCount == uint32_t(o->outlineCount) + 2,
                "the last ring ends where the outline's rings end");
    for (uint16_t k = 0; k < o->ringCount; ++k) {
      fuzz::Check(o->ringStarts[k + 1] >= o->ringStarts[k] + 2, "every ring holds a vertex");
    }
  }
  if (o->label.textPresent) fuzz::Check(o->label.textLength >= 1 && o->label.textLength <= 80, "label text fits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::World();
  fuzz::InputCursor in(data, size);
  SetMapLayoutFlag(in.Byte() & 1);
  mapwrite::ContainerWriter container;
  std::vector<std::string> names;
  for (int i = 0; i < 3 && !in.Empty(); ++i) {
    const std::string name = "layer" + std::to_string(i);
    container.Add(name + ".lay", std::string(in.Part()));
    container.Add(name + ".clt", std::string(in.Part()));
    names.push_back(name);
  }
  if (!names.empty() && fuzz::MountContainer(container.Bytes())) testing::ExerciseLayers(names, CheckObject);
  CloseMapContainers();
  SetMapLayoutFlag(1);
  return 0;
}
