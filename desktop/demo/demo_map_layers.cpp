#include "desktop/demo/demo_map_layers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <tuple>

#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::demo::map_parts {

using namespace ostrel::mapwrite;
using layer_type::kLine;

namespace {

LayerHeaderSpec Header(uint8_t type, uint16_t id, bool detail) {
  LayerHeaderSpec h;
  h.typeCode = type;
  h.layerId = id;
  h.scaleX = h.scaleY = 1.0 / (detail ? kDetailUnitsPerDegree : kBaseUnitsPerDegree);
  h.offsetX = detail ? kDetailOriginX : kBaseOriginX;
  h.offsetY = detail ? kDetailOriginY : kBaseOriginY;
  const int32_t side = detail ? kDetailSide : kBaseSide;
  h.extent = {0, 0, side, side};
  h.depth = 4;
  return h;
}

// Where the map writes a street's name. The draw loop offers a line's name
// only along its pieces from the second point to the third (the fourth to
// the fifth, ...), and only where the piece on the screen is more than half
// as long as the name at the map fonts' average width, about 6 pixels a
// character; the labeler writes the name centred on the piece, at most 7
// pixels a character, 13 pixels high with its halo. Points that fall within
// a pixel of the point before are dropped, which moves the pairs along, so
// a piece starts a pixel and a half or more past the line's first point at
// every level where its name shows. The labeler knows nothing of the
// points of interest's icons, 16 pixels square about their points and
// drawn before the names: a name runs over an icon unless its piece keeps
// it off.
constexpr double kAverageCharPixels = 6, kWidestCharPixels = 7, kNameHalfHeight = 8, kIconHalfSide = 9;
constexpr double kPieceInsetPixels = 1.5;
// Metres a pixel at levels 1 to 7 (METRICINFO 215000: the level's scale x
// 0.67 m over the 58-pixel scale bar).
constexpr double kMetresPerPixel[8] = {0,
                                       15 * 0.67 / 58,
                                       50 * 0.67 / 58,
                                       100 * 0.67 / 58,
                                       200 * 0.67 / 58,
                                       500 * 0.67 / 58,
                                       1000 * 0.67 / 58,
                                       3000 * 0.67 / 58};
// A short piece, 10 m a character, is long enough for its name at 450 ft
// (level 4) and too short at 0.20 mi (level 5), where a name covers most of
// a block.
constexpr double kShortPieceMetresPerChar = 10;

DemoPosition Along(DemoPosition from, DemoPosition to, double metres) {
  const double t = metres / std::hypot(to.east - from.east, to.north - from.north);
  return {from.east + t * (to.east - from.east), from.north + t * (to.north - from.north)};
}

// Whether the name written along the piece a..b covers no point of
// interest's icon at any level up to `namesLast` where the draw loop offers
// it there. The coarsest such level decides: closer in, a name and an icon
// cover fewer metres about their middles, so a name clear of an icon at one
// level is clear of it at every closer one.
bool NameClearsIcons(DemoPosition a, DemoPosition b, size_t characters, int namesLast) {
  const double de = b.east - a.east, dn = b.north - a.north;
  int level = std::min(namesLast, kPoiLastLevel);
  while (level >= 1 &&
         2 * (std::fabs(de) + std::fabs(dn)) / kMetresPerPixel[level] <= kAverageCharPixels * double(characters)) {
    --level;
  }
  if (level < 1) return true;
  const double metres = kMetresPerPixel[level], length = std::hypot(de, dn);
  const double halfAlong = (kWidestCharPixels * double(characters) / 2 + kIconHalfSide) * metres;
  const double halfAcross = (kNameHalfHeight + kIconHalfSide) * metres;
  const DemoPosition middle{(a.east + b.east) / 2, (a.north + b.north) / 2};
  for (const PoiSpec& p : kPois) {
    const double pe = p.east - middle.east, pn = p.north - middle.north;
    const double along = (pe * de + pn * dn) / length, across = (pn * de - pe * dn) / length;
    if (std::fabs(along) < halfAlong && std::fabs(across) < halfAcross) return false;
  }
  return true;
}

}  // namespace

void FailDemoMap(const std::string& why) { throw std::logic_error("DemoMapWriter: " + why); }

void CheckLength(const std::string& what, const std::string& text, size_t most) {
  if (text.empty() || text.size() > most) FailDemoMap(what + " \"" + text + "\" is longer than " + std::to_string(most));
}
void CheckIni(const IniWriter& ini) {
  for (const IniSection& section : ini.Sections()) CheckLength("section name", section.name, 19);
}

IntPoint ToLayer(DemoPosition p, bool detail) {
  const DemoLonLat g = DemoToLonLat(p);
  LayerWriter converter(Header(kLine, 1, detail));
  return converter.ToLayer(g.longitude, -g.latitude);
}

std::vector<IntPoint> ToLayer(const std::vector<DemoPosition>& points, bool detail) {
  std::vector<IntPoint> out;
  for (DemoPosition p : points) out.push_back(ToLayer(p, detail));
  return out;
}

std::vector<DemoPosition> Blob(DemoPosition c, double rx, double ry, int n, double wobble) {
  std::vector<DemoPosition> ring;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * ostrel::kPi * k / n;
    const double r = 1 + wobble * std::sin(3 * a + c.east / 1000);
    ring.push_back({c.east + rx * r * std::cos(a), c.north + ry * r * std::sin(a)});
  }
  return ring;
}

std::vector<DemoPosition> RectangleRing(double west, double south, double east, double north) {
  return {{west, south}, {east, south}, {east, north}, {west, north}};
}

std::vector<DemoPosition> LakeMirnaRing() { return Blob({2700, -2250}, 320, 260, 16, 0.08); }

