/*
 * Encodes square tiles of 16-bit elevations and packs them into a file with a header and a tile
 * index. EncodeTileSymbols() takes the corrections off, splits the tile into five levels of bands
 * with Forward(), and writes each band raw or as table indexes and zero runs; EncodePrefixCode()
 * then packs those bytes into variable-length codes. WriteElevationFile() does this for each tile
 * that has samples and lays out the result, and lets a spec override header values.
 * WriteCheckedElevationFile() first refuses specs that a reader would place or read differently.
 * The functions at the end make sample tiles and a settings section.
 */
#include "desktop/mapwrite/elevation_tile_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {
namespace {

// Keeps the low 16 bits, so 40000 becomes -25536. The lifting steps rely on this wrap: sums that
// leave the 16-bit range can be undone modulo 2^16.
int16_t Wrap(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

// The forward lifting steps of one line of 2n samples: the low values, and
// the high values less the predictor (which uses the unpredicted next high
// value, as the decoder has it back by then).
void ForwardLine(const std::vector<int16_t>& x, std::vector<int16_t>& low, std::vector<int16_t>& high) {
  // Needs at least two pairs, since the end formulas read l[n - 2] and l[1].
  const int n = int(x.size() / 2);
  std::vector<int32_t> h(n), l(n);
  for (int i = 0; i < n; ++i) {
    // The pair 10, 4 gives h = 6 and l = 10 - (7 >> 1) = 7, its mean. The first sample comes back
    // as l + ((h + 1) >> 1) and the second as that less h, so nothing is lost to rounding.
    h[i] = Wrap(x[2 * i] - x[2 * i + 1]);
    l[i] = Wrap(x[2 * i] - ((h[i] + 1) >> 1));
  }
  low.assign(l.begin(), l.end());
  high.resize(n);
  // The two ends lack a neighbour and use only two low values. Their rounding differs: on a flat
  // line of 5s the last high value is 0 - (-1 >> 2) = 1, while the first and middle ones are 0.
  high[n - 1] = Wrap(h[n - 1] - ((l[n - 2] - l[n - 1] - 1) >> 2));
  // Reads the unpredicted values from h and writes to high; working in place would feed a
  // predicted value into a later step.
  for (int i = 1; i <= n - 2; ++i) high[i] = Wrap(h[i] - ((2 * (l[i - 1] - h[i + 1]) - 3 * l[i + 1] + l[i] + 1) >> 3));
  high[0] = Wrap(h[0] - ((l[0] - l[1] + 1) >> 2));
}

// A square image of side x side values, row by row.
struct Image {
  int side = 0;
  std::vector<int16_t> v;
  int16_t& at(int row, int col) { return v[size_t(row) * side + col]; }
};

// Levels run from 1 to 5 and bands from 1 to 3, so that the indexes match the numbers; row 0 and
// column 0 of the array stay empty.
struct Pyramid {
  std::vector<int16_t> detail[6][4];  // [level][band], row by row
  std::vector<int16_t> low;           // the level-5 low band
};

// Each level halves the side and hands its low band to the next: a side of 128 goes through 64,
// 32, 16 and 8 to 4, which leaves 16 low values. Columns are split before rows, so the inverse has
// to join rows first.
Pyramid Forward(const ElevationTile& tile) {
  Pyramid p;
  Image cur{kTileSide, tile};
  for (int level = 1; level <= 5; ++level) {
    const int side = cur.side, half = side / 2;
    // Columns: rows 2r and 2r + 1 pair up into A (low) and B (high).
    Image a{0, std::vector<int16_t>(size_t(half) * side)}, b = a;
    for (int col = 0; col < side; ++col) {
      std::vector<int16_t> line(side), lo, hi;
      for (int r = 0; r < side; ++r) line[r] = cur.at(r, col);
      ForwardLine(line, lo, hi);
      for (int r = 0; r < half; ++r) {
        a.v[size_t(r) * side + col] = lo[r];
        b.v[size_t(r) * side + col] = hi[r];
      }
    }
    // Rows of A give the low band and band 1, rows of B bands 2 and 3.
    Image next{half, std::vector<int16_t>(size_t(half) * half)};
    for (int band = 1; band <= 3; ++band) p.detail[level][band].resize(size_t(half) * half);
    for (int r = 0; r < half; ++r) {
      std::vector<int16_t> rowA(a.v.begin() + r * side, a.v.begin() + (r + 1) * side);
      std::vector<int16_t> rowB(b.v.begin() + r * side, b.v.begin() + (r + 1) * side);
      std::vector<int16_t> ll, b1, b2, b3;
      ForwardLine(rowA, ll, b1);
      ForwardLine(rowB, b2, b3);
      std::copy(ll.begin(), ll.end(), next.v.begin() + r * half);
      std::copy(b1.begin(), b1.end(), p.detail[level][1].begin() + r * half);
      std::copy(b2.begin(), b2.end(), p.detail[level][2].begin() + r * half);
      std::copy(b3.begin(), b3.end(), p.detail[level][3].begin() + r * half);
    }
    cur = next;
  }
  p.low = cur.v;
  return p;
}

struct CodedBand {
  std::string header;  // count byte, table, coded length (or the 0 byte of a raw band)
  std::string data;
};

// The value table and zero runs of a band's values in their coded order;
// nothing when it cannot be coded.
std::optional<CodedBand> CodeBand(const std::vector<int16_t>& sequence, bool levelFive) {
  std::vector<int16_t> table;
  std::map<int16_t, int> place;
  for (int16_t v : sequence) {
    if (v != 0 && place.find(v) == place.end()) {
      place[v] = int(table.size());
      table.push_back(v);
    }
  }
  // The count byte is the table size plus 1. At 255 values it would wrap to 0, which marks a raw
  // band. A level-5 band is coded only when it is all zeros.
  if (table.size() > 254 || (levelFive && !table.empty())) return std::nullopt;
  const int count = int(table.size()) + 1;
  // Longer runs would collide with the table indexes. With two table values the limit is 254,
  // whose byte 256 - 254 = 2 is the first one free.
  const int longestRun = 257 - count;
  CodedBand out;
  for (size_t i = 0; i < sequence.size();) {
    if (sequence[i] != 0) {
      out.data.push_back(char(place[sequence[i]]));
      ++i;
      continue;
    }
    size_t run = 0;
    while (i + run < sequence.size() && sequence[i + run] == 0) ++run;
    i += run;
    // A run over the limit is split: 300 zeros with two table values become 254 and 46, the bytes
    // 2 and 210.
    while (run > 0) {
      const int chunk = int(std::min<size_t>(run, size_t(longestRun)));
      out.data.push_back(char(256 - chunk));
      run -= size_t(chunk);
    }
  }
  out.header.push_back(char(count));
  for (int16_t v : table) PutU16(out.header, v);
  PutU16(out.header, int(out.data.size()));
  return out;
}

// The count byte 0 stands alone, without table or length, because a raw band's size follows from
// its level: two bytes for each value.
CodedBand RawBand(const std::vector<int16_t>& rowOrder) {
  CodedBand out;
  out.header.push_back('\0');
  for (int16_t v : rowOrder) PutU16(out.data, v);
  return out;
}

// The value byte that makes the decoder add delta with this base.
uint8_t CorrectionByte(int delta, int8_t base) {
  if (delta < -128 || delta > 127) {
    throw mapwrite::WriteRefusal("ElevationTileWriter: a correction of " + std::to_string(delta) +
                                 " is past a byte's -128 to 127");
  }
  for (int v = -128; v <= 127; ++v) {
    const int d = (v % 2 == 0) ? base + v / 2 : (v - 1) / 2 - base;
    if (int8_t(d) == int8_t(delta)) return uint8_t(int8_t(v));
  }
  throw mapwrite::WriteRefusal("ElevationTileWriter: a correction of " + std::to_string(delta) +
                               " cannot be coded in a byte with the base " + std::to_string(base));
}

// The symbols of each code length, in code order (lengths 2..13).
const std::vector<std::vector<int>>& CodeBook() {
  static const std::vector<std::vector<int>> book = {
      {}, {},
      {0},
      {255, 1},
      {2, 3},
      {254, 4, 5},
      {253, 6, 252, 7, 251, 8},
      {9, 250, 10, 249, 11, 248},
      {12, 247, 16, 246, 13, 245, 14, 244, 15, 243, 242, 241},
      {17, 18, 240, 239, 19, 238, 20, 237, 21, 236, 22, 235, 234, 23, 233},
      {24, 232, 231, 25, 230, 229, 26, 228, 27, 227, 225, 226, 28, 29, 224, 30, 31, 223, 32, 222, 33},
      {221, 220, 34, 219, 35, 218, 256, 36, 217, 216, 37, 215, 38, 214, 193, 213, 39, 128, 212, 40, 194, 211, 210,
       41, 209, 208, 42, 207, 43, 195, 206, 205, 204, 44, 203, 192, 196, 45, 201, 200, 197, 202, 127, 199, 198},
      {46, 47, 48, 49, 50, 51, 191, 52, 183, 53, 54, 55, 190, 56, 57, 189, 58, 176, 59, 126, 60, 188, 61, 63, 62,
       64, 129, 187, 186, 65, 66, 185, 184, 68, 174, 67},
      {182, 69, 180, 181, 71, 70, 179, 125, 72, 130, 178, 177, 73, 74, 124, 76, 175, 75, 131, 132, 79, 77, 123,
       80, 172, 171, 78, 173, 81, 169, 122, 82, 133, 168, 84, 164, 167, 85, 170, 166, 165, 121, 160, 134, 136,
       161, 120, 88, 83, 119, 163, 162, 159, 91, 135, 90, 86, 137, 87, 89, 158, 152, 138, 139, 116, 140, 92, 96,
       157, 153, 97, 94, 93, 117, 156, 155, 95, 118, 143, 151, 142, 104, 100, 148, 144, 154, 115, 113, 98, 146,
       112, 145, 149, 141, 150, 103, 147, 99, 108, 101, 114, 105, 102, 107, 109, 110, 111, 106},
  };
  return book;
}

// Builds the table once, on first use. Codes count upwards and gain zero bits where the length
// grows: symbol 0 gets 00, then 255 gets (0 + 1) << 1 = 010, 1 gets 011 and 2 gets (3 + 1) << 1 =
// 1000. No code is the beginning of another, so the stream needs no separators.
const std::vector<PrefixCodeWord>& CodeWords() {
  static const std::vector<PrefixCodeWord> words = [] {
    std::vector<PrefixCodeWord> w(257);
    uint32_t code = 0;
    int lastLength = 0;
    bool first = true;
    const auto& book = CodeBook();
    for (int length = 0; length < int(book.size()); ++length) {
      for (int symbol : book[length]) {
        if (first) {
          first = false;
        } else {
          code = (code + 1) << (length - lastLength);
        }
        lastLength = length;
        w[symbol] = {code, length};
      }
    }
    return w;
  }();
  return words;
}

int16_t Extreme(const ElevationFileSpec& spec, bool highest) {
  // Needed because best starts at 0, which need not be a sample: a tile with only positive heights
  // would otherwise report 0 as its lowest. A file without samples does report 0.
  bool any = false;
  int16_t best = 0;
  for (const FileTile& t : spec.tiles) {
    if (!t.samples) continue;
    for (int16_t v : *t.samples) {
      if (!any || (highest ? v > best : v < best)) best = v;
      any = true;
    }
  }
  return best;
}

}  // namespace

// The stream is a zero byte, the 15 band headers, the data of the 15 bands, the low values, the
// correction base and the corrections. Headers and data are gathered apart because all headers
// come first.
std::string EncodeTileSymbols(const ElevationTile& input, const TileCoding& coding) {
  if (input.size() != size_t(kTileSide) * kTileSide) throw std::invalid_argument("tile size");
  ElevationTile tile = input;
  // The deltas are subtracted before the transform so that a decoder that adds them ends at the
  // input again. A position listed twice is subtracted twice.
  for (const TileCorrectionSpec& c : coding.corrections) {
    tile.at(size_t(c.position)) = Wrap(tile[size_t(c.position)] - int8_t(c.delta));
  }
  const Pyramid p = Forward(tile);
  std::string headers, data;
  int index = 0;
  for (int level = 1; level <= 5; ++level) {
    const int side = kTileSide >> level;
    for (int band = 1; band <= 3; ++band, ++index) {
      const std::vector<int16_t>& values = p.detail[level][band];
      std::vector<int16_t> sequence = values;
      if (band == 1) {  // coded band 1 goes column by column
        // k runs down the columns: with a side of 64, k = 1 is row 1 of column 0 and k = 64 is row
        // 0 of column 1. Only the coded form is turned this way; RawBand() below gets the values
        // row by row.
        for (int k = 0; k < side * side; ++k) sequence[k] = values[size_t(k % side) * side + k / side];
      }
      const BandCoding mode = coding.bands[index];
      std::optional<CodedBand> coded;
      if (mode != BandCoding::kRaw) coded = CodeBand(sequence, level == 5);
      CodedBand chosen = RawBand(values);
      // kCoded takes the coded form even when it is longer, but falls back to raw when the band
      // cannot be coded. Without a forced mode the shorter form wins, and a tie stays raw.
      if (coded && (mode == BandCoding::kCoded || coded->header.size() + coded->data.size() <
                                                      chosen.header.size() + chosen.data.size())) {
        chosen = *coded;
      }
      headers += chosen.header;
      data += chosen.data;
    }
  }
  std::string stream(1, '\0');
  stream += headers;
  stream += data;
  for (int16_t v : p.low) PutU16(stream, v);
  stream.push_back(char(coding.base));
  int previous = 0;
  // Positions are stored as steps from the one before: 10 and 25 become 10 and 15, and a repeated
  // position becomes 0. No count is written, so the corrections run to the end of the stream.
  for (const TileCorrectionSpec& c : coding.corrections) {
    PutU16(stream, c.position - previous);
    stream.push_back(char(CorrectionByte(c.delta, coding.base)));
    previous = c.position;
  }
  return stream;
}

// Takes 0 to 256; other symbols throw std::out_of_range.
PrefixCodeWord PrefixCodeOf(int symbol) { return CodeWords().at(size_t(symbol)); }

// Codes are packed from the highest bit down and run across byte borders; pending holds the bits
// of the unfinished byte.
std::string EncodePrefixCode(const std::string& symbols) {
  std::string out;
  uint32_t pending = 0;
  int bits = 0;
  auto emit = [&](PrefixCodeWord w) {
    for (int i = w.length - 1; i >= 0; --i) {
      pending = pending << 1 | ((w.bits >> i) & 1);
      if (++bits == 8) {
        out.push_back(char(pending));
        pending = 0;
        bits = 0;
      }
    }
  };
  // The unsigned type matters: a plain char may be negative for bytes from 128 on, and
  // PrefixCodeOf() would throw.
  for (unsigned char c : symbols) emit(PrefixCodeOf(c));
  // Symbol 256 lies outside the byte range, so it can close the stream without being mistaken for
  // data.
  emit(PrefixCodeOf(256));
  // Moves the last bits to the top of the byte and fills up with zeros; when the codes end on a
  // byte border nothing is added.
  if (bits > 0) out.push_back(char(pending << (8 - bits)));
  return out;
}

// Tiles count eastwards from -180 and, for rows, northwards from -90. Column 10 at a spacing of
// 0.01 starts at -180 + 1280 x 0.01 = -167.2.
double TileOriginLongitude(int column, double spacing) { return -180.0 + column * 128 * spacing; }
double TileOriginLatitude(int row, double spacing) { return -90.0 + row * 128 * spacing; }

// Tiles are encoded before the header is written, since the header holds the largest stream size
// and the index needs the stored lengths. A tile without samples keeps an index entry of zeros and
// has no data.
ElevationFile WriteElevationFile(const ElevationFileSpec& spec) {
  const size_t count = size_t(spec.columns) * spec.rows;
  if (spec.tiles.size() != count) throw std::invalid_argument("tile count");
  ElevationFile file;
  std::vector<std::string> stored(count);
  uint32_t largest = 0;
  file.tiles.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (!spec.tiles[i].samples) continue;
    const std::string symbols = EncodeTileSymbols(*spec.tiles[i].samples, spec.tiles[i].coding);
    stored[i] = EncodePrefixCode(symbols);
    // Both lengths go into 16-bit index fields, so they are checked before the casts that would
    // cut them.
    if (symbols.size() > mapwrite::kTileStreamMax || stored[i].size() > mapwrite::kTileStreamMax) {
      throw mapwrite::WriteRefusal("ElevationTileWriter: tile " + std::to_string(i) + "'s symbol stream (" +
                                   std::to_string(symbols.size()) + " bytes) or stored data (" +
                                   std::to_string(stored[i].size()) + " bytes) passes the 16-bit length of " +
                                   std::to_string(mapwrite::kTileStreamMax));
    }
    file.tiles[i].symbolLength = uint16_t(symbols.size());
    file.tiles[i].storedLength = uint16_t(stored[i].size());
    // Measures the symbol stream before prefix coding, not the stored bytes.
    largest = std::max<uint32_t>(largest, uint32_t(symbols.size()));
  }
  std::string& b = file.bytes;
  PutU16(b, spec.version);
  // Here and below an override in the spec goes out as given, even when it contradicts the tiles;
  // TileProblem() keeps such specs out of the checked path.
  PutU16(b, spec.indexOffset.value_or(uint16_t(ElevationFile::kIndexOffset)));
  PutU32(b, uint32_t(spec.columns * 128));
  PutU32(b, uint32_t(spec.rows * 128));
  PutU16(b, spec.tileWidth.value_or(128));
  PutU16(b, spec.tileHeight.value_or(128));
  PutU16(b, spec.columns);
  PutU16(b, spec.rows);
  PutF64(b, spec.originLongitude.value_or(TileOriginLongitude(spec.firstColumn, spec.spacingLongitude)));
  PutF64(b, spec.originLatitude.value_or(TileOriginLatitude(spec.firstRow, spec.spacingLatitude)));
  PutF64(b, spec.spacingLongitude);
  PutF64(b, spec.spacingLatitude);
  PutU16(b, spec.lowest.value_or(Extreme(spec, false)));
  PutU16(b, spec.highest.value_or(Extreme(spec, true)));
  PutU16(b, spec.multiplier);
  PutU32(b, spec.largestStream.value_or(largest));
  b.resize(ElevationFile::kIndexOffset, '\0');
  // Data begins behind the index of 8 bytes a tile. With two tiles whose first is stored in 100
  // bytes, the first lies 16 bytes past the index start and the second 104 further on, the 4 being
  // the zeros after each tile.
  size_t at = ElevationFile::kIndexOffset + 8 * count;
  for (size_t i = 0; i < count; ++i) {
    if (stored[i].empty()) continue;
    file.tiles[i].offset = uint32_t(at);
    at += stored[i].size() + 4;
  }
  for (const ElevationFile::Placed& t : file.tiles) {
    PutU32(b, t.offset);
    PutU16(b, t.symbolLength);
    PutU16(b, t.storedLength);
  }
  // Must visit the tiles in the same order and skip the same ones as the offset loop above, or the
  // offsets would point at other tiles' data.
  for (size_t i = 0; i < count; ++i) {
    if (stored[i].empty()) continue;
    b += stored[i];
    b.append(4, '\0');
  }
  return file;
}

