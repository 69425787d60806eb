// The elevation tile cache and the height grid: what the caches read and
// decode, pinning, damaged files, the grid's set-up, scrolling and sampling
// (against a NumPy reference).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frame/base/byte_order.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapview/topo/height_grid.h"
#include "tests/build_paths.h"
#include "tests/mapview/topo_fixture.h"

namespace ostrel {
namespace {

using mapwrite::ElevationTile;
using mapwrite::FlatTile;
using mapwrite::IniWriter;
using testing::OneScaleIni;
using mapwrite::RandomTile;
using mapwrite::SmoothTile;
using testing::TileFile;

// Mounts a configuration and one tile file, and keeps the loaded scale set that the caches and the
// grid are initialised from. A test that opens several files in turn closes the set between them.
class TopoCacheTest : public testing::TopoTest {
 protected:
  // Loads the scale set and selects scale 0.
  bool Open(const std::string& ini, const std::string& file) {
    // The file is mounted as "t.blx", so the configuration passed in has to name it that way.
    if (!Mount(ini, {{"t.blx", file}})) return false;
    ConfigReader topo;
    topo.Open("topo3d.ini");
    // The null stands for the map set's own configuration: these tests take their scales from
    // "topo3d.ini" alone.
    if (!set_.Load(&topo, nullptr)) return false;
    set_.Current = 0;
    return true;
  }
  // Caches keep looking at this set after Init: changing Current changes what the next LoadTile
  // answers.
  TopoScaleSet set_;
};

// Four distinct tiles in a 2 x 2 file; tile (1, 1) of the file has no data.
std::string FourTiles() {
  // File tile (c, r) becomes scale tile (c + 1, r + 1), since a scale starts one tile before its
  // lowest file. So LoadTile(1, 1) gives base height 100 with seed 0, (2, 1) gives 200 with seed
  // 1, and (1, 2) gives 300 with seed 3.
  return TileFile(2, 2, [](int c, int r) -> std::optional<ElevationTile> {
    if (c == 1 && r == 1) return std::nullopt;
    return SmoothTile(100 * (1 + c + 2 * r), 50, c + 3 * r);
  });
}

// Goes through the three answers of LoadTile: loaded, without data and no scale. The last two also
// have to clear the caller's pointer, which still holds the previous tile when the call is made.
TEST_F(TopoCacheTest, LoadTileResults) {
  ASSERT_TRUE(Open(OneScaleIni().Text(), FourTiles()));
  ElevationTileCache cache;
  ASSERT_TRUE(cache.Init(set_));
  const int16_t* tile = nullptr;
  EXPECT_EQ(cache.LoadTile(1, 1, &tile), kTileLoaded);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(ElevationTile(tile, tile + kElevationTileSamples), SmoothTile(100, 50, 0));
  EXPECT_EQ(cache.LoadTile(2, 1, &tile), kTileLoaded);
  EXPECT_EQ(ElevationTile(tile, tile + kElevationTileSamples), SmoothTile(200, 50, 1));
  EXPECT_EQ(cache.LoadTile(2, 2, &tile), kTileWithoutData) << "stored length 0";
  EXPECT_EQ(cache.LoadTile(3, 1, &tile), kTileWithoutData) << "outside every file";
  EXPECT_EQ(tile, nullptr);
  EXPECT_EQ(cache.LoadTile(-1, 1, &tile), kTileWithoutData);
  // Tile (0, 0) lies in the empty margin west of the file and before its first row, so a
  // valid-looking number is still without data.
  EXPECT_EQ(cache.LoadTile(0, 0, &tile), kTileWithoutData);
  // Tile (1, 1) was loaded above, yet without a selected scale the cache must not hand it out.
  set_.Current = -1;
  EXPECT_EQ(cache.LoadTile(1, 1, &tile), kTileNoScale);
  EXPECT_EQ(tile, nullptr);
}

TEST_F(TopoCacheTest, StoredTilesLongerThanATilePlaneDecode) {
  // Raw bands of rough data: about 32,800 symbols in about 49,000 stored
  // bytes, more than the 32,768 bytes of one decoded tile.
  const ElevationTile rough = RandomTile(-32768, 32767, 99);
  // The spec is filled in by hand because the coding has to be forced: raw bands keep the stored
  // data long.
  mapwrite::ElevationFileSpec spec;
  spec.firstColumn = testing::kColumn;
  spec.firstRow = testing::kRow;
  spec.spacingLongitude = spec.spacingLatitude = testing::kSpacing;
  spec.tiles.resize(1);
  spec.tiles[0].samples = rough;
  spec.tiles[0].coding = mapwrite::TileCoding::All(mapwrite::BandCoding::kRaw);
  const mapwrite::ElevationFile file = mapwrite::WriteElevationFile(spec);
  // Checks the premise of the test: if the writer stored this tile in fewer bytes than a decoded
  // tile takes, the load below would prove nothing about long stored data.
  ASSERT_GT(file.tiles[0].storedLength, 45000);
  ASSERT_TRUE(Open(OneScaleIni().Text(), file.bytes));
  ElevationTileCache cache;
  ASSERT_TRUE(cache.Init(set_));
  const int16_t* tile;
  ASSERT_EQ(cache.LoadTile(1, 1, &tile), kTileLoaded);
  EXPECT_EQ(ElevationTile(tile, tile + kElevationTileSamples), rough);
}

// Alternates between two tiles and counts the work. One slot at each stage loses A whenever B
// arrives, so all four loads read the file. With "1 2 4 32" the symbols of both tiles stay, so
// there are two reads, but the single tile slot still forces four tile decodes.
TEST_F(TopoCacheTest, OneSlotPerCacheRereadsEveryChange) {
  struct Case {
    const char* memory;
    uint32_t reads;  // stored-data reads for the sequence A B A B
  } cases[] = {{"1 1 1 32", 4}, {"2 2 4 32", 2}, {"1 2 4 32", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    ASSERT_TRUE(Open(OneScaleIni("t.blx", "20 50 3", c.memory).Text(), FourTiles()));
    ElevationTileCache cache;
    ASSERT_TRUE(cache.Init(set_));
    const int16_t* tile;
    // k % 2 picks column 1, 2, 1, 2, which is the sequence A B A B.
    for (int k = 0; k < 4; ++k) ASSERT_EQ(cache.LoadTile(1 + k % 2, 1, &tile), kTileLoaded);
    EXPECT_EQ(cache.Stats.DataReads, c.reads);
    EXPECT_EQ(cache.Stats.SymbolDecodes, c.reads);
    // Decoded tiles are cached only with two tile slots.
    EXPECT_EQ(cache.Stats.TileDecodes, std::string(c.memory)[0] == '2' ? 2u : 4u);
    // The set is shared by all cases, so it is closed before the next Open loads into it.
    set_.Close();
  }
}

// While the cache is pinned, a miss may only replace the tile in slot 0. The test fills both
// slots, loads a third tile pinned, and then finds out by decode counts which of the first two
// survived.
TEST_F(TopoCacheTest, PinnedMissesTakeSlotZero) {
  ASSERT_TRUE(Open(OneScaleIni("t.blx", "20 50 3", "2 2 4 32").Text(), FourTiles()));
  ElevationTileCache cache;
  ASSERT_TRUE(cache.Init(set_));
  const int16_t* a;
  const int16_t* b;
  const int16_t* c;
  ASSERT_EQ(cache.LoadTile(1, 1, &a), kTileLoaded);
  ASSERT_EQ(cache.LoadTile(2, 1, &b), kTileLoaded);
  // Pinning is a free function that takes no cache, so it is not tied to this one and is switched
  // off again right after the load.
  SetTileCachePinned(true);
  ASSERT_EQ(cache.LoadTile(1, 2, &c), kTileLoaded);
  SetTileCachePinned(false);
  // Slot 0 is the one with the lower address; its tile was pushed out, the
  // other stays cached.
  const bool aInSlotZero = a < b;
  EXPECT_EQ(c, aInSlotZero ? a : b) << "slot 0 reused";
  const uint32_t decodes = cache.Stats.TileDecodes;
  const int16_t* again;
  // Tile (1, 1) is behind pointer a and tile (2, 1) behind b. If a is slot 0, column 2 is the one
  // kept and column 1 has to be decoded again.
  const int32_t kept = aInSlotZero ? 2 : 1, lost = aInSlotZero ? 1 : 2;
  ASSERT_EQ(cache.LoadTile(kept, 1, &again), kTileLoaded);
  EXPECT_EQ(cache.Stats.TileDecodes, decodes) << "the view's other tile stayed cached";
  ASSERT_EQ(cache.LoadTile(lost, 1, &again), kTileLoaded);
  EXPECT_EQ(cache.Stats.TileDecodes, decodes + 1);
  uint32_t keys[8];
  const size_t n = cache.ListCachedTiles(keys, 8);
  // The pinned load's tile (1, 2) is the one that made room: the kept tile had just been used
  // again, so both first tiles are back in the two slots.
  EXPECT_NE(std::find(keys, keys + n, TileKey(kept, 1)), keys + n);
  EXPECT_NE(std::find(keys, keys + n, TileKey(lost, 1)), keys + n);
}

// Damaged index entries and stored data: the tile counts as having no data,
// and no slot is left holding a half-read item.
TEST_F(TopoCacheTest, DamagedTilesCountAsNoData) {
  const std::string good = FourTiles();
  // The bytes are taken by value, so each case damages its own copy and the good file stays whole
  // for the next.
  auto poke16 = [](std::string bytes, size_t at, uint16_t v) {
    StoreU16Le(reinterpret_cast<uint8_t*>(bytes.data()) + at, v);
    return bytes;
  };
  auto poke32 = [](std::string bytes, size_t at, uint32_t v) {
    StoreU32Le(reinterpret_cast<uint8_t*>(bytes.data()) + at, v);
    return bytes;
  };
  // The index entry holds the data offset in its first four bytes, the symbol length at + 4 and
  // the stored length at + 6, all little-endian; the cases below poke these places.
  const size_t entry = 102;  // tile (1, 1)
  const uint32_t offset = LoadU32Le(reinterpret_cast<const uint8_t*>(good.data()) + entry);
  std::string flipped = good;
  flipped[offset + 40] ^= 0x5A;
  std::string cut = good;
  cut[offset + 3] ^= char(0xFF);
  // Each case breaks one thing. The offset 0xFFFFFF00 is 256 below 2^32, so adding a stored length
  // of 256 or more in 32 bits would wrap to a small number and slip past a simple end-of-file
  // comparison.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"symbol length above the header's largest", poke16(good, entry + 4, 65000)},
      {"symbol length 0", poke16(good, entry + 4, 0)},
      {"data past the file's end", poke32(good, entry, uint32_t(good.size()) - 10)},
      {"offset far past the end", poke32(good, entry, 0xFFFFFF00u)},
      {"stored length longer than the data", poke16(good, entry + 6, 65535)},
      {"symbol length longer than its stream", poke16(good, entry + 4, uint16_t(LoadU16Le(
                                                           reinterpret_cast<const uint8_t*>(good.data()) + entry + 4) + 1))},
      {"flipped bits in the stored data", flipped},
      {"flipped bits at its start", cut},
      {"header's largest stream huge", poke32(good, 58, 0xFFFFFFFFu)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening has to succeed even with the damage: it shows up only when the tile is asked for.
    ASSERT_TRUE(Open(OneScaleIni().Text(), c.bytes));
    ElevationTileCache cache;
    ASSERT_TRUE(cache.Init(set_));
    const int16_t* tile;
    const int result = cache.LoadTile(1, 1, &tile);
    // Only the flipped bits and the header's largest length may still give a tile. For the other
    // cases a loaded tile is an error.
    if (result == kTileLoaded) {
      // A flip the decoder cannot see gives other heights, never a crash.
      EXPECT_TRUE(std::string(c.name).find("flipped") == 0 || std::string(c.name).find("header") == 0);
    }
    // A second request would expose a slot that was marked as filled before the first load failed.
    EXPECT_EQ(cache.LoadTile(1, 1, &tile), result) << "the same answer from the cache";
    EXPECT_EQ(cache.LoadTile(2, 1, &tile), kTileLoaded) << "the next tile still loads";
    EXPECT_EQ(ElevationTile(tile, tile + kElevationTileSamples), SmoothTile(200, 50, 1));
    set_.Close();
  }
}

// ---- The height grid ----

class HeightGridTest : public TopoCacheTest {
 protected:
  // The scale: a 2 x 2 file at scale tiles (1, 1) .. (2, 2) whose tile
  // (2, 2) has no data and whose tile (1, 1) has a no-data patch.
  bool OpenGrid(const std::string& memory) {
    // The fixture's copy of the tiles is what the expected heights are taken from. It is cleared
    // because a test may open several grids, and filled row by row so that tile (c, r) is at index
    // c + 2 * r.
    tiles_.clear();
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) {
        std::optional<ElevationTile> t;
        if (!(c == 1 && r == 1)) t = RandomTile(-300, 3000, uint32_t(7 + c + 2 * r));
        if (c == 0 && r == 0) {
          // With the file starting at sample 128, this patch covers scale samples 218 to 227
          // across and 188 to 197 down.
          for (int y = 60; y < 70; ++y) {
            for (int x = 90; x < 100; ++x) (*t)[size_t(y) * 128 + x] = kNoElevation;
          }
        }
        tiles_.push_back(t);
      }
    }
    const std::string file = TileFile(2, 2, [&](int c, int r) { return tiles_[size_t(c + 2 * r)]; });
    return Open(OneScaleIni("t.blx", "20 50 3", memory).Text(), file) && grid_.Init(set_);
  }
  // The scale's samples, x and y from 0 to 383 (no data outside the file).
  int16_t Sample(int64_t x, int64_t y) const {
    // The bounds come first, so the divisions below see only offsets from 0 to 255. Sample (218,
    // 188) is in tile 0 at index 60 * 128 + 90, the patch's first sample.
    if (x < 128 || y < 128 || x >= 384 || y >= 384) return kNoElevation;
    const auto& t = tiles_[size_t((x - 128) / 128 + 2 * ((y - 128) / 128))];
    return t ? (*t)[size_t((y % 128) * 128 + x % 128)] : kNoElevation;
  }
  // Every cell against the scale's samples.
  void ExpectCellsMatchSamples() {
    for (int32_t r = 0; r < grid_.Rows; ++r) {
      for (int32_t c = 0; c < grid_.Columns; ++c) {
        // A coarse grid takes every Step-th sample unchanged, with no averaging, so equality holds
        // at each step size.
        ASSERT_EQ(grid_.Cell(c, r), Sample(grid_.X0 + int64_t(c) * grid_.Step, grid_.Y0 + int64_t(r) * grid_.Step))
            << c << " " << r;
      }
    }
  }
  // The NumPy reference's mesh values.
  std::vector<int32_t> Reference(const SampleParallelogram& a, int32_t columns, int32_t rows, bool centres) {
    // Hands the samples and the grid's current placement to a script and reads its answer back. It
    // uses the grid's origin, step and size, so it must be called while the grid is still set up.
    const std::filesystem::path in = root_.Path() / "grid_in.bin", out = root_.Path() / "grid_out.bin";
    std::ostringstream head;
    // The values are written without names, so their order is an agreement with the script: sample
    // plane, grid, parallelogram, mesh size, then the two flags.
    head << 384 << ' ' << 384 << ' ' << grid_.X0 << ' ' << grid_.Y0 << ' ' << grid_.Step << ' ' << grid_.Columns << ' '
         << grid_.Rows << ' ' << a.X << ' ' << a.Y << ' ' << a.AX << ' ' << a.AY << ' ' << a.BX << ' ' << a.BY << ' '
         << columns << ' ' << rows << ' ' << int(centres) << ' ' << int(grid_.NoDataCheck) << '\n';
    std::string bytes = head.str();
    for (int y = 0; y < 384; ++y) {
      for (int x = 0; x < 384; ++x) {
        // The unsigned cast makes negative heights split cleanly into a low and a high byte: -2
        // becomes 0xFFFE, written as FE FF.
        const uint16_t v = uint16_t(Sample(x, y));
        bytes.push_back(char(v & 0xFF));
        bytes.push_back(char(v >> 8));
      }
    }
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the script opens it.
    std::ofstream(in, std::ios::binary) << bytes;
    const std::string command = std::string(OSTREL_PYTHON3) + " " + OSTREL_SOURCE_DIR +
                                "/tests/mapview/height_grid_reference.py " + in.string() + " " + out.string();
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. After a
    // failed run the comparison in the caller fails as well.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream result(out, std::ios::binary);
    std::vector<int32_t> values;
    char four[4];
    while (result.read(four, 4)) values.push_back(LoadI32Le(reinterpret_cast<uint8_t*>(four)));
    return values;
  }

