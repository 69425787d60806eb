/*
 * Keeps a ladder of scales behind bare pointers and moves the current index by number or by
 * nearest scale. A replacement table must outlive the struct and be installed together with its
 * count. TranslateLayerZoomLevels rewrites layer records in place through MapLayerLevel, so a
 * second pass would treat ladder indexes as configured numbers.
 */
#include "mapdb/config/map/scale_list.h"

#include <initializer_list>

#include "mapdb/config/map/layer_record.h"

namespace ostrel {
namespace {

constexpr double kDefaultScales[kDefaultScaleCount] = {0,     15,    50,     100,    200,    500,
                                                       1000,  3000,  5000,   10000,  20000,  30000,
                                                       60000, 120000, 250000, 500000, 1000000, 2000000};
constexpr uint32_t kDefaultLevels[kDefaultScaleCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

void TranslateArray(const ScaleList& scales, uint8_t (&levels)[kMapDetailCount]) {
  for (uint8_t& level : levels) level = scales.MapLayerLevel(level);
}

}  // namespace

ScaleList::ScaleList() : ScaleFlags(0) { ResetToDefaults(); }

void ScaleList::ResetToDefaults() {
  Scales = kDefaultScales;
  ScaleCount = kDefaultScaleCount;
  LevelTable = kDefaultLevels;
  LevelCount = kDefaultScaleCount;
  CurrentIndex = kDefaultZoomIndex;
}

void ScaleList::SetCurrentIndex(uint32_t n) {
  if (n == 0) n = 1;
  if (n >= ScaleCount) n = ScaleCount - 1;
  CurrentIndex = int32_t(n);
}

int32_t ScaleList::FindIndex(double scale) const {
  // Entry 0 cannot be the answer, so a usable ladder needs two entries.
  if (ScaleCount < 2) return -1;
  uint32_t i = ScaleCount - 1;
  while (i > 0 && scale < Scales[i]) --i;
  if (i == 0) i = 1;
  uint32_t last = ScaleCount - 1;
  // The limit is half the last step above the last scale: built in, 1.5 * 2000000 - 0.5 * 1000000
  // = 2500000.
  if (i == last) return scale > 1.5 * Scales[last] - 0.5 * Scales[last - 1] ? -1 : int32_t(last);
  // 350 lies 150 from both 200 and 500; the strict comparison keeps index 4.
  return Scales[i + 1] - scale < scale - Scales[i] ? int32_t(i + 1) : int32_t(i);
}

int32_t ScaleList::SelectScale(double scale) {
  // Stores the -1 of a failed search too, so check it before using CurrentIndex as an index.
  CurrentIndex = FindIndex(scale);
  return CurrentIndex;
}

uint8_t ScaleList::MapLayerLevel(uint8_t zoom) const {
  if (LevelCount == 0) return zoom;
  uint32_t z = zoom < LevelCount ? zoom : LevelCount - 1;
  return uint8_t(LevelTable[z]);
}

void TranslateLayerZoomLevels(const ScaleList& scales, LayerRecord* layers, uint32_t n) {
  for (uint32_t i = 0; layers != nullptr && i < n; ++i) {
    LayerRecord& r = layers[i];
    for (auto* levels : {&r.DrawFirst, &r.DrawLast, &r.LabelFirst, &r.LabelLast, &r.LineFirst, &r.LineLast})
      TranslateArray(scales, *levels);
  }
}

}  // namespace ostrel
