/*
 * Connects the elevation files to the map view: it picks a scale for the zoom level, prepares the
 * contour mesh and height grid, draws contours with their labels and answers height queries. A
 * zoom change runs SelectScale, which fixes the contour step, base and label settings that later
 * DrawContours passes use. The mesh hands traced segments back through DrawSegment, which has them
 * drawn and, where labels are on, passed to PlaceLabel. The transform's callbacks reach the
 * selected scale through Current() and convert nothing while there is none. ElevationsAlongLine
 * instead works with a scale given by index.
 */
#include "mapview/topo/topo_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frame/base/engine_alloc.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/line_clipping.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/render/street_labeler.h"
#include "mapview/view/elevation_hooks.h"
#include "mapview/view/map_set.h"

namespace ostrel {
namespace {


// A contour step in feet as metres with 12 fraction bits.
int64_t FeetStep(int64_t feet) { return feet < 1024 ? (feet * 639212) >> 9 : (feet * 39950) >> 5; }

constexpr SurfaceRect kMapImage{0, kMapRectRightLimit, 0, kMapRectBottomLimit};

void ViewChanged(TopoLayer& layer, const ImageRect& view) { layer.OnZoomChanged(view); }

int16_t Shown(const TopoLayer& layer) { return layer.IsShown(); }

void DestroyLayer(TopoLayer* layer) {
  layer->Destroy();
  delete layer;
}

// The labeler has to be handed over first: DrawContours decides from labeler_ whether this pass
// places labels. A null labeler gives contours without values.
void DrawLayerContours(TopoLayer& layer, StreetLabeler* labeler, const ImageRect& view) {
  layer.PrepareLabels(labeler);
  layer.DrawContours(view);
}

}  // namespace

// On each failing path hasData_ stays 0, and the drawing, scale selection and height lookups then
// return at once. It becomes 1 only after the scales, label counters, grid and mesh are all ready.
TopoLayer::TopoLayer(MapTransform* transform, ConfigSource* mapSetConfig) : transform_(transform) {
  // The view and the renderer stand below the layer: they reach it through
  // these from now on.
  SetElevationLayerHooks({.viewChanged = &ViewChanged, .shown = &Shown, .destroy = &DestroyLayer});
  SetContourDrawHook(&DrawLayerContours);
  ConfigReader topo;
  topo.Open("topo3d.ini");  // absent: every lookup gives its default, so no sections
  if (!scales_.Load(&topo, mapSetConfig)) return;
  // The mesh buffer is allocated once and serves whichever scale is selected, so the smallest
  // ScreenMesh sizes it. With a finest mesh of 10, side is 383 / 10 + 6 = 44, and 2 x 44 x 44 =
  // 3872 values hold the nodes and the cell centres after them.
  int32_t finest = kMaxScreenMesh;
  for (int i = 0; i < scales_.Count; ++i) finest = std::min<int32_t>(finest, scales_.Scales[i].ScreenMesh);
  // A mesh over the image with a step of margin on each side.
  const uint32_t side = uint32_t(383 / finest + 6);
  labelCounters_ = static_cast<uint16_t*>(EngineAlloc(kContourLabelLevels * sizeof(uint16_t), 1));
  if (labelCounters_ == nullptr || !grid_.Init(scales_) || !mesh_.Init(2 * side * side)) {
    Destroy();
    return;
  }
  mesh_.StepPixels = 10;
  mesh_.ContourStep = kDefaultContourStep;
  mesh_.Sink = &TopoLayer::DrawSegment;
  mesh_.SinkContext = this;
  if (transform_ != nullptr) transform_->AttachElevationLayer(nullptr);
  hasData_ = 1;
}

// Runs on a failed construction, from the destroy hook and again from the destructor, so the
// counter pointer and the flags are cleared for the next call. The transform is detached only if
// it still points at this layer; another layer's link is left alone.
void TopoLayer::Destroy() {
  if (transform_ != nullptr && transform_->ElevationLayer == this) transform_->AttachElevationLayer(nullptr);
  mesh_.Free();
  grid_.Free();
  scales_.Close();
  EngineFree(labelCounters_);
  labelCounters_ = nullptr;
  labeler_ = nullptr;
  hasData_ = contoursDrawn_ = scaleSelected_ = 0;
}

// The view is stored first because SelectScale measures the viewport from view_.
void TopoLayer::OnZoomChanged(const ImageRect& view) {
  view_ = view;
  SelectScale(GetZoomLevel());
}

void TopoLayer::SelectScale(int32_t zoom) {
  if (hasData_ == 0) return;
  const int index = scales_.ScaleForZoom(zoom);
  if (index < 0) {
    if (transform_ != nullptr) transform_->AttachElevationLayer(nullptr);
    scaleSelected_ = 0;
    return;
  }
  // Current and scaleSelected_ must be set before the transform is asked for the viewport:
  // TakeTransform and TakeViewport find the scale through Current(), which gives null while
  // scaleSelected_ is 0, and the viewport would then stay all zero.
  scales_.Current = index;
  scales_.CurrentParam = zoom - scales_.Scales[index].LowerZoom;
  TopoScale& scale = scales_.Scales[index];
  scaleSelected_ = 1;
  grid_.SetTileSize(scale.TileWidth, scale.TileWidth);
  int32_t g[6] = {};
  if (transform_ != nullptr) {
    transform_->AttachElevationLayer(this);
    transform_->NotifyElevationLayer();
    transform_->SetElevationViewport(view_, g);
  }
  const SampleParallelogram view{g[0], g[1], g[2], g[3], g[4], g[5]};
  mesh_.SetView(view, scale.ScreenMesh);
  mesh_.RealCenter = scale.RealCenter != 0;
  mesh_.ShowNodes = scale.ShowNodes != 0;
  mesh_.Multiplier = scale.Multiplier;
  mesh_.Geometry = &scale.Geometry;
  if (mesh_.Align(view, 512)) grid_.Setup(mesh_.Area());

  const TopoParamLine& line = scale.Params[scales_.CurrentParam];
  const bool metric = ReadSetting(setting::DistanceUnits) == 2;
  // The step is in metres with 12 fraction bits: 20 m gives 81920, and 100 ft gives (100 x 639212)
  // >> 9 = 124846, which is 30.48 m. Without AutoStep the scale's own ContourStep is taken as it
  // is.
  const int64_t step = scale.AutoStep != 0 ? (metric ? int64_t(line.Metres) * 4096 : FeetStep(line.Feet))
                                           : int64_t(scale.ContourStep);
  contourStep_ = int32_t(step);
  // s in sample units; the base from the lowest elevation in the same units.
  const int64_t s = step / scale.Multiplier;
  if (s >= kMinContourStep) {
    // Lowest was multiplied up in Open, so it is divided back into sample units here. For a lowest
    // sample of 137 and a step of 10 units, the base is rounded down to 100. The remainder of a
    // negative m is negative or zero, which rounds towards zero, so one more block of five is
    // taken off: -30 gives -50.
    const int64_t m = int64_t(scale.Lowest / scale.Multiplier) * 4096;
    const int64_t five = 5 * s;
    int64_t rounded = m - m % five;
    if (m < 0) rounded -= five;
    mesh_.ContourStep = int32_t(s);
    // Only the mesh's base gets the shift of s / 100. level0Elevation_ is made from the unshifted
    // value, so the printed labels stay multiples of the step.
    mesh_.ContourBase = int32_t(std::clamp<int64_t>(rounded - s / 100, INT32_MIN, INT32_MAX));
    level0Elevation_ = int32_t(std::clamp<int64_t>(rounded * scale.Multiplier, INT32_MIN, INT32_MAX));
  } else {
    mesh_.ContourStep = 0;  // nothing to draw
    mesh_.ContourBase = 0;
    level0Elevation_ = 0;
  }
  labelSpacing_ = line.LabelSpacing;
  labelsAllowed_ = uint16_t(labelSpacing_ != 0);
  labelsOn_ = 0;
}

// Draws with its own text style, colour, line style and surface and puts the caller's back before
// returning. A layer without data or without a selected scale has nothing to draw and counts as
// finished, so false means just an abort.
bool TopoLayer::DrawContours(const ImageRect& view) {
  if (hasData_ == 0) return true;
  marine_ = ReadSetting(setting::PrimaryUsage) == 1;
  metric_ = ReadSetting(setting::DistanceUnits) == 2;
  contourColor_ = uint8_t(marine_ ? GetDrawingState().elevationDefault : 5);
  const int32_t show = ReadSetting(setting::ShowTopoLines);
  const TextStyle savedText = GetDrawingState().textStyle;
  const uint8_t savedForeground = GetForegroundColor();
  TextStyle text = savedText;
  text.font = MapLabelTextFont();  // the contour values are fitted and placed as labels
  text.color = 3;
  SetTextStyle(text);
  bool finished = true;
  TopoScale* scale = Current();
  if (scale != nullptr) {
    int32_t g[6] = {};
    if (transform_ != nullptr) {
      transform_->NotifyElevationLayer();
      transform_->SetElevationViewport(view, g);
    }
    mesh_.View = {g[0], g[1], g[2], g[3], g[4], g[5]};
    // Set from the overlap of data and view alone, before the ShowTopoLines setting is looked at,
    // so IsShown can be true while the lines are switched off.
    contoursDrawn_ = uint16_t(scale->Overlaps(mesh_.View.Bounds()));
    if (contoursDrawn_ != 0 && show != 0) {
      // Label mode 3 lets each level carry values; the other modes restrict them to every fifth
      // level, the ones divisible by 5.
      labelEvery_ = scale->LabelMode == 3 ? 1 : 5;
      labelsOn_ = uint16_t(labelsAllowed_ != 0 && labeler_ != nullptr);
      // Counting starts afresh in each pass, so label positions do not depend on how far an
      // earlier or aborted pass came.
      std::fill(labelCounters_, labelCounters_ + kContourLabelLevels, 0);
      LineStyle savedLine;
      GetLineStyle(savedLine);
      const uint8_t savedSurface = SetCurrentSurface(kSurfaceMapImage);
      mesh_.DrawContours(grid_);
      finished = !mesh_.Aborted();
      SetCurrentSurface(savedSurface);
      SetLineStyle(savedLine);
    }
  }
  GetDrawingState().textStyle = savedText;
  SetForegroundColor(savedForeground);
  labelsOn_ = 0;
  return finished;
}

// The mesh calls a plain function with a context pointer. The constructor stored this as
// SinkContext, which makes the cast valid.
bool TopoLayer::DrawSegment(void* context, MapImagePoint p0, MapImagePoint p1, int32_t level) {
  static_cast<TopoLayer*>(context)->DrawContourSegment(p0, p1, level);
  return true;
}

void TopoLayer::DrawContourSegment(MapImagePoint p0, MapImagePoint p1, int32_t level) {
  if (level < 0) return;  // node marks are not drawn
  LineStyle style;
  style.width = uint8_t(level % 5 == 0 && !marine_ ? 2 : 1);
  style.pattern = 0xFFFF;
  style.rasterMode = 0;
  style.colorChoice = 0;
  SetLineStyle(style);
  SetForegroundColor(contourColor_);
  SurfaceLine visible;
  if (ClipLineToRect({{p0.x, p0.y}, {p1.x, p1.y}}, kMapImage, visible) != 0) DrawMapLine(visible.from, visible.to);
  // The unclipped end points are passed on, so a segment outside the image still counts towards
  // the label spacing of its level.
  if (labelsOn_ != 0) PlaceLabel(p0, p1, level);
}

// Counts segments per level and labels one when the count reaches labelSpacing_: with a spacing of
// 30, the 30th segment. The level is checked against kContourLabelLevels before it indexes the
// counters.
void TopoLayer::PlaceLabel(MapImagePoint p0, MapImagePoint p1, int32_t level) {
  if ((labelEvery_ != 1 && level % 5 != 0) || uint32_t(level) >= kContourLabelLevels) return;
  uint16_t& counter = labelCounters_[level];
  // The counter stops at 0xFFFF; wrapping to 0 would start the spacing again without a label
  // having been placed.
  if (counter < 0xFFFF) ++counter;
  if (int32_t(counter) < labelSpacing_) return;
  // A segment under 4 pixels in both directions gets no label. The counter is not reset here, so
  // the next long enough segment of this level takes the label.
  if (std::abs(p1.x - p0.x) < 4 && std::abs(p1.y - p0.y) < 4) return;
  counter = 0;
  int64_t value = int64_t(level0Elevation_) + int64_t(level) * contourStep_;
  // Metres to feet is a factor of 1250 / 381, split so that the division comes before the last
  // multiplication. 30.48 m is 124846: x 50 / 381 = 16383, x 25 = 409575, which the rounding below
  // turns into 100.
  if (!metric_) value = value * 50 / 381 * 25;
  char text[24];
  std::snprintf(text, sizeof text, "%i", int((value + 2048) >> 12));
  // With this format only the value zero starts with the digit 0, so the zero contour stays
  // without a label.
  if (text[0] == '0') return;
  // The value is written whole and upright, level on the contour at the
  // segment's middle: a segment across x there, which the labeler fits to
  // the text (written along a steep contour its digits would stagger).
  const MapImagePoint middle{p0.x + (p1.x - p0.x) / 2, p0.y + (p1.y - p0.y) / 2};
  labeler_->AddSegment({middle.x - 1, middle.y}, {middle.x + 1, middle.y}, text);
}

// Borrows the drawing mesh for a single cell around the point, so mesh_ no longer describes the
// drawn view afterwards. A missing corner height gives 0 rather than a value mixed with the
// no-data number.
int TopoLayer::ElevationAt(const int32_t sample[2], double& metres) {
  TopoScale* scale = Current();
  if (hasData_ == 0 || scale == nullptr) return 0;
  const int64_t x = sample[0], y = sample[1];
  if (!scale->Overlaps({x, y, x, y})) return 0;
  const SampleParallelogram point{sample[0], sample[1], 0, 0, 0, 0};
  if (!mesh_.Align(point, 0, 2) || mesh_.Columns > 2 || mesh_.Rows > 2 || !mesh_.Sample(grid_, false)) return 0;
  int64_t fx, fy;
  mesh_.StepFractions(x, y, fx, fy);
  if (fx > 64 || fy > 64) {
    fx %= 64;
    fy %= 64;
  }
  const int32_t* v = mesh_.Values();
  const int64_t c00 = v[0], c10 = v[1], c01 = v[2], c11 = v[3];
  if (c00 == kNoHeight || c10 == kNoHeight || c01 == kNoHeight || c11 == kNoHeight) return 0;
  // Weights are in 64ths, first along y on both columns, then along x between them. With 100 on
  // the left corners, 110 on the right and fx = 16, the result is 102.5, and a multiplier of 2
  // makes it 205 m.
  const int64_t h = ((((c00 * (64 - fy) + c01 * fy) >> 6) * (64 - fx)) + (((c10 * (64 - fy) + c11 * fy) >> 6) * fx)) >> 6;
  metres = double(h * scale->Multiplier) / 4096.0;
  return metres < -10000.0 ? 0 : 1;
}

// Works in three passes: find the four corner samples of each point, load the tiles they lie in,
// then interpolate. A point with a missing corner gets kNoElevation.
int TopoLayer::ElevationsAlongLine(const double* points, uint32_t count, int16_t* elevations, int scaleIndex) {
  if (hasData_ == 0 || scaleIndex < 0 || scaleIndex >= scales_.Count) return kProfileFailed;
  struct Corner {
    uint32_t key;  // kEmptyTileKey: outside every tile
    uint16_t index;
    uint8_t done;
    int32_t value;
  };
  auto* corners = static_cast<Corner*>(EngineAlloc(size_t(count) * 4 * sizeof(Corner) + sizeof(Corner), 0));
  if (corners == nullptr) return kProfileFailed;
  const int previous = scales_.Current;
  // LoadTile takes no scale argument, so the requested scale is made current for the duration. A
  // return added between here and the end must free corners, unpin the cache and restore Current.
  scales_.Current = scaleIndex;
  SetTileCachePinned(true);
  const TopoScale& scale = scales_.Scales[scaleIndex];
  // Each point's four corner samples as (tile, index in the tile); a corner
  // past a tile's last column or row lies in the next tile.
  for (uint32_t i = 0; i < count; ++i) {
    int32_t s[2];
    const bool placed = scale.Geometry.GeoToSamples(points[2 * i], points[2 * i + 1], s);
    for (int k = 0; k < 4; ++k) {
      Corner& c = corners[4 * i + k];
      c = {kEmptyTileKey, 0, 1, kNoElevation};
      if (!placed) continue;
      // Bit 0 of k steps one sample along x and bit 1 one along y, so corners 0 to 3 are (0,0),
      // (1,0), (0,1) and (1,1). The shift drops the 12 fraction bits.
      const int64_t x = (int64_t(s[0]) >> 12) + (k & 1), y = (int64_t(s[1]) >> 12) + (k >> 1);
      // Rounding down keeps a position just below zero in column -1, which the next test rejects;
      // plain division would put it in tile 0. The upper limit is there because a key holds 16
      // bits each for column and row.
      const int64_t column = FloorDivide(x, kElevationTileSide), row = FloorDivide(y, kElevationTileSide);
      if (column < 0 || row < 0 || column > 0xFFFF || row > 0xFFFF) continue;
      c.key = TileKey(int32_t(column), int32_t(row));
      c.index = uint16_t((x - column * kElevationTileSide) + (y - row * kElevationTileSide) * kElevationTileSide);
      c.done = 0;
    }
  }
  // Each distinct tile is loaded once.
  const size_t n = size_t(count) * 4;
  for (size_t k = 0; k < n; ++k) {
    if (corners[k].done != 0) continue;
    const uint32_t key = corners[k].key;
    const int16_t* tile = nullptr;
    const bool loaded = grid_.Cache().LoadTile(int32_t(key & 0xFFFF), int32_t(key >> 16), &tile) == kTileLoaded;
    // All waiting corners in this tile are served before another is loaded, so the tile pointer is
    // not needed past the next LoadTile. A failed load also marks them done and is not tried
    // again.
    for (size_t j = k; j < n; ++j) {
      if (corners[j].done != 0 || corners[j].key != key) continue;
      corners[j].value = loaded ? tile[corners[j].index] : kNoElevation;
      corners[j].done = 1;
    }
  }
  uint32_t withData = 0;
  for (uint32_t i = 0; i < count; ++i) {
    int64_t c[4];
    bool missing = false;
    for (int k = 0; k < 4; ++k) {
      c[k] = corners[4 * i + k].value;
      // The no-data test uses the raw sample; after the multiplication the value would no longer
      // match kNoElevation.
      missing = missing || c[k] == kNoElevation;
      if (scale.Multiplier > 1) c[k] *= scale.Multiplier;
    }
    if (missing) {
      elevations[i] = kNoElevation;
      continue;
    }
    int32_t s[2];
    scale.Geometry.GeoToSamples(points[2 * i], points[2 * i + 1], s);
    const int64_t fx = s[0] & 4095, fy = s[1] & 4095;
    // Both rows are blended along x and then along y. Corners of 100 on the left and 104 on the
    // right with fx = 1024 give 101 x 4096, and the final rounding shift returns 101.
    const int64_t bottom = c[0] * (4096 - fx) + c[1] * fx, top = c[2] * (4096 - fx) + c[3] * fx;
    const int64_t v = (bottom * (4096 - fy) + top * fy) >> 12;
    elevations[i] = int16_t(std::clamp<int64_t>((v + 2048) >> 12, INT16_MIN, INT16_MAX));
    ++withData;
  }
  EngineFree(corners);
  SetTileCachePinned(false);
  scales_.Current = previous;
  if (withData == count) return kProfileAllData;
  return withData == 0 ? kProfileNoData : kProfileSomeData;
}

// Only the selected scale's geometry receives the coefficients; the other scales keep those of
// their own last selection.
void TopoLayer::TakeTransform(double a, double b, double c, double d, double invE, double invF) {
  affine_[0] = a;
  affine_[1] = b;
  affine_[2] = c;
  affine_[3] = d;
  affine_[4] = invE;
  affine_[5] = invF;
  if (TopoScale* scale = Current()) scale->Geometry.SetScreenAffine(a, b, c, d, invE, invF);
}

void TopoLayer::TakeViewport(const MapPoint& origin, const MapPoint& width, const MapPoint& height, int32_t grid[6]) {
  std::fill(grid, grid + 6, 0);
  const TopoScale* scale = Current();
  if (scale == nullptr) return;
  // Map Y runs opposite to latitude, so the sign is turned for the origin. MapVectorToSamples
  // turns it itself, and the two edge vectors are passed unchanged.
  scale->Geometry.GeoToSamples(origin.X, -origin.Y, grid);
  scale->Geometry.MapVectorToSamples(width.X, width.Y, grid + 2);
  scale->Geometry.MapVectorToSamples(height.X, height.Y, grid + 4);
}

bool TopoLayer::MapToSamples(const MapPoint& point, int32_t sample[2]) {
  const TopoScale* scale = Current();
  return scale != nullptr && scale->Geometry.GeoToSamples(point.X, -point.Y, sample);
}

}  // namespace ostrel
