// ProfileGraph: the terrain elevation along one line of the map through the
// current position, drawn in the map page's 60-pixel data strip from the
// topographic elevation layer. Mode 90 ("Horiz. Profile") samples the map
// row of the profile line from left to right; mode 0 ("Terrain Project.")
// samples upwards from the position, the terrain ahead on the map. Columns
// without elevation data repeat the last good elevation and turn the area
// grey instead of green. The axis runs in 20 m steps around the samples and
// the position; a black marker with the position's elevation shows where the
// position lies.
//
// Also the module-wide elevation range of the last samples, which the map
// view prints as "Max:", and the position's height above the geoid.
// GUI thread.
#pragma once
#include <cstdint>
#include <vector>

#include "mapview/canvas/canvas_types.h"
#include "mapview/view/map_view_record.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel {

// The position view's height above the geoid in whole metres, the geoid
// taken at the position in the primary datum.
int16_t GetPositionElevation();

class ProfileGraph : public gui::GuiWindow {
 public:
  static constexpr uint16_t kTypeCode = 25;
  static constexpr int16_t kHorizontal = 90;
  static constexpr int16_t kAhead = 0;
  static constexpr uint8_t kColorData = 5;    // green: every column had data
  static constexpr uint8_t kColorNoData = 1;  // grey: a column had none

  // rect: screen pixels; mode 90 or 0.
  ProfileGraph(const gui::GuiRect& rect, int16_t mode);

  void Draw() override;

  // The samples along the line into the buffer, the range published, the
  // axis set.
  void Sample();
  // Axis bottom and top on 20 m steps around the range, and the metres per
  // pixel.
  void SetScale(int32_t minimum, int32_t maximum);
  // The graph row of an elevation, clamped into the graph.
  int32_t ElevationToY(float elevation) const;
  // The grid, the profile area and the position marker on the screen
  // surface of the map canvas.
  void DrawProfile();
  void DrawGrid();
  void DrawPositionMarker();

  int16_t Mode() const { return mode_; }
  int32_t Width() const { return width_; }
  const std::vector<int16_t>& Samples() const { return samples_; }
  const std::vector<SurfacePoint>& Vertices() const { return vertices_; }
  uint8_t FillColor() const { return fillColor_; }
  float AxisBottom() const { return axisBottom_; }
  float AxisTop() const { return axisTop_; }
  float MetresPerPixel() const { return metresPerPixel_; }
  int16_t PositionColumn() const { return positionColumn_; }
  int16_t PositionElevation() const { return positionElevation_; }
  // Where the last marker stood (x, y) in screen pixels.
  SurfacePoint MarkerPoint() const { return marker_; }
  // The map render count (MapRenderCount) when the graph last sampled: the
  // samples are of an older map image while it differs.
  uint32_t SampledRender() const { return sampledRender_; }

 private:
  int32_t left_, right_, top_, bottom_;
  int32_t width_, height_;
  int16_t mode_;
  SurfaceRect mapWindow_{};
  uint8_t fillColor_ = kColorData;
  float minimum_ = 0, maximum_ = 0;
  float axisBottom_ = 0, axisTop_ = 0, metresPerPixel_ = 1;
  MapViewRecord position_{};
  int16_t positionElevation_ = 0;
  int16_t positionColumn_ = 4;
  SurfacePoint marker_{};
  uint32_t sampledRender_ = 0;
  std::vector<int16_t> samples_;
  std::vector<SurfacePoint> vertices_;
};

}  // namespace ostrel
