/*
 * Builds the set of elevation scales from configuration sections and converts between degrees,
 * samples and screen pixels. Load takes each section through ReadSection, which parses it, and
 * Open, which checks the files and places them on one shared tile lattice. One failing section
 * closes the whole set. Open also fills the spacings and origin that the geometry's conversions
 * need, while the screen matrix comes later from SetScreenAffine. Sample positions carry 12
 * fraction bits throughout.
 */
#include "mapview/topo/topo_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "frame/base/engine_alloc.h"
#include "frame/base/saturating_int.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/config/reader/config_source.h"
#include "mapdb/config/reader/config_tokenizer.h"
#include "platform/gdi/int128.h"

namespace ostrel {
namespace {

constexpr size_t kValueSize = 2000;

// A NaN passes through std::clamp unchanged and converting it to an integer is undefined, so it
// becomes 0 first. Clamping before the cast keeps huge values in range.
int32_t ClampSample(double v) {
  if (!(v == v)) return 0;
  return int32_t(std::clamp(v, -double(kSampleLimit), double(kSampleLimit)));
}

int16_t ClampInt16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// An empty array still asks for one byte, so a section with no parameter lines is not mistaken for
// a failed allocation.
template <typename T>
T* AllocArray(size_t n) {
  return static_cast<T*>(EngineAlloc(n == 0 ? 1 : n * sizeof(T), 1));
}

}  // namespace

// The edges may point in any direction, so all four corners are compared. The sums are made in 64
// bits because origin plus both edges can exceed 32.
SampleBox SampleParallelogram::Bounds() const {
  const int64_t xs[4] = {X, int64_t(X) + AX, int64_t(X) + BX, int64_t(X) + AX + BX};
  const int64_t ys[4] = {Y, int64_t(Y) + AY, int64_t(Y) + BY, int64_t(Y) + AY + BY};
  return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
          *std::max_element(ys, ys + 4)};
}

// The matrix holds pixels per sample with 10 fraction bits; b and d change sign because sample
// rows grow with latitude and map Y against it. ScreenOrigin is the sample position that
// SamplesToScreen maps to pixel (0, 0).
void TopoScaleGeometry::SetScreenAffine(double a, double b, double c, double d, double invE, double invF) {
  Matrix[0] = TruncToInt32(std::nearbyint(a * SpacingX1024));
  Matrix[1] = TruncToInt32(std::nearbyint(-b * SpacingY1024));
  Matrix[2] = TruncToInt32(std::nearbyint(c * SpacingX1024));
  Matrix[3] = TruncToInt32(std::nearbyint(-d * SpacingY1024));
  int32_t origin[2] = {};
  GeoToSamples(invE, -invF, origin);
  ScreenOrigin[0] = origin[0];
  ScreenOrigin[1] = origin[1];
}

bool TopoScaleGeometry::GeoToSamples(double longitude, double latitude, int32_t out[2]) const {
  const double x = (longitude - OriginLongitude) / SpacingX4096;
  const double y = (latitude - OriginLatitude) / SpacingY4096;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  out[0] = ClampSample(std::floor(x));
  out[1] = ClampSample(std::floor(y));
  return true;
}

// A difference is rounded to nearest, since rounding down would shorten or lengthen it depending
// on its sign.
void TopoScaleGeometry::MapVectorToSamples(double dx, double dy, int32_t out[2]) const {
  out[0] = ClampSample(std::nearbyint(dx / SpacingX4096));
  out[1] = ClampSample(std::nearbyint(-dy / SpacingY4096));
}

// The matrix's 10 fraction bits and the position's 12 make the shift of 22, with half added to
// round. At half a pixel per sample the matrix entry is 512, and 10 samples give 512 x 40960 >> 22
// = 5. The products are 128 bits wide so that large distances cannot overflow before the clamp.
MapImagePoint TopoScaleGeometry::SamplesToScreen(int64_t x, int64_t y) const {
  const int64_t dx = x - ScreenOrigin[0], dy = y - ScreenOrigin[1];
  constexpr int64_t kHalf = int64_t(1) << 21;
  const Int128 sx = (Int128(Matrix[0]) * dx + Int128(Matrix[1]) * dy + kHalf) >> 22;
  const Int128 sy = (Int128(Matrix[2]) * dx + Int128(Matrix[3]) * dy + kHalf) >> 22;
  auto clamp = [](Int128 v) { return int32_t(v < -kSampleLimit ? -kSampleLimit : (v > kSampleLimit ? kSampleLimit : v)); };
  return {clamp(sx), clamp(sy)};
}