TownLayer::TownLayer(uint8_t type, uint16_t id, bool detail) : plan_(Header(type, id, detail)), detail_(detail) {}

int TownLayer::Area(const std::vector<std::vector<DemoPosition>>& rings, uint8_t code, bool named) {
  std::vector<std::vector<IntPoint>> converted;
  for (const auto& ring : rings) converted.push_back(ToLayer(ring, detail_));
  return plan_.Area(std::move(converted), code, named);
}

void AddLayerFiles(const std::vector<DemoLayer>& layers, ObjectAddresses& addresses, PlacedObjects& placed,
                   MapFiles& files) {
  for (const DemoLayer& l : layers) {
    const LayerFiles built = l.layer->Build(addresses[l.layer], placed[l.layer]);
    files.push_back({l.file + ".lay", built.lay});
    files.push_back({l.file + ".clt", built.clt});
  }
}

std::map<std::tuple<uint16_t, uint32_t, uint32_t>, uint32_t> RecordsOf(const PlainTableWriter& table) {
  std::map<std::tuple<uint16_t, uint32_t, uint32_t>, uint32_t> out;
  for (const auto& p : table.Records()) out[{p.category, uint32_t(p.reference), p.sub}] = p.record;
  return out;
}

void AddNameRecords(const std::vector<NamedObject>& named, PlacedObjects& placed) {
  for (const NamedObject& n : named) {
    const PlacedObject p = placed[n.layer][size_t(n.object)];
    n.table->AddRecord(n.name, int32_t(p.node), p.slot, n.category);
  }
}

void AddressNames(const std::vector<NamedObject>& named, PlacedObjects& placed, ObjectAddresses& addresses,
                  DemoTown& town) {
  for (const NamedObject& n : named) {
    const PlacedObject p = placed[n.layer][size_t(n.object)];
    const uint32_t record = RecordsOf(*n.table).at({n.category, p.node, p.slot});
    addresses[n.layer][size_t(n.object)] = uint32_t(n.table->File(0)) << 24 | record;
    town.named.push_back({n.name, n.layer->Id(), n.at, p, record});
  }
}

ObjectAddresses NoAddresses(const PlacedObjects& placed) {
  ObjectAddresses addresses;
  for (const auto& [layer, objects] : placed) addresses[layer].assign(layer->Count(), 0);
  return addresses;
}

std::string PoiIconSet() {
  const uint8_t colours[7] = {7, 9, 6, 11, 5, 2, 3};
  IconSetWriter writer;
  for (int k = 0; k < 7; ++k) {
    std::vector<uint8_t> pixels(16 * 16, 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const int dx = 2 * x - 15, dy = 2 * y - 15;
        if (dx * dx + dy * dy > 225) continue;
        const bool mark = (x >= 6 && x <= 9 && y >= 3 && y <= 12) || (y >= 6 && y <= 9 && x >= 3 + k % 3 && x <= 12);
        pixels[size_t(y * 16 + x)] = mark ? 15 : colours[k];
      }
    }
    IconSpec icon;
    icon.image = IconSetWriter::Pack(pixels, 4);
    icon.value1 = uint16_t(k + 1);
    writer.Add(icon);
  }
  return writer.Bytes();
}

std::string Container(const MapFiles& files) {
  return Written(WriteMapContainer(files));
}

bool InGround(DemoPosition p) {
  for (const Ground& g : kGrounds) {
    if (p.east > g.west && p.east < g.east && p.north > g.south && p.north < g.north) return true;
  }
  return false;
}
std::vector<DemoPosition> GroundRing(const Ground& g) { return RectangleRing(g.west, g.south, g.east, g.north); }
DemoPosition GroundMiddle(const Ground& g) { return {(g.west + g.east) / 2, (g.south + g.north) / 2}; }

int DistrictOf(DemoPosition p) {
  if (p.north >= 0) return p.east >= 0 ? 0 : 1;
  return p.east >= 0 ? 2 : 3;
}

double MotorwayNorth(double east) { return 4200 + 0.06 * std::fabs(east); }

// The points of a street segment: its ends and, between them, the piece
// that carries its name (3 or 4 points). A main road's piece is its middle
// half, so that the name stands in the middle of the segment: a piece
// running to the segment's end would write a name longer than half a block
// across the crossing there, where at the town centre the four main roads'
// names meet, or past the edge of a page centred on the crossing. Any other
// street's piece is the half away from its start (from the middle point to
// the end), so that a name long for its block runs across the next
// crossing, where the labeler settles it against the cross street's name,
// and stays clear of the one before. Where that name would run over an
// icon, a short piece in the middle, or a quarter of the way from either
// end, carries it at the closest levels only; where every one would, the
// segment carries no name.
std::vector<DemoPosition> StreetShape(DemoPosition from, DemoPosition to, size_t characters, bool mainRoad,
                                      int namesLast) {
  const double length = std::hypot(to.east - from.east, to.north - from.north);
  struct Piece {
    double first, second;  // metres along the segment
  };
  std::vector<Piece> pieces = {mainRoad ? Piece{length / 4, length * 3 / 4} : Piece{length / 2, length}};
  const double half = kShortPieceMetresPerChar * double(characters) / 2;
  for (const double centre : {length / 2, length / 4, length * 3 / 4}) pieces.push_back({centre - half, centre + half});
  const double inset = kPieceInsetPixels * kMetresPerPixel[namesLast];
  for (const Piece& p : pieces) {
    if (p.first < inset || p.second > length) continue;
    const DemoPosition a = Along(from, to, p.first), b = Along(from, to, p.second);
    if (!NameClearsIcons(a, b, characters, namesLast)) continue;
    if (p.second == length) return {from, a, to};
    return {from, a, b, to};
  }
  return {from, to};
}

}  // namespace ostrel::demo::map_parts