  std::vector<std::optional<ElevationTile>> tiles_;
  // Belongs to the derived class, so it is destroyed before the base's scale set that it was
  // initialised from.
  HeightGrid grid_;
};

// A corner and two edge vectors in samples with 12 fraction bits. An upright rectangle has its
// width only in the first vector and its height only in the second. The 32-bit fields hold
// positions below 524288 samples.
SampleParallelogram Rect(int64_t x0, int64_t y0, int64_t w, int64_t h) {
  return {int32_t(x0 * 4096), int32_t(y0 * 4096), int32_t(w * 4096), 0, 0, int32_t(h * 4096)};
}

// The last memory number decides how fine the grid can be: 64 leaves room for every sample of the
// view, 4 for every second and 1 for every fourth.
TEST_F(HeightGridTest, SetupCoversTheViewWithinItsMemory) {
  struct Case {
    const char* memory;
    int32_t step;
  } cases[] = {{"2 2 4 64", 1}, {"2 2 4 4", 2}, {"2 2 4 1", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    ASSERT_TRUE(OpenGrid(c.memory));
    const SampleParallelogram view = Rect(150, 170, 90, 70);
    ASSERT_TRUE(grid_.Setup(view));
    EXPECT_EQ(grid_.Step, c.step);
    // The step must be coarse enough for the cells to fit; the product is taken in 64 bits.
    EXPECT_LE(uint64_t(grid_.Columns) * grid_.Rows, grid_.CellsAvailable);
    EXPECT_LE(grid_.X0, 150);
    EXPECT_GE(grid_.X1, 240);
    EXPECT_LE(grid_.Y0, 170);
    EXPECT_GE(grid_.Y1, 240);
    ExpectCellsMatchSamples();
    // The grid is released before the set it was built on is closed, and both before the next case
    // opens them again.
    grid_.Free();
    set_.Close();
  }
  // Grid memory less the key list leaves fewer than 100 cells: no grid.
  ASSERT_TRUE(Open(OneScaleIni("t.blx", "20 50 3", "200 200 4 1").Text(), FourTiles()));
  // Opened with Open and not OpenGrid, which would run this Init itself and hide which of the two
  // steps failed.
  EXPECT_FALSE(grid_.Init(set_));
}

TEST_F(HeightGridTest, ScrollingOneStepFillsOneNewColumn) {
  ASSERT_TRUE(OpenGrid("2 2 4 64"));
  ASSERT_TRUE(grid_.Setup(Rect(200, 200, 60, 50)));
  // Marks in kept cells: a refill would overwrite them.
  const int32_t x = grid_.X0 + 10 * grid_.Step, y = grid_.Y0 + 7 * grid_.Step;
  // 4321 is above the highest random height, 3000, so a refilled cell cannot pass for the mark.
  grid_.SetCell(10, 7, 4321);
  const uint64_t before = grid_.CellsFilled;
  const int32_t x1 = grid_.X1;
  // The view's right edge reaches the grid's: one step.
  ASSERT_TRUE(grid_.Scroll(Rect(x1 - 60, 200, 60, 50)));
  EXPECT_EQ(grid_.CellsFilled - before, uint64_t(grid_.Rows));
  EXPECT_EQ(grid_.X1, x1 + grid_.Step);
  EXPECT_TRUE(grid_.Wrapped);
  // The kept cells stay where they are in memory; the offset says where the leftmost column now
  // begins.
  EXPECT_EQ(grid_.ColumnOffset, 1);
  // The grid moved by one step, so the sample marked at column 10 is now at column 9.
  EXPECT_EQ(grid_.Cell((x - grid_.X0) / grid_.Step, (y - grid_.Y0) / grid_.Step), 4321);
  // Puts the true height back, or the full comparison below would stop at the mark.
  grid_.SetCell((x - grid_.X0) / grid_.Step, (y - grid_.Y0) / grid_.Step, Sample(x, y));
  ExpectCellsMatchSamples();
  // One step down and to the left: a row and a column.
  const uint64_t before2 = grid_.CellsFilled;
  ASSERT_TRUE(grid_.Scroll(Rect(grid_.X0, grid_.Y0, 40, 40)));
  // The new column and the new row share their corner cell, which is filled once.
  EXPECT_EQ(grid_.CellsFilled - before2, uint64_t(grid_.Columns + grid_.Rows - 1));
  ExpectCellsMatchSamples();
  // Inside the grid already: nothing moves.
  const uint64_t before3 = grid_.CellsFilled;
  ASSERT_TRUE(grid_.Scroll(Rect(grid_.X0 + 5, grid_.Y0 + 5, 10, 10)));
  EXPECT_EQ(grid_.CellsFilled, before3);
}

TEST_F(HeightGridTest, AJumpRefillsEverything) {
  ASSERT_TRUE(OpenGrid("2 2 4 64"));
  ASSERT_TRUE(grid_.Setup(Rect(140, 140, 50, 50)));
  // One ordinary step first, so that the grid is wrapped and the jump has offsets to reset.
  ASSERT_TRUE(grid_.Scroll(Rect(grid_.X1 - 50, 140, 50, 50)));
  ASSERT_TRUE(grid_.Wrapped);
  const uint64_t before = grid_.CellsFilled;
  ASSERT_TRUE(grid_.Scroll(Rect(300, 290, 50, 50)));
  EXPECT_EQ(grid_.CellsFilled - before, uint64_t(grid_.Columns) * grid_.Rows);
  EXPECT_FALSE(grid_.Wrapped);
  EXPECT_EQ(grid_.ColumnOffset, 0);
  EXPECT_EQ(grid_.RowOffset, 0);
  ExpectCellsMatchSamples();
}

TEST_F(HeightGridTest, TilesOutsideTheFilesGiveNoDataCells) {
  ASSERT_TRUE(OpenGrid("2 2 4 64"));
  // Straddles tile column 0 (no file) and the file's tiles.
  ASSERT_TRUE(grid_.Setup(Rect(100, 200, 60, 40)));
  EXPECT_EQ(grid_.Cell(0, 0), kNoElevation);
  ExpectCellsMatchSamples();
}

TEST_F(HeightGridTest, InterpolationNextToNoDataAndOutsideTheGrid) {
  ASSERT_TRUE(OpenGrid("2 2 4 64"));
  // The grid must include the patch and the cells left of it; step 1 makes cell and sample
  // distances the same.
  ASSERT_TRUE(grid_.Setup(Rect(200, 180, 40, 40)));  // the patch of tile (1, 1) at 218..227, 188..197
  ASSERT_EQ(grid_.Step, 1);
  const int64_t cx = 216 - grid_.X0, cy = 190 - grid_.Y0;  // two cells left of the patch
  EXPECT_EQ(grid_.Interpolate(cx * 4096, cy * 4096), int32_t(Sample(216, 190)) * 4096);
  // Halfway between samples 216 and 217, both with data, so a height comes out.
  EXPECT_NE(grid_.Interpolate(cx * 4096 + 2048, cy * 4096), kNoHeight);
  // Exactly on sample 217 the right neighbour 218 would have no weight, but its missing height
  // still rules the point out.
  EXPECT_EQ(grid_.Interpolate((cx + 1) * 4096, cy * 4096), kNoHeight) << "the next cell is in the patch";
  grid_.NoDataCheck = false;
  EXPECT_NE(grid_.Interpolate((cx + 1) * 4096, cy * 4096), kNoHeight);
  grid_.NoDataCheck = true;
  // One 4096th of a cell before the first column is already outside; the next check is one whole
  // cell past the last column.
  EXPECT_EQ(grid_.Interpolate(-1, 0), kNoHeight);
  EXPECT_EQ(grid_.Interpolate(int64_t(grid_.Columns) * 4096, 0), kNoHeight);
  EXPECT_EQ(grid_.Interpolate(int64_t(grid_.Columns - 1) * 4096, int64_t(grid_.Rows - 1) * 4096),
            int32_t(grid_.Cell(grid_.Columns - 1, grid_.Rows - 1)) * 4096)
      << "the last cell itself";
}

// Compares whole meshes with an independent calculation, from upright and turned areas to a coarse
// grid, an area partly without data and a single point.
TEST_F(HeightGridTest, SampledMeshesMatchTheNumPyReference) {
  struct Case {
    const char* name;
    const char* memory;
    SampleParallelogram view;
    SampleParallelogram area;
    int32_t columns, rows;
    bool centres;
  } cases[] = {
      {"axis-aligned, step 1", "2 2 4 64", Rect(150, 150, 100, 80), Rect(160, 160, 80, 60), 9, 7, false},
      {"turned, with centres", "2 2 4 64", Rect(150, 150, 100, 100),
       {160 * 4096 + 777, 170 * 4096 + 123, 60 * 4096 + 999, 25 * 4096, -20 * 4096 - 5, 55 * 4096 + 3001}, 13, 11, true},
      {"coarse grid", "2 2 4 4", Rect(130, 130, 240, 240), Rect(135, 140, 200, 180), 21, 19, true},
      {"over the edge of the data", "2 2 4 64", Rect(60, 300, 150, 100), Rect(70, 310, 120, 80), 12, 8, false},
      {"one column and row", "2 2 4 64", Rect(150, 150, 40, 40), Rect(170, 165, 0, 0), 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenGrid(c.memory));
    ASSERT_TRUE(grid_.Setup(c.view));
    // Room for corners and centres: 13 x 11 corners and 12 x 10 centres are 263 values, below 2 x
    // 13 x 11 = 286. The vector is cut to the filled part afterwards.
    std::vector<int32_t> values(size_t(2 * c.columns * c.rows));
    grid_.SampleMesh(c.area, c.columns, c.rows, values.data(), c.centres);
    values.resize(size_t(c.columns * c.rows + (c.centres ? (c.columns - 1) * (c.rows - 1) : 0)));
    const std::vector<int32_t> reference = Reference(c.area, c.columns, c.rows, c.centres);
    // The heights are fixed-point integers, so the two must agree exactly, including where there
    // is no height.
    EXPECT_EQ(values, reference);
    int withData = 0;
    for (int32_t v : values) withData += v != kNoHeight;
    // Without this, two meshes made up only of missing heights would count as a match.
    EXPECT_GT(withData, 0);
    grid_.Free();
    set_.Close();
  }
}

}  // namespace
}  // namespace ostrel
