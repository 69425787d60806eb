// The scales of the elevation layer: each scale is a set of elevation tile
// files of one resolution that serves a range of zoom levels, read from the
// sections "BLX0".."BLX9" of "topo3d.ini" and then of the map set's own
// configuration.
//
// Sample space. Every scale has its own integer sample space with 12
// fraction bits (one sample = 4096):
//   sample x = (longitude - origin longitude) / longitude spacing
//   sample y = (latitude - origin latitude) / latitude spacing
// with latitude = -map y, taken down to a whole 1/4096 of a sample. The
// scale's origin lies one tile west and south of the lowest origin of its
// files, so that tile column and row 1 start there; tile (c, r) covers the
// samples c x 128 .. c x 128 + 127 and r x 128 .. r x 128 + 127. Sample
// rows run northward.
//
// The screen affine composes this with the map transform: image pixels per
// sample as a 2 x 2 matrix with 10 fraction bits,
//   m = (a sx, -b sy; c sx, -d sy) x 1024
// (a, b, c, d of the map-to-image matrix, sx, sy the spacings), and the
// sample position of image point (0, 0), the map point (e', f') of the
// image-to-map matrix. An image point is m (s - s0) >> 22, rounded.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/topo/elevation_tile_decoder.h"

namespace ostrel {

class ConfigSource;
struct SubfileStream;

inline constexpr int kMaxTopoScales = 20;
inline constexpr int kTopoSectionsPerSource = 10;
// Bounds on what a section may ask for: files of one scale (their keys are
// the single characters "0", "1", ... from code 48 on), parameter lines, grid
// memory, and the span of one scale in tiles (so that sample positions with
// their fractions stay within 31 bits).
inline constexpr int kMaxTopoFilesPerScale = 64;
inline constexpr int kMaxTopoParamLines = 64;
inline constexpr int kMaxGridMemoryKb = 8192;
inline constexpr int kMaxScaleSpanTiles = 2047;
inline constexpr int kMaxScreenMesh = 383;
inline constexpr int32_t kDefaultContourStep = 100 * 4096;  // 100 m, 12 fraction bits
inline constexpr int32_t kSampleOne = 4096;
// Sample positions are kept within this magnitude.
inline constexpr int32_t kSampleLimit = 1 << 30;

// Integer division rounding down and up (the divisor not 0).
inline int64_t FloorDivide(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline int64_t CeilDivide(int64_t a, int64_t b) { return -FloorDivide(-a, b); }

// An axis-aligned box in sample space (12 fraction bits).
struct SampleBox {
  int64_t X0 = 0, Y0 = 0, X1 = -1, Y1 = -1;
  bool Overlaps(const SampleBox& o) const { return X0 <= o.X1 && o.X0 <= X1 && Y0 <= o.Y1 && o.Y0 <= Y1; }
};

// A parallelogram in sample space (12 fraction bits): origin and the edge
// vectors a and b.
struct SampleParallelogram {
  int32_t X = 0, Y = 0, AX = 0, AY = 0, BX = 0, BY = 0;
  SampleBox Bounds() const;
};

struct TopoScaleGeometry {
  double SpacingX1024 = 0, SpacingY1024 = 0;  // degrees per sample x 1024
  double SpacingX4096 = 0, SpacingY4096 = 0;  // degrees per sample / 4096
  double OriginLongitude = 0, OriginLatitude = 0;
  int32_t Matrix[4] = {};        // image pixels per sample, 10 fraction bits
  int32_t ScreenOrigin[2] = {};  // sample position of image point (0, 0)

  // From the map transform: the linear part of its map-to-image matrix and
  // the map point under image point (0, 0).
  void SetScreenAffine(double a, double b, double c, double d, double invE, double invF);
  // The sample position of a geographic position; false when it is not
  // finite. Positions are limited to +-kSampleLimit.
  bool GeoToSamples(double longitude, double latitude, int32_t out[2]) const;
  // A vector of map units (longitude, minus latitude) in sample units.
  void MapVectorToSamples(double dx, double dy, int32_t out[2]) const;
  MapImagePoint SamplesToScreen(int64_t x, int64_t y) const;
};

// One line of "params": the contour step in metres and in feet, and the
// segments of one contour between two labels (0: no labels).
struct TopoParamLine {
  int16_t Metres = 0, Feet = 0, LabelSpacing = 0;
};

struct TopoFile {
  ElevationTileHeader Header;
  char Name[14] = {};
  char SecondName[64] = {};  // the text after a comma: read and kept
  SubfileStream* Stream = nullptr;
  int64_t Size = 0;
  TileRange Tiles;  // renumbered with the scale's range
  SampleBox Box;    // in the scale's samples
};

// The "memory" values: decoded tiles, symbol streams and index entries to
// cache, and the height grid's memory in KB.
enum TopoMemory { kMemoryTiles = 0, kMemoryStreams = 1, kMemoryEntries = 2, kMemoryGridKb = 3 };

struct TopoScale {
  TopoScaleGeometry Geometry;
  uint16_t FileCount = 0, ParamCount = 0;
  TopoFile* Files = nullptr;          // FileCount
  TopoParamLine* Params = nullptr;    // ParamCount
  uint16_t LastFile = 0;
  int32_t LowerZoom = 0, UpperZoom = 0;  // upper exclusive
  TileRange Tiles;                    // first column and row 1
  int64_t SizeX = 0, SizeY = 0;       // samples
  double LowestLongitude = 0, LowestLatitude = 0;
  SampleBox Box;                      // union of the files' boxes
  uint32_t DecodedTileSize = 0;
  uint16_t TileWidth = 0;
  uint16_t Memory[4] = {};
  int32_t Lowest = 0, Highest = 0;    // metres
  uint16_t Multiplier = 1;            // of the first file
  int16_t LabelMode = 2, RealCenter = 0, ScreenMesh = 10, ShowNodes = 0, AutoStep = 1;
  int32_t ContourStep = kDefaultContourStep;

  // Reads one section; false when a file key is missing or a count is out
  // of bounds.
  bool ReadSection(ConfigSource& config, const char* section);
  // Opens the files and derives ranges, boxes and geometry; false when a
  // file does not open, is older than version 4, cannot be placed, has
  // tiles other than 128 x 128, a multiplier of 0, or an index outside it.
  bool Open();
  void Close();
  // The file that holds a tile (renumbered column and row), or null.
  const TopoFile* FindFile(int32_t column, int32_t row);
  // Whether a box overlaps the scale's box and the box of one of its files.
  bool Overlaps(const SampleBox& box) const;
};

struct TopoScaleSet {
  TopoScaleSet() = default;
  ~TopoScaleSet() { Close(); }
  TopoScaleSet(const TopoScaleSet&) = delete;
  TopoScaleSet& operator=(const TopoScaleSet&) = delete;

  int Count = 0;
  TopoScale Scales[kMaxTopoScales];
  // Cache sizing over all scales.
  uint16_t Memory[4] = {};
  uint32_t LargestStream = 0;   // bytes, even
  uint32_t LargestDecoded = 0;  // bytes
  int Current = -1;             // current scale, -1 none
  int CurrentParam = 0;

  // Reads the sections of "topo3d.ini" and then of the map set's
  // configuration (either may be null) and opens every scale. False (and no
  // scales) unless at least one scale is configured and every one opened.
  bool Load(ConfigSource* topo, ConfigSource* mapSet);
  void Close();
  TopoScale* CurrentScale() { return Current >= 0 && Current < Count ? &Scales[Current] : nullptr; }
  const TopoScale* CurrentScale() const { return Current >= 0 && Current < Count ? &Scales[Current] : nullptr; }
  // The first scale serving a zoom level, or -1.
  int ScaleForZoom(int32_t zoom) const;
};

}  // namespace ostrel