// Parses one section into this scale. On false the arrays already allocated still belong to the
// scale and Close frees them.
bool TopoScale::ReadSection(ConfigSource& config, const char* section) {
  char value[kValueSize];
  config.GetString(section, "total_blx_scale", "0 0", value, sizeof value);
  ConfigTokenizer counts(value);
  const int32_t files = counts.NextInt(), lines = counts.NextInt();
  if (files < 1 || files > kMaxTopoFilesPerScale || lines < 0 || lines > kMaxTopoParamLines) return false;
  FileCount = uint16_t(files);
  ParamCount = uint16_t(lines);
  Files = AllocArray<TopoFile>(FileCount);
  Params = AllocArray<TopoParamLine>(ParamCount);
  if (Files == nullptr || Params == nullptr) return false;
  for (int i = 0; i < files; ++i) {
    // File entries have one-character keys counted up from '0'.
    const char key = char('0' + i);
    if (config.GetString(section, std::string_view(&key, 1), "", value, sizeof value) == 0) return false;
    ConfigTokenizer text(value);
    text.SkipBlanks();
    char name[kValueSize];
    size_t n = text.CopyUntil(name, sizeof name - 1, ',');
    while (n > 0 && IsConfigBlank(name[n - 1])) --n;
    // The length must stay below the field size: memcpy adds no terminator, so the byte after the
    // name has to be there and already zero.
    if (n == 0 || n >= sizeof Files[i].Name) return false;
    std::memcpy(Files[i].Name, name, n);
    text.SkipBlanks();
    CopyConfigText(text.Cursor(), Files[i].SecondName, sizeof Files[i].SecondName);
  }
  LowerZoom = config.GetInt(section, "lower_scale_index", 0);
  // The upper zoom is exclusive: a lower index of 5 with three lines serves zooms 5, 6 and 7. With
  // no lines the range is empty, and the scale can be reached by index but not by zoom.
  UpperZoom = int32_t(std::clamp<int64_t>(int64_t(LowerZoom) + ParamCount, INT32_MIN, INT32_MAX));
  config.GetString(section, "params", "", value, sizeof value);
  ConfigTokenizer params(value);
  for (int i = 0; i < ParamCount; ++i) {
    Params[i].Metres = ClampInt16(params.NextInt());
    Params[i].Feet = ClampInt16(params.NextInt());
    Params[i].LabelSpacing = ClampInt16(params.NextInt());
  }
  config.GetString(section, "memory", "", value, sizeof value);
  ConfigTokenizer memory(value);
  for (int i = 0; i < 3; ++i) {
    const int32_t v = memory.NextInt();
    Memory[i] = uint16_t(v >= 1 && v <= 252 ? v : 1);
  }
  const int32_t gridKb = memory.NextInt();
  Memory[kMemoryGridKb] = uint16_t(gridKb < 1 ? 32 : std::min(gridKb, kMaxGridMemoryKb));
  const int32_t mesh = config.GetInt(section, "screen_mesh", 10);
  // A missing entry gives 10 and one below 1 gives 8. The result must not be 0, as TopoLayer
  // divides by the finest mesh.
  ScreenMesh = int16_t(mesh < 1 ? 8 : std::min(mesh, kMaxScreenMesh));
  const int32_t labels = config.GetInt(section, "label_mode", 2);
  LabelMode = int16_t(labels >= 1 && labels <= 3 ? labels : 1);
  RealCenter = int16_t(config.GetInt(section, "real_center", 0) != 0);
  ShowNodes = int16_t(config.GetInt(section, "show_nodes", 0) != 0);
  AutoStep = int16_t(config.GetInt(section, "auto_step", 1) != 0);
  ContourStep = kDefaultContourStep;
  return true;
}