namespace {

// The first global tile the reader derives from an origin and a spacing,
// or -1.
int64_t ReaderFirstTile(double origin, double halfTurn, double spacing) {
  if (!std::isfinite(origin) || !std::isfinite(spacing) || !(spacing > 0)) return -1;
  if (origin < -halfTurn || origin > halfTurn) return -1;
  // The half tile added here absorbs rounding in the origin. For column 10 the quotient may come
  // out just under 1280; adding 64 and dividing by 128 still gives 10, where a bare division would
  // give 9.
  const double samples = (origin + halfTurn) / spacing + double(kTileSide / 2);
  if (!(samples >= 0) || samples >= double(kTileSide) * 65535.0) return -1;
  return int64_t(samples) / kTileSide;
}

// Returns the first problem found, or an empty string. The order matters: counts and first tiles
// are checked before the origins and the tile total are worked out from them.
std::string TileProblem(const ElevationFileSpec& spec) {
  if (spec.version < mapwrite::kElevationFileMinVersion) {
    return "version " + std::to_string(spec.version) + " files are not read (from " +
           std::to_string(mapwrite::kElevationFileMinVersion) + " on)";
  }
  const struct {
    const char* what;
    int first, count;
  } axes[] = {{"column", spec.firstColumn, spec.columns}, {"row", spec.firstRow, spec.rows}};
  for (const auto& axis : axes) {
    if (axis.count < 1 || axis.count > mapwrite::kTileGridMax) {
      return std::string("a file has 1 to ") + std::to_string(mapwrite::kTileGridMax) + " tile " + axis.what +
             "s, not " + std::to_string(axis.count);
    }
    // Adds in 64 bits, so a large first tile cannot overflow an int. Three columns from 10 on end
    // at 10 + 3 - 1 = 12.
    if (axis.first < 0 || int64_t(axis.first) + axis.count - 1 > mapwrite::kTileGridMax) {
      return std::string("the tile ") + axis.what + "s " + std::to_string(axis.first) + " to " +
             std::to_string(int64_t(axis.first) + axis.count - 1) + " pass the 16-bit tile numbers (0 to " +
             std::to_string(mapwrite::kTileGridMax) + ")";
    }
  }
  const double longitude = TileOriginLongitude(spec.firstColumn, spec.spacingLongitude);
  const double latitude = TileOriginLatitude(spec.firstRow, spec.spacingLatitude);
  if (ReaderFirstTile(longitude, 180.0, spec.spacingLongitude) != spec.firstColumn ||
      ReaderFirstTile(latitude, 90.0, spec.spacingLatitude) != spec.firstRow) {
    return "the origin " + std::to_string(longitude) + ", " + std::to_string(latitude) + " and the spacing " +
           std::to_string(spec.spacingLongitude) + ", " + std::to_string(spec.spacingLatitude) +
           " do not place the first tile at column " + std::to_string(spec.firstColumn) + ", row " +
           std::to_string(spec.firstRow);
  }
  // An override is refused for being set at all, even when it equals the value the writer would
  // compute.
  if (spec.tileWidth || spec.tileHeight || spec.indexOffset || spec.largestStream || spec.lowest || spec.highest ||
      spec.originLongitude || spec.originLatitude) {
    return "a header override makes the header disagree with the tiles";
  }
  // Reported here as a refusal; WriteElevationFile() would throw std::invalid_argument for the
  // same mismatch.
  if (spec.tiles.size() != size_t(spec.columns) * size_t(spec.rows)) {
    return "the file has " + std::to_string(spec.tiles.size()) + " tiles for " + std::to_string(spec.columns) + " x " +
           std::to_string(spec.rows);
  }
  for (size_t i = 0; i < spec.tiles.size(); ++i) {
    const FileTile& tile = spec.tiles[i];
    if (tile.samples && tile.samples->size() != size_t(kTileSide) * kTileSide) {
      return "tile " + std::to_string(i) + " has " + std::to_string(tile.samples->size()) + " samples, not " +
             std::to_string(kTileSide * kTileSide);
    }
    int previous = -1;
    for (const TileCorrectionSpec& c : tile.coding.corrections) {
      if (c.position < previous || c.position >= kTileSide * kTileSide) {
        return "tile " + std::to_string(i) + "'s corrections are not at ascending positions within the tile";
      }
      previous = c.position;
    }
  }
  return "";
}

}  // namespace

