// The ladder of map scales the view steps through (the zoom levels), the
// current level, and the table that turns the zoom numbers written in layer
// lines into ladder indexes. The built-in ladder has 18 scales; entry 0 is a
// placeholder that is never selected.
#pragma once
#include <cstdint>

namespace ostrel {

struct LayerRecord;

inline constexpr uint32_t kDefaultScaleCount = 18;
inline constexpr int32_t kDefaultZoomIndex = 13;

struct ScaleList {
  const double* Scales;
  uint32_t ScaleCount;
  uint32_t ScaleFlags;
  const uint32_t* LevelTable;
  uint32_t LevelCount;
  int32_t CurrentIndex;

  ScaleList();
  void ResetToDefaults();
  // 0 selects 1; beyond the ladder selects its last entry.
  void SetCurrentIndex(uint32_t n);
  // The index whose scale is nearest (the lower one on a tie, never 0), or
  // -1 when the scale lies more than half a step beyond the ladder.
  int32_t FindIndex(double scale) const;
  int32_t SelectScale(double scale);
  // The ladder index of a configured zoom number; numbers at or beyond the
  // level table are clamped to its last entry.
  uint8_t MapLayerLevel(uint8_t zoom) const;
};

// Replaces every zoom number of the first n records by its ladder index.
void TranslateLayerZoomLevels(const ScaleList& scales, LayerRecord* layers, uint32_t n);

}  // namespace ostrel