// The first loop checks the files and gathers their common tile range and lowest origin; the
// second needs those totals to renumber each file. ReadSection must have succeeded, so there is at
// least one file. A failure leaves streams open for Close.
bool TopoScale::Open() {
  uint8_t header[kElevationHeaderSize];
  TileRange all;
  for (uint16_t i = 0; i < FileCount; ++i) {
    TopoFile& f = Files[i];
    f.Stream = SubfileStream::Create(f.Name);
    if (f.Stream == nullptr || SubfileStream::Open(f.Stream) == 0) return false;
    if (SubfileStream::Read(f.Stream, SEEK_SET, 0, sizeof header, header) != int64_t(sizeof header)) return false;
    f.Size = SubfileStream::Seek(f.Stream, SEEK_END, 0);
    if (f.Size <= 0 || f.Size >= kSubfileStreamUnusable) return false;
    const ElevationTileHeader& h = f.Header = ParseElevationTileHeader(header);
    if (h.Version < kElevationFileMinVersion) return false;
    if (h.TileWidth != kElevationTileSide || h.TileHeight != h.TileWidth) return false;
    if (h.Multiplier == 0 || !ComputeTileRange(h, f.Tiles)) return false;
    // The whole tile index has to lie inside the file. The sum is made in 64 bits so that large
    // header values cannot wrap and pass the test.
    if (int64_t(h.IndexOffset) + int64_t(h.Columns) * h.Rows * int64_t(kTileIndexEntrySize) > f.Size) return false;
    if (i == 0) {
      all = f.Tiles;
      LowestLongitude = h.OriginLongitude;
      LowestLatitude = h.OriginLatitude;
      Lowest = h.LowestSample;
      Highest = h.HighestSample;
      Multiplier = h.Multiplier;
      Geometry.SpacingX1024 = h.SpacingLongitude * 1024;
      Geometry.SpacingY1024 = h.SpacingLatitude * 1024;
      Geometry.SpacingX4096 = h.SpacingLongitude / 4096;
      Geometry.SpacingY4096 = h.SpacingLatitude / 4096;
    } else {
      all.FirstColumn = std::min(all.FirstColumn, f.Tiles.FirstColumn);
      all.FirstRow = std::min(all.FirstRow, f.Tiles.FirstRow);
      all.LastColumn = std::max(all.LastColumn, f.Tiles.LastColumn);
      all.LastRow = std::max(all.LastRow, f.Tiles.LastRow);
      LowestLongitude = std::min(LowestLongitude, h.OriginLongitude);
      LowestLatitude = std::min(LowestLatitude, h.OriginLatitude);
      Lowest = std::min<int32_t>(Lowest, h.LowestSample);
      Highest = std::max<int32_t>(Highest, h.HighestSample);
    }
  }
  if (all.LastColumn - all.FirstColumn >= kMaxScaleSpanTiles || all.LastRow - all.FirstRow >= kMaxScaleSpanTiles)
    return false;
  const uint16_t lastMultiplier = Files[FileCount - 1].Header.Multiplier;
  // Samples become metres here: a lowest sample of 50 with a multiplier of 2 is stored as 100.
  Lowest *= lastMultiplier;
  Highest *= lastMultiplier;
  TileWidth = kElevationTileSide;
  DecodedTileSize = 2u * TileWidth * TileWidth;
  // Renumber so that the scale's first column and row are 1.
  const int32_t dc = all.FirstColumn - 1, dr = all.FirstRow - 1;
  Tiles = {1, 1, all.LastColumn - dc, all.LastRow - dr};
  SizeX = int64_t(Tiles.LastColumn) * TileWidth;
  SizeY = int64_t(Tiles.LastRow) * TileWidth;
  const double spacingX = Files[0].Header.SpacingLongitude, spacingY = Files[0].Header.SpacingLatitude;
  // The origin lies one tile before the lowest file origin, so that origin falls on sample
  // TileWidth, the start of column 1, and a sample divided by the tile side gives its renumbered
  // tile.
  Geometry.OriginLongitude = LowestLongitude - TileWidth * spacingX;
  Geometry.OriginLatitude = LowestLatitude - TileWidth * spacingY;
  for (uint16_t i = 0; i < FileCount; ++i) {
    TopoFile& f = Files[i];
    f.Tiles = {f.Tiles.FirstColumn - dc, f.Tiles.FirstRow - dr, f.Tiles.LastColumn - dc, f.Tiles.LastRow - dr};
    int32_t origin[2] = {};
    Geometry.GeoToSamples(f.Header.OriginLongitude, f.Header.OriginLatitude, origin);
    f.Box = {origin[0], origin[1], origin[0] + int64_t(f.Header.WidthSamples) * kSampleOne,
             origin[1] + int64_t(f.Header.HeightSamples) * kSampleOne};
    if (i == 0) {
      Box = f.Box;
    } else {
      Box = {std::min(Box.X0, f.Box.X0), std::min(Box.Y0, f.Box.Y0), std::max(Box.X1, f.Box.X1),
             std::max(Box.Y1, f.Box.Y1)};
    }
  }
  LastFile = 0;
  return true;
}