mapwrite::Checked<ElevationFile> WriteCheckedElevationFile(const ElevationFileSpec& spec) {
  const std::string problem = TileProblem(spec);
  if (!problem.empty()) return mapwrite::Checked<ElevationFile>::Refused("ElevationTileWriter: " + problem);
  auto file = mapwrite::CheckLimits([&spec] { return WriteElevationFile(spec); });
  // The index holds 32-bit offsets, so a larger file could not address its last tiles.
  if (file.Ok() && file.Value().bytes.size() > mapwrite::kElevationFileMaxBytes) {
    return mapwrite::Checked<ElevationFile>::Refused("ElevationTileWriter: a file holds less than 4 GiB");
  }
  return file;
}

ElevationTile FlatTile(int16_t value) { return ElevationTile(size_t(kTileSide) * kTileSide, value); }

// The three waves sum to at most 2.5 either way, so dividing by 2.5 keeps the samples within base
// plus or minus amplitude. That range has to fit in 16 bits.
ElevationTile SmoothTile(int base, int amplitude, int seed) {
  ElevationTile t(size_t(kTileSide) * kTileSide);
  for (int r = 0; r < kTileSide; ++r) {
    for (int c = 0; c < kTileSide; ++c) {
      const double v = std::sin(c / 17.0 + seed) + std::cos(r / 23.0 + 0.5 * seed) + 0.5 * std::sin((c + r) / 9.0);
      t[size_t(r) * kTileSide + c] = int16_t(base + std::lround(amplitude * v / 2.5));
    }
  }
  return t;
}

