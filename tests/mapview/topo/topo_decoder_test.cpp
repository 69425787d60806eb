// The elevation tile decoder against the fixture writer (written from the
// format alone): the prefix code's own properties, round trips bit for bit,
// the format's edge cases on hand-made symbol streams, and the streams it
// must reject.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/mapwrite/elevation_tile_writer.h"
#include "mapview/topo/elevation_tile_decoder.h"

namespace ostrel {
namespace {

using mapwrite::BandCoding;
using mapwrite::ElevationTile;
using mapwrite::TileCoding;

// Decodes a symbol stream; nothing when it is rejected.
std::optional<ElevationTile> Decode(const std::string& symbols) {
  EXPECT_TRUE(SetupTileBands(128, 128));
  std::vector<int16_t> work(kTileWorkSamples), tile(kElevationTileSamples);
  if (DecodeTile(reinterpret_cast<const uint8_t*>(symbols.data()), symbols.size(), tile.data(), work.data()) != 1)
    return std::nullopt;
  return tile;
}

// The symbols of stored data; nothing when rejected.
std::optional<std::string> Symbols(const std::string& stored, size_t capacity = 65536) {
  std::string out(capacity, '\0');
  const size_t n = DecodeTileSymbols(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(),
                                     reinterpret_cast<uint8_t*>(out.data()), capacity);
  if (n == 0) return std::nullopt;
  out.resize(n);
  return out;
}

TEST(TilePrefixCodeTest, CompleteCanonicalCode) {
  // Kraft: the sum of 2^-length over all 257 codes is exactly 1.
  uint64_t sum = 0;
  for (int s = 0; s <= 256; ++s) {
    const mapwrite::PrefixCodeWord w = mapwrite::PrefixCodeOf(s);
    ASSERT_GE(w.length, 2);
    ASSERT_LE(w.length, 13);
    sum += uint64_t(1) << (13 - w.length);
  }
  EXPECT_EQ(sum, 8192u);
  // The first code of each length 9..13, left-aligned to 13 bits.
  const int expected[] = {7424, 7664, 7832, 8012, 8084};
  for (int length = 9; length <= 13; ++length) {
    uint32_t first = 0xFFFFFFFF;
    for (int s = 0; s <= 256; ++s) {
      const mapwrite::PrefixCodeWord w = mapwrite::PrefixCodeOf(s);
      if (w.length == length) first = std::min(first, w.bits << (13 - length));
    }
    EXPECT_EQ(first, uint32_t(expected[length - 9])) << "length " << length;
  }
  EXPECT_EQ(mapwrite::PrefixCodeOf(256).length, 11);
  EXPECT_EQ(mapwrite::PrefixCodeOf(256).bits, 1964u);  // 11110101100
}

TEST(TilePrefixCodeTest, EverySymbolAndEveryPairDecode) {
  for (int s = 0; s < 256; ++s) {
    const std::string one(1, char(s));
    EXPECT_EQ(Symbols(mapwrite::EncodePrefixCode(one)), one) << s;
  }
  std::string all;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; b += 7) {
      all.push_back(char(a));
      all.push_back(char(b));
    }
  }
  EXPECT_EQ(Symbols(mapwrite::EncodePrefixCode(all), all.size()), all);
}

TEST(TilePrefixCodeTest, StopsAtTheEndSymbolAndNeedsIt) {
  const std::string symbols("\x01\x02\xFF\x00\x80", 5);
  std::string stored = mapwrite::EncodePrefixCode(symbols);
  // Bits after the end symbol are not read.
  EXPECT_EQ(Symbols(stored + "\xFF\xFF\x13"), symbols);
  // Without the end symbol within the stored length: rejected, even though
  // the zero bits past it would decode as symbol 0.
  stored.pop_back();
  EXPECT_EQ(Symbols(stored), std::nullopt);
  EXPECT_EQ(Symbols(""), std::nullopt);
  // Symbols past the capacity: rejected, never written beyond it.
  std::string guard(8, '\x55');
  const std::string full = mapwrite::EncodePrefixCode(symbols);
  EXPECT_EQ(DecodeTileSymbols(reinterpret_cast<const uint8_t*>(full.data()), full.size(),
                              reinterpret_cast<uint8_t*>(guard.data()), 4),
            0u);
  EXPECT_EQ(guard.substr(4), std::string(4, '\x55'));
  EXPECT_EQ(Symbols(full, 5), symbols);
}

