// One elevation tile as the tile cache decodes it: the first byte picks the
// path (even: the bytes are the tile's stored data, turned into symbols and
// then decoded; odd: the bytes are a symbol stream), the rest is the input.
// Buffers are exactly as long as their contents, so that any read past them
// is caught.
#include <cstdint>
#include <vector>

#include "mapview/topo/elevation_tile_decoder.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  static const bool ready = SetupTileBands(kElevationTileSide, kElevationTileSide);
  fuzz::Check(ready, "the band layout of 128 x 128 tiles");
  fuzz::InputCursor input(data, size);
  const uint8_t path = input.Byte();
  const std::string_view rest = input.Rest();
  std::vector<uint8_t> bytes(rest.begin(), rest.end());
  std::vector<int16_t> work(kTileWorkSamples), tile(kElevationTileSamples);
  if (path % 2 == 0) {
    // A symbol slot of the size the header promises (here at most the
    // stream limit), filled no further than that.
    std::vector<uint8_t> symbols(kTileStreamLimit + 1);
    const size_t n = DecodeTileSymbols(bytes.data(), bytes.size(), symbols.data(), symbols.size());
    fuzz::Check(n <= symbols.size(), "no more symbols than the slot holds");
    if (n == 0) return 0;
    symbols.resize(n);
    const int result = DecodeTile(symbols.data(), symbols.size(), tile.data(), work.data());
    fuzz::Check(result == 0 || result == 1, "decoded or rejected");
    return 0;
  }
  const int result = DecodeTile(bytes.data(), bytes.size(), tile.data(), work.data());
  fuzz::Check(result == 0 || result == 1, "decoded or rejected");
  return 0;
}