// Gives values from lo to hi, both included, and the same tile for the same seed. hi must not be
// below lo: at lo - 1 the span would be 0 and the remainder undefined.
ElevationTile RandomTile(int lo, int hi, uint32_t seed) {
  ElevationTile t(size_t(kTileSide) * kTileSide);
  uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
  const uint64_t span = uint64_t(int64_t(hi) - lo + 1);
  for (int16_t& v : t) {
    // A linear congruential step modulo 2^64. Its low bits repeat after short periods, so the
    // sample is taken from the upper 31.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    v = int16_t(lo + int64_t((state >> 33) % span));
  }
  return t;
}

IniWriter ContourSettings(const std::string& tileFile) {
  std::string params;
  // Adds three numbers for each of nine levels, 27 in all, each group with a leading space;
  // substr(1) below drops the first one.
  for (int level = 1; level <= 9; ++level) params += level <= 5 ? " 10 33 6" : level <= 7 ? " 20 66 6" : " 50 164 6";
  IniWriter topo;
  topo.Section("BLX0").Key("total_blx_scale", "1 9").Key("0", tileFile).Key("lower_scale_index", 1);
  topo.Key("params", params.substr(1)).Key("memory", "8 8 16 256");
  return topo;
}

}  // namespace ostrel::mapwrite
