/*
 * Parses the header and index entries of an elevation file and rebuilds the samples of single
 * tiles. Stored bytes go through DecodeTileSymbols first and its output through DecodeTile, which
 * checks headers and lengths, undoes the transform from the coarsest level to the finest and then
 * adds the corrections. The prefix tables are built at compile time. The band layout is one
 * variable shared by all calls: SetupTileBands has to fill it before DecodeTile can work, and it
 * must not change during a decode.
 */
#include "mapview/topo/elevation_tile_decoder.h"

#include <array>
#include <cmath>

#include "frame/base/byte_order.h"

namespace ostrel {
namespace {

// The prefix code: symbols in code order, grouped by code length 2..13.
constexpr int kMinCodeLength = 2;
constexpr int kMaxCodeLength = 13;
constexpr int kEndSymbol = 256;
// The counts add up to 257 and use up the code space exactly: the code after the last one would be
// 8192, past 13 bits. So every 13-bit pattern begins with one code, which the search for long
// codes relies on.
constexpr std::array<uint8_t, kMaxCodeLength + 1> kCodesPerLength = {0, 0, 1, 2, 2, 3, 6, 6, 12, 15, 21, 45, 36, 108};
constexpr std::array<uint16_t, 257> kSymbolsInCodeOrder = {
    0,
    255, 1,
    2, 3,
    254, 4, 5,
    253, 6, 252, 7, 251, 8,
    9, 250, 10, 249, 11, 248,
    12, 247, 16, 246, 13, 245, 14, 244, 15, 243, 242, 241,
    17, 18, 240, 239, 19, 238, 20, 237, 21, 236, 22, 235, 234, 23, 233,
    24, 232, 231, 25, 230, 229, 26, 228, 27, 227, 225, 226, 28, 29, 224, 30, 31, 223, 32, 222, 33,
    221, 220, 34, 219, 35, 218, 256, 36, 217, 216, 37, 215, 38, 214, 193, 213, 39, 128, 212, 40, 194, 211, 210,
    41, 209, 208, 42, 207, 43, 195, 206, 205, 204, 44, 203, 192, 196, 45, 201, 200, 197, 202, 127, 199, 198,
    46, 47, 48, 49, 50, 51, 191, 52, 183, 53, 54, 55, 190, 56, 57, 189, 58, 176, 59, 126, 60, 188, 61, 63, 62,
    64, 129, 187, 186, 65, 66, 185, 184, 68, 174, 67,
    182, 69, 180, 181, 71, 70, 179, 125, 72, 130, 178, 177, 73, 74, 124, 76, 175, 75, 131, 132, 79, 77, 123,
    80, 172, 171, 78, 173, 81, 169, 122, 82, 133, 168, 84, 164, 167, 85, 170, 166, 165, 121, 160, 134, 136,
    161, 120, 88, 83, 119, 163, 162, 159, 91, 135, 90, 86, 137, 87, 89, 158, 152, 138, 139, 116, 140, 92, 96,
    157, 153, 97, 94, 93, 117, 156, 155, 95, 118, 143, 151, 142, 104, 100, 148, 144, 154, 115, 113, 98, 146,
    112, 145, 149, 141, 150, 103, 147, 99, 108, 101, 114, 105, 102, 107, 109, 110, 111, 106,
};

// One entry of the first-level table: a code of up to 8 bits by its top 8
// bits (length 0: a longer code).
struct ShortCode {
  uint16_t symbol;
  uint8_t length;
};

struct PrefixTables {
  std::array<ShortCode, 256> first{};
  // Per length 9..13: the first code left-aligned to 13 bits and the place of
  // its symbols in kSymbolsInCodeOrder.
  std::array<uint16_t, kMaxCodeLength + 2> firstCode13{};
  std::array<uint16_t, kMaxCodeLength + 1> firstSymbol{};
};

// Codes count up within a length and gain zero bits on the right when the length grows: symbol 0
// gets 00, the counter goes to 1, and the shift makes it 010 for symbol 255.
constexpr PrefixTables BuildPrefixTables() {
  PrefixTables t{};
  uint32_t code = 0;
  int place = 0;
  int previous = kMinCodeLength;
  for (int length = kMinCodeLength; length <= kMaxCodeLength; ++length) {
    if (kCodesPerLength[length] == 0) continue;
    code <<= (length - previous);
    previous = length;
    t.firstSymbol[length] = uint16_t(place);
    if (length > 8) t.firstCode13[length] = uint16_t(code << (kMaxCodeLength - length));
    for (int k = 0; k < kCodesPerLength[length]; ++k, ++code, ++place) {
      if (length > 8) continue;
      const uint32_t span = 1u << (8 - length);
      // A short code owns every index that begins with it, so 010 fills 64 to 95. Short codes end
      // at index 231; the entries above keep length 0.
      for (uint32_t p = 0; p < span; ++p) t.first[(code << (8 - length)) + p] = {kSymbolsInCodeOrder[place], uint8_t(length)};
    }
  }
  // A bound above any 13-bit value, so the length search in DecodeTileSymbols stops at 13.
  t.firstCode13[kMaxCodeLength + 1] = 1u << kMaxCodeLength;
  return t;
}

constexpr PrefixTables kPrefix = BuildPrefixTables();
static_assert(kPrefix.firstCode13[9] == 7424 && kPrefix.firstCode13[10] == 7664 && kPrefix.firstCode13[11] == 7832 &&
              kPrefix.firstCode13[12] == 8012 && kPrefix.firstCode13[13] == 8084);

// The band layout of the coefficient plane (pyramid order: the level-5 low
// band, then the detail bands 1, 2, 3 of level 5, 4, ... 1).
struct BandLayout {
  bool ready = false;
  int side = 0;                 // tile side
  int levelSide[6] = {};        // band side per level 1..5
};
BandLayout gLayout;

constexpr int kLevels = 5;
constexpr int kBandsPerLevel = 3;

// What the header of one detail band says.
struct BandHeader {
  // Otherwise one more than the number of table values, so 1 means an empty table and zero runs
  // only.
  uint8_t count = 0;            // 0: raw
  size_t table = 0;             // stream offset of the value table
  size_t dataLength = 0;
  size_t data = 0;              // stream offset of the band data
};

inline int16_t Wrap16(int32_t v) { return int16_t(v); }

int32_t BandOffset(int level, int band) {
  const int s = gLayout.levelSide[level];
  return band * s * s;  // the level's bands follow its low band (offset 0..s*s)
}

// One detail band into its place in the coefficient plane. False when its
// runs or values pass the band or its data runs out.
bool DecodeBand(const uint8_t* stream, const BandHeader& h, int side, bool columnOrder, int16_t* dest) {
  const int samples = side * side;
  const uint8_t* data = stream + h.data;
  if (h.count == 0) {
    for (int k = 0; k < samples; ++k) dest[k] = LoadI16Le(data + 2 * k);
    return true;
  }
  const int tableSize = h.count - 1;
  int k = 0;
  size_t at = 0;
  // In column order with side 4, value number 6 goes to row 2, column 1, which is dest[9].
  auto put = [&](int16_t v) {
    dest[columnOrder ? (k % side) * side + k / side : k] = v;
    ++k;
  };
  while (k < samples) {
    if (at >= h.dataLength) return false;
    const uint8_t b = data[at++];
    // Bytes below the table size pick a value, the others are zero runs counted back from 256:
    // with 5 table values, byte 3 gives the fourth value and byte 250 gives 6 zeros.
    if (b < tableSize) {
      put(LoadI16Le(stream + h.table + 2 * size_t(b)));
      continue;
    }
    const int run = 256 - b;
    if (k + run > samples) return false;
    for (int i = 0; i < run; ++i) put(0);
  }
  return true;
}

}  // namespace

ElevationTileHeader ParseElevationTileHeader(const uint8_t* b) {
  ElevationTileHeader h;
  h.Version = LoadU16Le(b + 0);
  h.IndexOffset = LoadU16Le(b + 2);
  h.WidthSamples = LoadU32Le(b + 4);
  h.HeightSamples = LoadU32Le(b + 8);
  h.TileWidth = LoadU16Le(b + 12);
  h.TileHeight = LoadU16Le(b + 14);
  h.Columns = LoadU16Le(b + 16);
  h.Rows = LoadU16Le(b + 18);
  h.OriginLongitude = LoadF64Le(b + 20);
  h.OriginLatitude = LoadF64Le(b + 28);
  h.SpacingLongitude = LoadF64Le(b + 36);
  h.SpacingLatitude = LoadF64Le(b + 44);
  h.LowestSample = LoadI16Le(b + 52);
  h.HighestSample = LoadI16Le(b + 54);
  h.Multiplier = LoadU16Le(b + 56);
  h.LargestStream = LoadU32Le(b + 58);
  return h;
}

namespace {
// trunc((origin + half turn) / spacing + trunc(tile / 2)) / tile, or -1 when
// it is not a tile number of 16 bits.
int32_t FirstTile(double origin, double halfTurn, double spacing, uint16_t tile) {
  if (!std::isfinite(origin) || !std::isfinite(spacing) || !(spacing > 0) || tile == 0) return -1;
  if (origin < -halfTurn || origin > halfTurn) return -1;
  const double samples = (origin + halfTurn) / spacing + double(tile / 2);
  if (!(samples >= 0) || samples >= double(tile) * 65535.0) return -1;
  return int32_t(int64_t(samples) / tile);
}
}  // namespace

bool ComputeTileRange(const ElevationTileHeader& h, TileRange& range) {
  const int32_t column = FirstTile(h.OriginLongitude, 180.0, h.SpacingLongitude, h.TileWidth);
  const int32_t row = FirstTile(h.OriginLatitude, 90.0, h.SpacingLatitude, h.TileHeight);
  if (column < 0 || row < 0 || h.Columns == 0 || h.Rows == 0) return false;
  const int32_t lastColumn = column + h.Columns - 1, lastRow = row + h.Rows - 1;
  if (lastColumn > 0xFFFF || lastRow > 0xFFFF) return false;
  range = {column, row, lastColumn, lastRow};
  return true;
}

TileIndexEntry ParseTileIndexEntry(const uint8_t* b) {
  return {LoadU32Le(b), LoadU16Le(b + 4), LoadU16Le(b + 6)};
}

bool SetupTileBands(int width, int height) {
  // Dropping the old layout first makes DecodeTile return 0 after a refused size, until a later
  // call succeeds.
  gLayout = {};
  if (width != height || width < 32 || width > kElevationTileSide || width % 32 != 0) return false;
  gLayout.side = width;
  for (int level = 1; level <= kLevels; ++level) gLayout.levelSide[level] = width >> level;
  gLayout.ready = true;
  return true;
}

size_t DecodeTileSymbols(const uint8_t* stored, size_t storedLength, uint8_t* symbols, size_t capacity) {
  auto byteAt = [&](size_t i) -> uint32_t { return i < storedLength ? stored[i] : 0u; };
  // A 32-bit window over the stream; consumed bits count from its top.
  uint32_t window = byteAt(0) << 24 | byteAt(1) << 16 | byteAt(2) << 8 | byteAt(3);
  size_t next = 4;
  uint32_t consumed = 0;
  const uint64_t limit = uint64_t(storedLength) * 8;
  uint64_t used = 0;
  size_t count = 0;
  for (;;) {
    // At the top of the loop consumed is at most 18, so the 13 bits taken here still lie inside
    // the 32-bit window.
    const uint32_t bits = (window << consumed) >> (32 - kMaxCodeLength);
    ShortCode code = kPrefix.first[bits >> (kMaxCodeLength - 8)];
    if (code.length == 0) {
      // Finds the length by comparing with the first code of each one. Bits 7856 lie between 7832
      // and 8012, so the length is 11 and the place (7856 - 7832) >> 2 = 6, which is the end
      // symbol.
      int length = 9;
      while (bits >= kPrefix.firstCode13[length + 1]) ++length;
      const uint32_t place = (bits - kPrefix.firstCode13[length]) >> (kMaxCodeLength - length);
      code = {kSymbolsInCodeOrder[kPrefix.firstSymbol[length] + place], uint8_t(length)};
    }
    used += code.length;
    // Zeros read past the end decode as more symbols, so this count of used bits is what ends the
    // loop on a stream that was cut short.
    if (used > limit) return 0;  // the end symbol is missing
    if (code.symbol == kEndSymbol) return count;
    if (count >= capacity) return 0;
    symbols[count++] = uint8_t(code.symbol);
    consumed += code.length;
    if (consumed > 18) {
      for (uint32_t n = consumed / 8; n > 0; --n) window = window << 8 | byteAt(next++);
      consumed &= 7;
    }
  }
}

void SynthesizeLine(const int16_t* low, int16_t* high, int n, ptrdiff_t stride, int16_t* out, ptrdiff_t outStride) {
  auto L = [&](int i) -> int32_t { return low[i * stride]; };
  auto H = [&](int i) -> int16_t& { return high[i * stride]; };
  // On a flat line the term is -1 >> 2 = -1, so a stored 1 here stands for no difference.
  H(n - 1) = Wrap16(H(n - 1) + ((L(n - 2) - L(n - 1) - 1) >> 2));
  // Runs downwards because each step needs the already corrected H(i + 1). The shifts round
  // negative sums down, which a division would not do.
  for (int i = n - 2; i >= 1; --i) {
    H(i) = Wrap16(H(i) + ((2 * (L(i - 1) - H(i + 1)) - 3 * L(i + 1) + L(i) + 1) >> 3));
  }
  H(0) = Wrap16(H(0) + ((L(0) - L(1) + 1) >> 2));
  for (int i = 0; i < n; ++i) {
    // Low is the rounded-down mean of the pair and high its difference: 10 and 3 give 12 and 9, 10
    // and -3 give 9 and 12.
    const int16_t a = Wrap16(L(i) + ((H(i) + 1) >> 1));
    const int16_t b = Wrap16(a - H(i));
    out[2 * i * outStride] = a;
    out[(2 * i + 1) * outStride] = b;
  }
}

void SynthesizeRows(const int16_t* low, int16_t* high, int w, int h, int16_t* out) {
  for (int r = 0; r < h; ++r) SynthesizeLine(low + r * w, high + r * w, w, 1, out + r * 2 * w, 1);
}

void SynthesizeColumns(const int16_t* low, int16_t* high, int w, int h, int16_t* out) {
  for (int c = 0; c < w; ++c) SynthesizeLine(low + c, high + c, h, w, out + c, w);
}

// tile is first written at level 1, after the last band has decoded, so a result of 0 leaves it
// untouched, while work may be overwritten.
int DecodeTile(const uint8_t* s, size_t length, int16_t* tile, int16_t* work) {
  if (!gLayout.ready || s == nullptr || length < 2) return 0;
  // Band headers, levels 1..5 (finest first), bands 1, 2, 3 of each.
  BandHeader bands[kLevels + 1][kBandsPerLevel + 1];
  size_t at = 1;
  for (int level = 1; level <= kLevels; ++level) {
    const size_t samples = size_t(gLayout.levelSide[level]) * gLayout.levelSide[level];
    for (int band = 1; band <= kBandsPerLevel; ++band) {
      BandHeader& h = bands[level][band];
      if (at >= length) return 0;
      h.count = s[at++];
      if (h.count == 0) {
        h.dataLength = 2 * samples;
        continue;
      }
      if (level == kLevels && h.count > 1) return 0;  // level 5 has no value tables
      const size_t tableBytes = 2 * size_t(h.count - 1);
      if (at + tableBytes + 2 > length) return 0;
      h.table = at;
      at += tableBytes;
      h.dataLength = LoadU16Le(s + at);
      at += 2;
    }
  }
  for (int level = 1; level <= kLevels; ++level) {
    for (int band = 1; band <= kBandsPerLevel; ++band) {
      bands[level][band].data = at;
      at += bands[level][band].dataLength;
      if (at > length) return 0;
    }
  }
  const int lowSide = gLayout.levelSide[kLevels];
  const size_t lowBand = at;
  at += 2 * size_t(lowSide) * lowSide;
  if (at >= length) return 0;
  // The rest is one base byte and 3 bytes per correction: 7 bytes mean two corrections, with the
  // base just before the first.
  const size_t r = length - at;
  const size_t corrections = r / 3;
  if (r != 3 * corrections + 1) return 0;
  const size_t firstCorrection = length - 3 * corrections;
  const int samples = gLayout.side * gLayout.side;
  // The corrections must stay inside the tile.
  int32_t p = 0;
  for (size_t i = 0; i < corrections; ++i) {
    // Positions are signed steps from the previous one, starting at 0. Testing each sum here lets
    // the last loop index the tile without a check.
    p += LoadI16Le(s + firstCorrection + 3 * i);
    if (p < 0 || p >= samples) return 0;
  }

  int16_t* plane = work;            // the coefficient plane
  int16_t* rows = work + samples;   // the two row-synthesised halves of a level
  for (int k = 0; k < lowSide * lowSide; ++k) plane[k] = LoadI16Le(s + lowBand + 2 * size_t(k));
  for (int level = kLevels; level >= 1; --level) {
    const int side = gLayout.levelSide[level];
    const int n = side * side;
    for (int band = 1; band <= kBandsPerLevel; ++band) {
      const BandHeader& h = bands[level][band];
      if (!DecodeBand(s, h, side, band == 1 && h.count != 0, plane + BandOffset(level, band))) return 0;
    }
    // The low band pairs with band 1, and band 2 with band 3. Each pair becomes one half in rows,
    // and the column step joins the halves into 4n samples. These are the low band of the next
    // level and end exactly where that level's detail bands begin. The detour through rows keeps
    // the step from overwriting its own input.
    SynthesizeRows(plane, plane + n, side, side, rows);
    SynthesizeRows(plane + 2 * n, plane + 3 * n, side, side, rows + 2 * n);
    SynthesizeColumns(rows, rows + 2 * n, 2 * side, side, level == 1 ? tile : plane);
  }

  const int8_t base = int8_t(s[firstCorrection - 1]);
  p = 0;
  for (size_t i = 0; i < corrections; ++i) {
    const uint8_t* c = s + firstCorrection + 3 * i;
    p += LoadI16Le(c);
    const int32_t v = int8_t(c[2]);
    // The parity of v chooses the sign of the base: with base 3, v = 4 gives 3 + 2 = 5 and v = 5
    // gives 2 - 3 = -1.
    const int32_t d = (v % 2 == 0) ? base + v / 2 : (v - 1) / 2 - base;
    tile[p] = Wrap16(tile[p] + int8_t(d));
  }
  return 1;
}

}  // namespace ostrel