struct RoundTripCase {
  const char* name;
  ElevationTile tile;
  TileCoding coding;
};

TEST(TileRoundTripTest, DecodeOfEncodeIsTheTile) {
  TileCoding corrections;
  corrections.corrections = {{0, 5}, {1, -3}, {700, 72}, {700, -73}, {16383, -50}};
  corrections.base = -9;
  TileCoding farBase;
  // 120 + v / 2 = 156 for v = 72: cut to a signed byte, -100.
  farBase.corrections = {{16383, -100}};
  farBase.base = 120;
  TileCoding mixed = TileCoding::All(BandCoding::kCoded);
  for (int i = 0; i < 15; i += 2) mixed.bands[i] = BandCoding::kRaw;
  const std::vector<RoundTripCase> cases = {
      {"flat zero", mapwrite::FlatTile(0), {}},
      {"flat no data", mapwrite::FlatTile(kNoElevation), {}},
      {"flat top", mapwrite::FlatTile(32767), TileCoding::All(BandCoding::kCoded)},
      {"smooth best", mapwrite::SmoothTile(1200, 800, 1), {}},
      {"smooth coded", mapwrite::SmoothTile(-50, 3000, 2), TileCoding::All(BandCoding::kCoded)},
      {"smooth raw", mapwrite::SmoothTile(300, 60, 3), TileCoding::All(BandCoding::kRaw)},
      {"smooth mixed", mapwrite::SmoothTile(300, 60, 4), mixed},
      {"random small", mapwrite::RandomTile(-3, 3, 5), TileCoding::All(BandCoding::kCoded)},
      {"random terrain", mapwrite::RandomTile(-400, 9000, 6), {}},
      {"random full range", mapwrite::RandomTile(-32768, 32767, 7), {}},
      {"random full range raw", mapwrite::RandomTile(-32768, 32767, 8), TileCoding::All(BandCoding::kRaw)},
      {"corrections", mapwrite::SmoothTile(500, 500, 9), corrections},
      {"correction far from base", mapwrite::RandomTile(0, 10, 10), farBase},
  };
  for (const RoundTripCase& c : cases) {
    const std::string symbols = mapwrite::EncodeTileSymbols(c.tile, c.coding);
    EXPECT_EQ(Decode(symbols), c.tile) << c.name;
    // And through the prefix code.
    EXPECT_EQ(Symbols(mapwrite::EncodePrefixCode(symbols)), symbols) << c.name;
  }
}

// A symbol stream written by hand: per detail band (levels 1..5, bands 1..3)
// either raw values (row order) or a count with its table and data bytes.
struct Band {
  bool raw = true;
  std::vector<int16_t> values;  // raw: row order (zeros when empty)
  int count = 0;
  std::vector<int16_t> table;
  std::string data;
};

struct HandStream {
  Band bands[15];
  std::vector<int16_t> low = std::vector<int16_t>(16, 0);
  std::string tail = std::string(1, '\0');  // base byte and corrections

  static int Side(int index) { return 128 >> (index / 3 + 1); }
  std::string Bytes() const {
    std::string s(1, '\0'), data;
    auto put16 = [](std::string& o, int v) {
      o.push_back(char(v & 0xFF));
      o.push_back(char((v >> 8) & 0xFF));
    };
    for (int i = 0; i < 15; ++i) {
      const Band& b = bands[i];
      if (b.raw) {
        s.push_back('\0');
        std::vector<int16_t> v = b.values;
        v.resize(size_t(Side(i)) * Side(i), 0);
        for (int16_t x : v) put16(data, x);
        continue;
      }
      s.push_back(char(b.count));
      for (int16_t x : b.table) put16(s, x);
      put16(s, int(b.data.size()));
      data += b.data;
    }
    s += data;
    for (int16_t x : low) put16(s, x);
    return s + tail;
  }
};

