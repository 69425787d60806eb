// The map builder's reading of an OpenStreetMap extract, XML or PBF (the
// reader tells them by the first byte, as it does a file), from memory; an
// input of odd length is read stepping over damaged objects, one of even
// length stopping at them.
// Holds: the read either fails with one of its errors and a message, leaving
// the model empty (stepping over damaged objects, only for a fault of the
// whole file), or gives a model within the map's limits: every name in
// the code page (no byte Windows-1252 leaves undefined) and no longer than
// the name tables take (a street's composite form included); streets'
// segments of two points or more and no longer than a way may be; every
// position finite and on the earth; each side's houses in order along the
// segment, at fractions 0..1, its range their first and last numbers and its
// parity theirs; areas' rings closed.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/osm/osm_extract_reader.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel::desktop;

void CheckName(const std::string& name, size_t limit) {
  ostrel::fuzz::Check(name.size() <= limit, "a name the tables take");
  for (unsigned char c : name)
    ostrel::fuzz::Check(c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D && c != 0,
                        "a name in the code page");
}

void CheckPosition(LonLat p) {
  ostrel::fuzz::Check(std::isfinite(p.lon) && std::isfinite(p.lat) && std::fabs(p.lon) <= 180 && std::fabs(p.lat) <= 90,
                      "a position on the earth");
}

void CheckSide(const SideRange& side) {
  bool even = false, odd = false, any = false;
  double fraction = 0;
  uint32_t first = 0, last = 0;
  for (const auto& house : side.houses) {
    ostrel::fuzz::Check(house.fraction >= fraction && house.fraction <= 1, "houses in order along the segment");
    fraction = house.fraction;
    CheckName(house.text, kMaxNameLength);
    if (house.number == 0) continue;
    (house.number % 2 ? odd : even) = true;
    if (!any) first = house.number;
    last = house.number;
    any = true;
  }
  const Parity parity = !any ? Parity::kUndefined : even && odd ? Parity::kMixed : even ? Parity::kEven : Parity::kOdd;
  ostrel::fuzz::Check(side.parity == parity && side.first == first && side.last == last, "a side's range from its houses");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes{reinterpret_cast<const char*>(data), size};
  OsmReadOptions options;
  options.skipDamagedObjects = size % 2 == 1;
  options.refuseLongNames = size % 4 >= 2;
  const OsmReadResult read = ReadOsmExtractFromMemory(bytes, "fuzz.osm", options);
  const OsmModel& model = read.model;
  if (read.failure) {
    ostrel::fuzz::Check(read.failure.error >= OsmReadError::kCannotOpen &&
                            read.failure.error <= OsmReadError::kMultipolygonNotClosed && !read.failure.message.empty(),
                        "a failure with its error and message");
    ostrel::fuzz::Check(!options.skipDamagedObjects || read.failure.error < OsmReadError::kNameTooLong,
                        "damaged objects stepped over");
    ostrel::fuzz::Check(options.refuseLongNames || read.failure.error != OsmReadError::kNameTooLong,
                        "a name too long is shortened unless refused");
    ostrel::fuzz::Check(model == OsmModel{}, "no model after a failure");
    return 0;
  }
  ostrel::fuzz::Check(options.skipDamagedObjects || model.skipped.empty(), "no object skipped unless told");
  ostrel::fuzz::Check(!options.refuseLongNames || model.shortened.empty(), "no name shortened when refused");
  ostrel::fuzz::Check(!model.streets.empty(), "an extract with streets");
  for (const auto& street : model.streets) {
    CheckName(street.name.Composite(), kMaxNameLength);
    for (const auto& segment : street.segments) {
      ostrel::fuzz::Check(segment.points.size() >= 2 && segment.points.size() <= kMaxWayNodes, "a segment's points");
      for (LonLat p : segment.points) CheckPosition(p);
      CheckSide(segment.left);
      CheckSide(segment.right);
    }
  }
  for (const auto& poi : model.pois) {
    CheckName(poi.name, kMaxNameLength);
    CheckPosition(poi.at);
  }
  for (const auto& place : model.places) CheckName(place.name, kMaxNameLength);
  for (const auto& line : model.lines) {
    CheckName(line.name, kMaxNameLength);
    ostrel::fuzz::Check(line.points.size() >= 2 && line.points.size() <= kMaxWayNodes, "a line's points");
  }
  for (const auto& area : model.areas) {
    CheckName(area.name, kMaxNameLength);
    for (const auto& polygon : area.polygons) {
      ostrel::fuzz::Check(polygon.outer.size() >= 4 && polygon.outer.front() == polygon.outer.back(), "a closed ring");
      for (const auto& inner : polygon.inners)
        ostrel::fuzz::Check(inner.size() >= 4 && inner.front() == inner.back(), "a closed hole");
    }
  }
  return 0;
}
