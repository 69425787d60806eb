// The elevation tile writer's limits: a file at the edge of the tile grid
// is written and the program's reader places it on the tiles written and
// decodes its tile; one past (or against a rule of the format), the checked
// form refuses and says which limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/mapwrite/elevation_tile_writer.h"
#include "mapview/topo/elevation_tile_decoder.h"

namespace ostrel::elevation_limits_test {
namespace {

using mapwrite::ElevationFileSpec;
using mapwrite::FileTile;

// Spacings small enough for the last global tile numbers to lie on the
// globe (65536 x 128 samples within 360 and 180 degrees).
constexpr double kFineLongitude = 1.0 / 24000, kFineLatitude = 1.0 / 48000;

// The spacing arguments matter more than the tile: 65536 columns of 128 samples at 1/24000 degree
// span about 349.5 degrees, and as many rows at 1/48000 about 174.8. A refusal near number 65535
// therefore comes from the numbering and not from running off the globe.
ElevationFileSpec OneTile(int column, int row) {
  ElevationFileSpec spec;
  spec.firstColumn = column;
  spec.firstRow = row;
  spec.spacingLongitude = kFineLongitude;
  spec.spacingLatitude = kFineLatitude;
  spec.tiles = {FileTile{mapwrite::SmoothTile(300, 40, 3), {}}};
  return spec;
}

// Two tiles along a column or a row, the second without data.
ElevationFileSpec TwoTiles(int column, int row, bool along) {
  // One of the two dimensions stays 1, so two entries in the tile list match columns times rows
  // whichever way the file grows.
  ElevationFileSpec spec = OneTile(column, row);
  (along ? spec.columns : spec.rows) = 2;
  spec.tiles.push_back(FileTile{});
  return spec;
}

// One file to write and the outcome expected of it. The limit only labels the failure trace; the
// refusal is a piece of the error text, so a case can leave out the parts that don't matter to it.
struct Edge {
  const char* limit;
  ElevationFileSpec spec;
  const char* refusal;  // null: written and read back
};

TEST(ElevationWriterLimits, FilesAtTheGridsEdgeAreReadBackAndOnePastRefused) {
  ElevationFileSpec wide = OneTile(0, 0);
  wide.columns = 0xFFFF;
  // Resizing keeps the tile list as long as the column count, so that the count itself is all that
  // is tested. Only the first tile has samples; the added ones are empty.
  wide.tiles.resize(size_t(wide.columns));
  ElevationFileSpec tooWide = wide;
  tooWide.columns = 0x10000;
  tooWide.tiles.resize(size_t(tooWide.columns));
  ElevationFileSpec old = OneTile(5, 5);
  old.version = 3;
  ElevationFileSpec none = OneTile(5, 5);
  none.rows = 0;
  // Zero rows means zero tiles, so the list is emptied to keep the row count as the one rule
  // broken.
  none.tiles.clear();
  ElevationFileSpec coarse = OneTile(4000, 5);
  // 4000 tiles of 128 samples at 1/1200 degree are about 427 degrees, more than the whole globe.
  coarse.spacingLongitude = 1.0 / 1200;  // tile 4000 starts past 180 degrees
  ElevationFileSpec unordered = OneTile(5, 5);
  unordered.tiles[0].coding.corrections = {{41, 3}, {40, 1}};
  ElevationFileSpec outside = OneTile(5, 5);
  // 128 x 128 is 16384, one past the last sample position, 16383.
  outside.tiles[0].coding.corrections = {{mapwrite::kTileSide * mapwrite::kTileSide, 1}};
  ElevationFileSpec overridden = OneTile(5, 5);
  overridden.tileWidth = 64;
  ElevationFileSpec extremes = OneTile(5, 5);
  extremes.tiles[0].coding.base = -64;  // codes every delta of a byte
  // The values reach both ends of a signed byte and the positions both ends of the tile. Position
  // 700 comes twice and is accepted, so ascending allows equal neighbours.
  extremes.tiles[0].coding.corrections = {{0, -128}, {700, 127}, {700, -1}, {16383, 127}};
  ElevationFileSpec uncodable = OneTile(5, 5);
  uncodable.tiles[0].coding.corrections = {{7, 200}};
  // Column 65535 is accepted as the last of two (65534 + 2 - 1) but refused as the first, where
  // the placement check fails instead of the number range.
  const Edge edges[] = {
      {"last column", TwoTiles(0xFFFE, 3, true), nullptr},
      {"last column", TwoTiles(0xFFFF, 3, true),
       "the tile columns 65535 to 65536 pass the 16-bit tile numbers (0 to 65535)"},
      {"last row", TwoTiles(3, 0xFFFE, false), nullptr},
      {"last row", TwoTiles(3, 0xFFFF, false), "the tile rows 65535 to 65536 pass the 16-bit tile numbers"},
      {"first column", OneTile(0xFFFF, 3), "do not place the first tile at column 65535, row 3"},
      {"first column", OneTile(-1, 3), "the tile columns -1 to -1 pass the 16-bit tile numbers"},
      {"columns", wide, nullptr},
      {"columns", tooWide, "a file has 1 to 65535 tile columns, not 65536"},
      {"rows", none, "a file has 1 to 65535 tile rows, not 0"},
      {"version", old, "version 3 files are not read (from 4 on)"},
      {"origin", coarse, "do not place the first tile at column 4000, row 5"},
      {"corrections", unordered, "tile 0's corrections are not at ascending positions within the tile"},
      {"corrections", outside, "not at ascending positions within the tile"},
      {"header", overridden, "a header override makes the header disagree with the tiles"},
      {"correction", extremes, nullptr},
      {"correction", uncodable, "a correction of 200 is past a byte's -128 to 127"},
  };
  // DecodeTile below is given no tile size, so the bands are set up for 128 x 128 before the loop.
  ASSERT_TRUE(SetupTileBands(mapwrite::kTileSide, mapwrite::kTileSide));
  for (const Edge& e : edges) {
    SCOPED_TRACE(std::string(e.limit) + (e.refusal ? " one past" : " at the edge"));
    const mapwrite::Checked<mapwrite::ElevationFile> written = mapwrite::WriteCheckedElevationFile(e.spec);
    // A wrong outcome ends the whole test here, before Value() is asked of a refused file.
    ASSERT_EQ(written.Ok(), e.refusal == nullptr) << written.Error();
    if (e.refusal) {
      EXPECT_EQ(written.Error().find("ElevationTileWriter: "), 0u) << written.Error();
      EXPECT_NE(written.Error().find(e.refusal), std::string::npos) << written.Error();
      continue;
    }
    const std::string& bytes = written.Value().bytes;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const ElevationTileHeader header = ParseElevationTileHeader(data);
    TileRange range;
    ASSERT_TRUE(ComputeTileRange(header, range));
    EXPECT_EQ(range.FirstColumn, e.spec.firstColumn);
    EXPECT_EQ(range.FirstRow, e.spec.firstRow);
    EXPECT_EQ(range.LastColumn, e.spec.firstColumn + e.spec.columns - 1);
    EXPECT_EQ(range.LastRow, e.spec.firstRow + e.spec.rows - 1);
    const TileIndexEntry entry = ParseTileIndexEntry(data + header.IndexOffset);
    if (!e.spec.tiles[0].samples) continue;
    // The buffer is 16 bytes larger than the expected count, so the equality below is not just the
    // result of a full buffer.
    std::vector<uint8_t> symbols(entry.SymbolLength + 16u);
    ASSERT_EQ(DecodeTileSymbols(data + entry.Offset, entry.StoredLength, symbols.data(), symbols.size()),
              entry.SymbolLength);
    std::vector<int16_t> tile(size_t(mapwrite::kTileSide) * mapwrite::kTileSide), work(kTileWorkSamples);
    ASSERT_EQ(DecodeTile(symbols.data(), entry.SymbolLength, tile.data(), work.data()), 1);
    // The comparison is exact for the file with extreme corrections too: they change how a tile is
    // coded, not the heights that come out.
    EXPECT_EQ(tile, *e.spec.tiles[0].samples);
  }
}

}  // namespace
}  // namespace ostrel::elevation_limits_test