TEST(TileDecoderEdgeTest, CountOneBandIsAllZeroRuns) {
  HandStream raw;
  raw.low = {100, -20, 7, 3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const std::optional<ElevationTile> expected = Decode(raw.Bytes());
  ASSERT_TRUE(expected);
  HandStream runs = raw;
  // Level 1 band 2: 16 bytes 0 = 16 x 256 zeros; band 3: 4096 bytes 255.
  runs.bands[1] = {false, {}, 1, {}, std::string(16, '\0')};
  runs.bands[2] = {false, {}, 1, {}, std::string(4096, '\xFF')};
  // Level 5 band 1 (16 samples): a run of 16 (byte 240).
  runs.bands[12] = {false, {}, 1, {}, std::string(1, char(240))};
  EXPECT_EQ(Decode(runs.Bytes()), expected);
}

TEST(TileDecoderEdgeTest, ZeroRunsOfEveryLength) {
  // Level 3 band 3 (16 x 16) with one value 9 after a run of length n, then
  // a run to the band's end: every run byte of a count-2 band, 255 (1 zero)
  // to 1 (255 zeros).
  for (int n = 0; n < 256; ++n) {
    HandStream raw;
    raw.bands[8].values = std::vector<int16_t>(256, 0);
    raw.bands[8].values[size_t(n)] = 9;
    HandStream coded;
    coded.bands[8] = {false, {}, 2, {9}, ""};
    if (n > 0) coded.bands[8].data.push_back(char(256 - n));
    coded.bands[8].data.push_back('\0');
    if (n < 255) coded.bands[8].data.push_back(char(256 - (255 - n)));
    const std::optional<ElevationTile> expected = Decode(raw.Bytes());
    ASSERT_TRUE(expected);
    EXPECT_EQ(Decode(coded.Bytes()), expected) << n;
  }
}

TEST(TileDecoderEdgeTest, RawBandOneIsInRowOrderCodedInColumnOrder) {
  // Level 4 band 1 (8 x 8): a value at row 0, column 1.
  HandStream raw;
  raw.bands[9].values = std::vector<int16_t>(64, 0);
  raw.bands[9].values[1] = 40;
  const std::optional<ElevationTile> rowOrder = Decode(raw.Bytes());
  ASSERT_TRUE(rowOrder);
  // Coded, value k = 8 (column 1, row 0) holds it: a run of 8, the value,
  // a run of 55.
  HandStream coded;
  coded.bands[9] = {false, {}, 2, {40}, std::string{char(256 - 8), '\0', char(256 - 55)}};
  EXPECT_EQ(Decode(coded.Bytes()), rowOrder);
  // Band 2 coded the same way keeps row order: value k = 8 is row 1.
  HandStream band2 = coded;
  band2.bands[9] = {};
  band2.bands[10] = coded.bands[9];
  HandStream band2Raw;
  band2Raw.bands[10].values = std::vector<int16_t>(64, 0);
  band2Raw.bands[10].values[8] = 40;
  EXPECT_EQ(Decode(band2.Bytes()), Decode(band2Raw.Bytes()));
  EXPECT_NE(Decode(band2.Bytes()), rowOrder);
}

TEST(TileDecoderEdgeTest, CorrectionsAreCountedBackFromTheEnd) {
  HandStream plain;
  plain.low[0] = 50;
  const ElevationTile base = *Decode(plain.Bytes());
  // Base byte only: no corrections.
  HandStream withBase = plain;
  withBase.tail = "\x11";
  EXPECT_EQ(Decode(withBase.Bytes()), base);
  // Four bytes: base -3, one correction of step 2 with value byte 10 (even:
  // d = -3 + 5 = 2).
  HandStream one = plain;
  one.tail = std::string{char(-3), 2, 0, 10};
  ElevationTile expected = base;
  expected[2] += 2;
  EXPECT_EQ(Decode(one.Bytes()), expected);
  // Odd value byte 7: d = (7 - 1) / 2 - (-3) = 6; the step is relative to
  // the previous correction; -7: d = -4 + 3 = -1.
  one.tail = std::string{char(-3), 2, 0, 10, 3, 0, 7, 0, 0, char(-7)};
  expected[5] += 6;
  expected[5] += -1;
  EXPECT_EQ(Decode(one.Bytes()), expected);
}

TEST(TileDecoderEdgeTest, RejectsStreamsThatWouldLeaveTheirBuffers) {
  HandStream good;
  good.bands[0] = {false, {}, 3, {5, -5}, std::string{0, 1, char(256 - 200), char(0), char(0)}};
  ASSERT_FALSE(Decode(good.Bytes()).has_value()) << "the data ends after 204 of 4096 values";
  // Two values, 15 more, then zero runs: 16 of 254 and one of 15.
  good.bands[0].data = std::string{0, 1} + std::string(15, '\0') + std::string(16, char(2)) + std::string(1, char(241));
  ASSERT_TRUE(Decode(good.Bytes()).has_value());
  const std::string bytes = good.Bytes();

  struct Case {
    const char* name;
    std::string stream;
  };
  HandStream runPast = good;
  runPast.bands[0].data.back() = char(240);  // one zero too many
  HandStream dataShort = good;
  dataShort.bands[0].data.pop_back();
  HandStream levelFive = good;
  levelFive.bands[13] = {false, {}, 2, {1}, std::string(16, '\0')};
  HandStream stepBefore = good;
  stepBefore.tail = std::string{0, char(0xFF), char(0xFF), 2};  // p = -1
  HandStream stepPast = good;
  stepPast.tail = std::string{0, char(0xFF), char(0x3F), 2, 1, 0, 2};  // 16383, then 16384
  HandStream lastSample = good;
  lastSample.tail = std::string{0, char(0xFF), char(0x3F), 2};
  const std::vector<Case> rejected = {
      {"empty", ""},
      {"one byte", std::string(1, '\0')},
      {"headers past the stream", bytes.substr(0, 9)},
      {"band data past the stream", bytes.substr(0, 200)},
      {"no base byte (r = 0)", bytes.substr(0, bytes.size() - 1)},
      {"r = 2", bytes + "\x01"},
      {"r = 3", bytes + std::string("\x01\x02", 2)},
      {"a run past the band", runPast.Bytes()},
      {"band data ends early", dataShort.Bytes()},
      {"level 5 with a value table", levelFive.Bytes()},
      {"correction before the tile", stepBefore.Bytes()},
      {"correction past the tile", stepPast.Bytes()},
  };
  for (const Case& c : rejected) EXPECT_FALSE(Decode(c.stream).has_value()) << c.name;
  EXPECT_TRUE(Decode(lastSample.Bytes()).has_value()) << "a correction at the last sample";
}

TEST(TileDecoderEdgeTest, OnlySquareMultiplesOf32UpTo128) {
  EXPECT_FALSE(SetupTileBands(256, 256));
  std::vector<int16_t> work(kTileWorkSamples), tile(kElevationTileSamples);
  const std::string s = mapwrite::EncodeTileSymbols(mapwrite::FlatTile(1));
  EXPECT_EQ(DecodeTile(reinterpret_cast<const uint8_t*>(s.data()), s.size(), tile.data(), work.data()), 0)
      << "no layout: nothing decoded";
  EXPECT_FALSE(SetupTileBands(128, 64));
  EXPECT_FALSE(SetupTileBands(48, 48));
  EXPECT_TRUE(SetupTileBands(128, 128));
}

// Damaged streams and stored data: every cut and many bit flips decode or
// are rejected, never reading or writing outside the buffers (the sanitizer
// watches). Buffers are exactly as long as the data.
TEST(TileDecoderEdgeTest, DamagedStreamsStayInsideTheirBuffers) {
  ASSERT_TRUE(SetupTileBands(128, 128));
  TileCoding coding;
  coding.corrections = {{3, 1}, {16000, -2}};
  const std::string symbols = mapwrite::EncodeTileSymbols(mapwrite::SmoothTile(100, 900, 11), coding);
  const std::string stored = mapwrite::EncodePrefixCode(symbols);
  std::vector<int16_t> work(kTileWorkSamples), tile(kElevationTileSamples);
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  for (int round = 0; round < 300; ++round) {
    std::string s = symbols;
    if (round % 3 == 0) s.resize(next() % s.size());
    for (int flips = 0; flips < 4 && !s.empty(); ++flips) s[next() % s.size()] ^= char(1 << (next() % 8));
    std::vector<uint8_t> exact(s.begin(), s.end());
    DecodeTile(exact.data(), exact.size(), tile.data(), work.data());
    std::string d = stored;
    if (round % 2 == 0) d.resize(next() % d.size());
    for (int flips = 0; flips < 4 && !d.empty(); ++flips) d[next() % d.size()] ^= char(1 << (next() % 8));
    std::vector<uint8_t> exactStored(d.begin(), d.end());
    std::vector<uint8_t> out(symbols.size());
    DecodeTileSymbols(exactStored.data(), exactStored.size(), out.data(), out.size());
  }
}

TEST(ElevationHeaderTest, FieldsAndTileRange) {
  mapwrite::ElevationFileSpec spec;
  spec.firstColumn = 2000;
  spec.firstRow = 1000;
  spec.columns = 3;
  spec.rows = 2;
  spec.multiplier = 2;
  spec.tiles.resize(6);
  spec.tiles[4].samples = mapwrite::FlatTile(-7);
  spec.tiles[5].samples = mapwrite::FlatTile(900);
  const mapwrite::ElevationFile file = mapwrite::WriteElevationFile(spec);
  const ElevationTileHeader h = ParseElevationTileHeader(reinterpret_cast<const uint8_t*>(file.bytes.data()));
  EXPECT_EQ(h.Version, 4);
  EXPECT_EQ(h.IndexOffset, 102);
  EXPECT_EQ(h.TileWidth, 128);
  EXPECT_EQ(h.Columns, 3);
  EXPECT_EQ(h.Rows, 2);
  EXPECT_EQ(h.LowestSample, -7);
  EXPECT_EQ(h.HighestSample, 900);
  EXPECT_EQ(h.Multiplier, 2);
  EXPECT_EQ(h.LargestStream, std::max(file.tiles[4].symbolLength, file.tiles[5].symbolLength));
  TileRange range;
  ASSERT_TRUE(ComputeTileRange(h, range));
  EXPECT_EQ(range.FirstColumn, 2000);
  EXPECT_EQ(range.FirstRow, 1000);
  EXPECT_EQ(range.LastColumn, 2002);
  EXPECT_EQ(range.LastRow, 1001);
  const TileIndexEntry e = ParseTileIndexEntry(reinterpret_cast<const uint8_t*>(file.bytes.data()) + 102 + 8 * 5);
  EXPECT_EQ(e.Offset, file.tiles[5].offset);
  EXPECT_EQ(e.StoredLength, file.tiles[5].storedLength);
  EXPECT_EQ(ParseTileIndexEntry(reinterpret_cast<const uint8_t*>(file.bytes.data()) + 102).StoredLength, 0);

  // Headers that cannot be placed on the grid.
  struct Bad {
    const char* name;
    double lon, lat, spacing;
    uint16_t columns;
  };
  const Bad bad[] = {{"zero spacing", 0, 0, 0.0, 1},         {"negative spacing", 0, 0, -0.001, 1},
                     {"not a number", NAN, 0, 0.001, 1},    {"off the globe", 200, 0, 0.001, 1},
                     {"no tiles", 0, 0, 0.001, 0},          {"beyond 16-bit tiles", 179, 0, 1e-7, 1}};
  for (const Bad& b : bad) {
    ElevationTileHeader x = h;
    x.OriginLongitude = b.lon;
    x.OriginLatitude = b.lat;
    x.SpacingLongitude = x.SpacingLatitude = b.spacing;
    x.Columns = b.columns;
    EXPECT_FALSE(ComputeTileRange(x, range)) << b.name;
  }
}

}  // namespace
}  // namespace ostrel