void TopoScale::Close() {
  // FileCount is set before Files is allocated, so after a failed allocation the count is positive
  // while the array is null.
  for (uint16_t i = 0; Files != nullptr && i < FileCount; ++i) SubfileStream::Destroy(Files[i].Stream);
  EngineFree(Files);
  EngineFree(Params);
  *this = TopoScale{};
}

// The file that answered last is tried first, as long as it holds the tile. Where tile ranges
// overlap it therefore wins over the list order.
const TopoFile* TopoScale::FindFile(int32_t column, int32_t row) {
  if (FileCount == 0) return nullptr;
  if (LastFile < FileCount && Files[LastFile].Tiles.Contains(column, row)) return &Files[LastFile];
  for (uint16_t i = 0; i < FileCount; ++i) {
    if (Files[i].Tiles.Contains(column, row)) {
      LastFile = i;
      return &Files[i];
    }
  }
  return nullptr;
}

// The common box is a quick rejection only; it can also cover gaps between files, so a hit is
// confirmed against the single boxes.
bool TopoScale::Overlaps(const SampleBox& box) const {
  if (!Box.Overlaps(box)) return false;
  for (uint16_t i = 0; i < FileCount; ++i) {
    if (Files[i].Box.Overlaps(box)) return true;
  }
  return false;
}

// Sections BLX0, BLX1 and so on are read from topo first, then from mapSet, with scale indices
// running on: two from the first source make the second's BLX0 scale 2. A source ends at its first
// section without files, and a null source is skipped.
bool TopoScaleSet::Load(ConfigSource* topo, ConfigSource* mapSet) {
  Close();
  bool usable = true;
  for (ConfigSource* source : {topo, mapSet}) {
    for (int i = 0; usable && source != nullptr && i < kTopoSectionsPerSource && Count < kMaxTopoScales; ++i) {
      char section[8];
      std::snprintf(section, sizeof section, "BLX%u", unsigned(i));
      char counts[kValueSize];
      source->GetString(section, "total_blx_scale", "0 0", counts, sizeof counts);
      if (ConfigTokenizer(counts).NextInt() < 1) break;
      TopoScale& scale = Scales[Count++];
      usable = scale.ReadSection(*source, section) && scale.Open();
    }
  }
  if (!usable || Count == 0) {
    Close();
    return false;
  }
  for (int i = 0; i < Count; ++i) {
    const TopoScale& s = Scales[i];
    // The caches are shared by all scales, so each memory figure is the largest that one of them
    // asks for.
    for (int m = 0; m < 4; ++m) Memory[m] = std::max(Memory[m], s.Memory[m]);
    LargestDecoded = std::max(LargestDecoded, s.DecodedTileSize);
    for (uint16_t f = 0; f < s.FileCount; ++f) {
      LargestStream = std::max<uint32_t>(LargestStream, std::min<uint32_t>(s.Files[f].Header.LargestStream, 65535));
    }
  }
  // Rounds up to an even size: 65535 becomes 65536, and 64 stays 64.
  LargestStream = (LargestStream + 1) & ~1u;
  if (LargestStream == 0) LargestStream = 2;
  return true;
}

void TopoScaleSet::Close() {
  for (int i = 0; i < kMaxTopoScales; ++i) Scales[i].Close();
  Count = 0;
  std::fill(Memory, Memory + 4, 0);
  LargestStream = LargestDecoded = 0;
  Current = -1;
  CurrentParam = 0;
}

// The first matching scale wins, so where zoom ranges overlap the scales of the first source come
// before those of the map set. -1 means that no scale serves the zoom.
int TopoScaleSet::ScaleForZoom(int32_t zoom) const {
  for (int i = 0; i < Count; ++i) {
    if (Scales[i].LowerZoom <= zoom && zoom < Scales[i].UpperZoom) return i;
  }
  return -1;
}

}  // namespace ostrel
