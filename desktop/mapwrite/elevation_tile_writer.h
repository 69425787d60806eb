// Writes elevation tile files for tests, from the file format alone:
//  - a tile (128 x 128 signed 16-bit samples, row by row, southern row
//    first) goes through the forward integer wavelet, five levels: per pair
//    L = floor((x0 + x1) / 2) and H = x0 - x1 (in 16-bit wrapping lifting
//    steps, so every tile comes back exactly), the stored high values minus
//    the predictor, columns before rows per level;
//  - each detail band is coded with a value table and zero runs (cut at the
//    band's end), or stored raw; the level-5 low band is raw; corrections
//    with their base byte follow;
//  - the symbol stream is written in the fixed canonical prefix code with
//    the end symbol, and 4 zero bytes pad the stored data in the file;
//  - the file gets its 102-byte header and the tile index.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {

inline constexpr int kTileSide = 128;
using ElevationTile = std::vector<int16_t>;  // kTileSide x kTileSide

enum class BandCoding { kBest, kRaw, kCoded };

// One correction: the decoded sample at position (row-major) gets delta
// added last.
struct TileCorrectionSpec {
  int position = 0;
  int delta = 0;  // -128..127
};

struct TileCoding {
  // Per detail band, levels 1..5 (finest first), bands 1, 2, 3 of each;
  // kCoded falls back to raw where the band cannot be coded (more than 254
  // values other than 0, or any value at level 5).
  std::array<BandCoding, 15> bands{};
  std::vector<TileCorrectionSpec> corrections;  // ascending positions
  int8_t base = 0;
  // Nearly every band coded or raw.
  static TileCoding All(BandCoding c) {
    TileCoding t;
    t.bands.fill(c);
    return t;
  }
};

// The symbol stream of one tile (byte 0 unused).
std::string EncodeTileSymbols(const ElevationTile& tile, const TileCoding& coding = {});
// The stored data: the symbols and the end symbol in the prefix code, the
// last byte filled with zero bits (no padding bytes).
std::string EncodePrefixCode(const std::string& symbols);

// The code of a symbol (0..256): its bits, right-aligned, and its length.
struct PrefixCodeWord {
  uint32_t bits = 0;
  int length = 0;
};
PrefixCodeWord PrefixCodeOf(int symbol);

// One tile of a file: samples, or none (the index says "no data").
struct FileTile {
  std::optional<ElevationTile> samples;
  TileCoding coding;
};

struct ElevationFileSpec {
  uint16_t version = 4;
  // The global tile column and row of the file's first tile and the
  // spacing: the origin is -180 + column x 128 x spacing (and -90 + row x
  // 128 x spacing for latitudes).
  int firstColumn = 0, firstRow = 0;
  double spacingLongitude = 1.0 / 1200, spacingLatitude = 1.0 / 1200;
  int columns = 1, rows = 1;
  uint16_t multiplier = 1;
  std::vector<FileTile> tiles;  // row by row, southern row first
  // Header overrides (the derived values when unset).
  std::optional<uint16_t> tileWidth, tileHeight, indexOffset;
  std::optional<uint32_t> largestStream;
  std::optional<int16_t> lowest, highest;
  std::optional<double> originLongitude, originLatitude;
};

// "topo3d.ini" of one elevation file: levels 1..9 from the file, contours
// every 10 m at levels 1..5, 20 m at 6..7 and 50 m at 8..9, a label every
// sixth segment.
IniWriter ContourSettings(const std::string& tileFile);

// The origin of a global tile column or row.
double TileOriginLongitude(int column, double spacing);
double TileOriginLatitude(int row, double spacing);

struct ElevationFile {
  std::string bytes;
  // Per tile: the file offset of its stored data, the length of its symbol
  // stream and of its stored data (0 without data).
  struct Placed {
    uint32_t offset = 0;
    uint16_t symbolLength = 0, storedLength = 0;
  };
  std::vector<Placed> tiles;
  static constexpr size_t kIndexOffset = 102;
};
// The file that `spec` describes (its overrides make damaged headers);
// refuses (throws mapwrite::WriteRefusal) a tile whose symbol stream or
// stored data passes its 16-bit length and a correction past -128..127 or
// that no byte codes with its base.
ElevationFile WriteElevationFile(const ElevationFileSpec& spec);
// WriteElevationFile() when the file keeps the format's limits: version 4
// or later; 1 to 65535 tile columns and rows whose global tile numbers
// stay within 0..65535 and which the reader derives from the origin and
// spacing written; no header override; a tile per column and row, each of
// 128 x 128 samples with its corrections at ascending positions within
// it; lengths of 16 bits and offsets of 32. Else why not.
mapwrite::Checked<ElevationFile> WriteCheckedElevationFile(const ElevationFileSpec& spec);

// Tiles for tests: every sample the same; a smooth surface (a sum of waves
// around base); uniform random values in [lo, hi].
ElevationTile FlatTile(int16_t value);
ElevationTile SmoothTile(int base, int amplitude, int seed);
ElevationTile RandomTile(int lo, int hi, uint32_t seed);

}  // namespace ostrel::mapwrite
