// The topographic elevation layer: contour lines on the map and elevations
// at a point and along a line, from the elevation tile files that
// "topo3d.ini" and the map set's own configuration name (topo_scale.h).
//
// A map set owns one layer. The view navigation calls OnZoomChanged after
// every zoom change, which selects the scale serving the zoom level (or
// none: no contours, no elevation at the cursor), attaches the layer to the
// transform and sets up the height grid around the view. The renderer hands
// over the street-name labeler (PrepareLabels) and calls DrawContours in its
// drawing pass. Both stand below the layer and call it through the hooks
// that every layer sets when it is made (mapview/view/elevation_hooks.h,
// SetContourDrawHook). The cursor asks ElevationAt with a sample point from
// MapTransform::ElevationAtScreenPoint; the profile screens ask
// ElevationsAlongLine. GUI thread only.
//
// Contour levels lie at base + k x s in sample units, s = contour step /
// multiplier and the base rounded down to a multiple of 5 s from the
// scale's lowest elevation divided by the multiplier (less s / 100), so that
// base, step and heights share one unit; every fifth level is drawn wider.
#pragma once
#include <cstdint>

#include "mapview/topo/contour_mesh.h"
#include "mapview/topo/height_grid.h"
#include "mapview/topo/topo_scale.h"
#include "mapview/view/map_transform.h"

namespace ostrel {

class ConfigSource;
class StreetLabeler;

inline constexpr uint32_t kContourLabelLevels = 10240;

// ElevationsAlongLine results.
enum ProfileResult : int {
  kProfileFailed = 0,   // no data at all, a bad scale index, or no memory
  kProfileAllData = 1,
  kProfileSomeData = 2,
  kProfileNoData = 3,
};

class TopoLayer : public ElevationMapper {
 public:
  // Reads "topo3d.ini" and the BLX sections of the map set's configuration
  // (null: none) and opens the scales; the layer has data when at least one
  // scale was configured and all opened and the caches were allocated.
  TopoLayer(MapTransform* transform, ConfigSource* mapSetConfig);
  ~TopoLayer() override { Destroy(); }
  TopoLayer(const TopoLayer&) = delete;
  TopoLayer& operator=(const TopoLayer&) = delete;

  void Destroy();
  bool HasData() const { return hasData_ != 0; }
  // The contours were drawn over data and a scale is selected.
  int16_t IsShown() const { return int16_t(contoursDrawn_ != 0 && scaleSelected_ != 0); }

  // After a zoom change: selects the scale of GetZoomLevel for the view.
  void OnZoomChanged(const ImageRect& view);
  void SelectScale(int32_t zoom);
  // The labeler for contour labels of the next drawing pass (null: none).
  void PrepareLabels(StreetLabeler* labeler) { labeler_ = labeler; }
  // Draws the contour lines of the view into the map image; false when the
  // abort poll stopped it.
  bool DrawContours(const ImageRect& view);
  // The elevation in metres at a sample point of the current scale: 1, or
  // 0 without data there.
  int ElevationAt(const int32_t sample[2], double& metres);
  // Elevations in whole metres (-16192 without data) at count points of
  // (longitude, latitude) degrees, with the scale of the given index.
  int ElevationsAlongLine(const double* points, uint32_t count, int16_t* elevations, int scaleIndex);

  // The transform's link.
  void TakeTransform(double a, double b, double c, double d, double invE, double invF) override;
  void TakeViewport(const MapPoint& origin, const MapPoint& width, const MapPoint& height, int32_t grid[6]) override;
  bool MapToSamples(const MapPoint& point, int32_t sample[2]) override;

  // Polled every 100th contour segment; true stops the drawing. Filled by
  // the map set's open with the map's abort poll (IsMapRenderAborted, a key
  // pressed meanwhile), where the program makes its layer
  // (mapview/screen/map_set_open.cpp); while empty (a layer made by a tool
  // or a test) the tracing runs through the whole mesh.
  void SetAbortPoll(bool (*poll)()) { mesh_.AbortPoll = poll; }

  const TopoScaleSet& Scales() const { return scales_; }
  HeightGrid& Grid() { return grid_; }
  ContourMesh& Mesh() { return mesh_; }
  int32_t ContourStepMetres() const { return contourStep_; }
  int32_t Level0Elevation() const { return level0Elevation_; }
  bool LabelsAllowed() const { return labelsAllowed_ != 0; }

 private:
  static bool DrawSegment(void* context, MapImagePoint p0, MapImagePoint p1, int32_t level);
  void DrawContourSegment(MapImagePoint p0, MapImagePoint p1, int32_t level);
  void PlaceLabel(MapImagePoint p0, MapImagePoint p1, int32_t level);
  TopoScale* Current() { return scaleSelected_ != 0 ? scales_.CurrentScale() : nullptr; }

  uint16_t hasData_ = 0;
  uint16_t contoursDrawn_ = 0;
  uint16_t scaleSelected_ = 0;
  ContourMesh mesh_;
  HeightGrid grid_;
  TopoScaleSet scales_;
  MapTransform* transform_ = nullptr;
  double affine_[6] = {};  // a, b, c, d, e', f' of the transform
  ImageRect view_{0, 0, 383, 383};
  int32_t level0Elevation_ = 0;   // metres, 12 fraction bits
  int32_t contourStep_ = kDefaultContourStep;  // metres, 12 fraction bits
  uint16_t* labelCounters_ = nullptr;
  uint16_t labelsAllowed_ = 0;
  uint16_t labelsOn_ = 0;
  int32_t labelSpacing_ = 0;
  int32_t labelEvery_ = 5;
  StreetLabeler* labeler_ = nullptr;
  // The drawing pass's settings.
  uint8_t contourColor_ = 5;
  bool marine_ = false;
  bool metric_ = true;
};

}  // namespace ostrel
