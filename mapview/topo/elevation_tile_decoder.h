// Elevation tile files and the decoding of one tile.
//
// A file holds a rectangular block of square tiles of 128 x 128 signed 16-bit
// samples (a sample times the file's multiplier is metres). It starts with a
// 102-byte little-endian header, has a tile index of 8-byte entries (offset of
// the stored data, length of the tile's symbol stream, length of the stored
// data; 0 = no data) and the stored tiles.
//
// Decoding a tile, bit for bit:
//  1. The stored data is a fixed canonical prefix code of 257 symbols (the
//     byte values and an end symbol), read from the most significant bit on;
//     DecodeTileSymbols turns it into the symbol stream.
//  2. The symbol stream holds a five-level reversible integer wavelet (the
//     S+P transform): per level three detail bands, coded with a value table
//     and zero runs or stored raw, then the level-5 low band and a list of
//     sparse corrections. DecodeTile rebuilds the samples.
// Every count, length and position read from a stream is checked: a stream
// that would make the decoder read or write outside its buffers is rejected
// (the tile then counts as having no data). Nothing is allocated per tile.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr int kElevationTileSide = 128;
inline constexpr int kElevationTileSamples = kElevationTileSide * kElevationTileSide;
inline constexpr size_t kElevationHeaderSize = 102;
inline constexpr size_t kTileIndexEntrySize = 8;
// The oldest file version that is used.
inline constexpr uint16_t kElevationFileMinVersion = 4;
// The height of a sample without data.
inline constexpr int16_t kNoElevation = -16192;
// The work plane DecodeTile needs: two planes of tile samples (the
// coefficients and the intermediate rows of one level).
inline constexpr size_t kTileWorkSamples = 2 * size_t(kElevationTileSamples);
// The symbol stream and the stored data of one tile are at most this long
// (their lengths are 16-bit fields).
inline constexpr size_t kTileStreamLimit = 65535;

struct ElevationTileHeader {
  uint16_t Version = 0;
  uint16_t IndexOffset = 0;
  uint32_t WidthSamples = 0, HeightSamples = 0;
  uint16_t TileWidth = 0, TileHeight = 0;
  uint16_t Columns = 0, Rows = 0;
  // The first sample (south-west corner) and the sample spacing, degrees.
  double OriginLongitude = 0, OriginLatitude = 0;
  double SpacingLongitude = 0, SpacingLatitude = 0;
  int16_t LowestSample = 0, HighestSample = 0;
  uint16_t Multiplier = 0;        // metres per sample unit
  uint32_t LargestStream = 0;     // bytes of the longest symbol stream
};

// The header's fields from its 102 bytes (no check).
ElevationTileHeader ParseElevationTileHeader(const uint8_t* bytes);

// A range of tiles in the global tile grid, whose column 0 starts at
// longitude -180 and row 0 at latitude -90 (inclusive bounds).
struct TileRange {
  int32_t FirstColumn = 0, FirstRow = 0, LastColumn = -1, LastRow = -1;
  bool Contains(int32_t column, int32_t row) const {
    return column >= FirstColumn && column <= LastColumn && row >= FirstRow && row <= LastRow;
  }
};

// The file's tile range: first column trunc((longitude + 180) / spacing +
// tile width / 2) / tile width, the same for rows, and the file's columns and
// rows from there. False when the header cannot be placed on the grid (a
// spacing that is not positive, an origin off the globe, no tiles, or a range
// beyond 16-bit tile numbers).
bool ComputeTileRange(const ElevationTileHeader& header, TileRange& range);

struct TileIndexEntry {
  uint32_t Offset = 0;
  uint16_t SymbolLength = 0;
  uint16_t StoredLength = 0;  // 0: the tile has no data
};
TileIndexEntry ParseTileIndexEntry(const uint8_t* bytes);

// The band layout of the coefficient plane for tiles of width x height
// samples; false (and no layout) unless both are equal, a multiple of 32 and
// at most 128.
bool SetupTileBands(int width, int height);

// Turns the prefix-coded stored data into symbols. Bytes past the stored
// length read as zero; the end symbol must lie within the stored length.
// The number of symbols written, or 0 when the end symbol is missing or the
// symbols would pass the capacity.
size_t DecodeTileSymbols(const uint8_t* stored, size_t storedLength, uint8_t* symbols, size_t capacity);

// Rebuilds one tile (row by row, the southern row first) from its symbol
// stream. work holds kTileWorkSamples samples. 1 when decoded; 0 when the
// stream is rejected or no band layout is set up.
int DecodeTile(const uint8_t* symbols, size_t length, int16_t* tile, int16_t* work);

// The steps of the inverse transform on lines of n low and n high values
// (n >= 2): the high values are corrected in place by the predictor, then
// each pair goes out as a at out[2i x outStride] and b at out[(2i + 1) x
// outStride].
void SynthesizeLine(const int16_t* low, int16_t* high, int n, ptrdiff_t stride, int16_t* out, ptrdiff_t outStride);
// Rows: low and high are w x h; out gets 2w x h.
void SynthesizeRows(const int16_t* low, int16_t* high, int w, int h, int16_t* out);
// Columns: low and high are w x h; out gets w x 2h.
void SynthesizeColumns(const int16_t* low, int16_t* high, int w, int h, int16_t* out);

}  // namespace ostrel
