/*
 * Samples terrain elevations along a line of the current map image and paints them as a filled
 * area with a grid and a position marker. Draw drives the chain: Sample fills samples_ and the
 * range, SetScale derives the axis from that range, and DrawProfile turns the samples into polygon
 * vertices through ElevationToY. The order matters, because ElevationToY relies on the axis bottom
 * and the metres per pixel of the latest SetScale. Painting goes to the screen surface of the map
 * canvas, from which Draw then presents the visible part.
 */
#include "screens/nav/profile/profile_graph.h"

#include <algorithm>
#include <cstring>

#include "frame/settings/settings_store.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/map_text.h"
#include "mapview/canvas/polygon_fill.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/screen/map_redraw.h"
#include "mapview/screen/map_status.h"
#include "mapview/window/map_window.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "mapview/screen/map_scale_display.h"
#include "navigation/format/unit_format_distance.h"
#include "screens/nav/profile/elevation_profile.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

// Lies above the largest int16_t sample, 32767, so the first sample always replaces it as the
// minimum.
constexpr float kNoSampleYet = 51200.0f;
constexpr int32_t kAxisStep = 20;  // metres
constexpr uint8_t kGridColor = 1;
constexpr uint8_t kMarkerColor = 3;
constexpr uint8_t kLabelColor = 7;
constexpr uint8_t kBackgroundColor = 0;

}  // namespace

int16_t GetPositionElevation() {
  const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  return HeightAboveGeoid(position.Fix.latitude, position.Fix.longitude, position.Fix.height);
}

ProfileGraph::ProfileGraph(const gui::GuiRect& rect, int16_t mode)
    : GuiWindow(rect, 0, gui::kFrameThin),
      left_(rect.left),
      right_(rect.right),
      top_(rect.top),
      bottom_(rect.bottom),
      width_(std::max(0, rect.right - rect.left)),
      height_(std::max(0, rect.bottom - rect.top)),
      mode_(mode) {
  SetType(kTypeCode);
  ClearStatus(gui::kStatusAcceptsFocus);
  // One sample per column (an even count), and the area's vertices: two at
  // the bottom corners, one per column and the first repeated to close it.
  samples_.assign(size_t((width_ + 2) & ~1), 0);
  // clear() keeps this capacity, so the push_back calls of each later drawing need no new
  // allocation.
  vertices_.reserve(size_t(width_) + 3);
}

void ProfileGraph::Draw() {
  if (ReadSetting(setting::MapDataStripShown) == 0) return;
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  // Runs before the canvas check, so the samples and the published range are renewed even when
  // there is no canvas to paint on.
  Sample();
  GuiWindow::Draw();
  if (!GetMapCanvas().IsCreated()) return;
  DrawProfile();
  // The graph was drawn into the screen surface of the map canvas; the
  // window shows it inside the frame, as far as it is to be painted.
  const gui::GuiRect c = ClientRect().Intersect(scope.Clip());
  // SurfaceRect takes left, right, top, bottom, while GuiRect takes left, top, right, bottom.
  if (!c.IsEmpty()) PresentMapCanvasRect(kSurfaceScreen, SurfaceRect{c.left, c.right, c.top, c.bottom});
  // "Max:" beside the scale bar shows these samples' maximum: when it was
  // drawn from earlier ones, it is drawn again and its panel painted.
  SurfaceRect panel;
  if (RefreshMaxElevationText(panel)) Invalidate(gui::GuiRect(panel.left, panel.top, panel.right, panel.bottom));
}

void ProfileGraph::Sample() {
  GetMapWindowRect(mapWindow_);
  position_ = GetMapViewRecord(kPositionViewRecord);
  positionElevation_ = GetPositionElevation();
  sampledRender_ = MapRenderCount();
  maximum_ = 0.0f;
  minimum_ = kNoSampleYet;
  fillColor_ = kColorData;

  // Columns before the first good one take the position's elevation. With the position at 250 m
  // and the readings none, none, 300, none, the samples become 250, 250, 300, 300 and the area
  // turns grey.
  int32_t lastGood = positionElevation_;
  for (int32_t i = 0; i < width_; ++i) {
    // The walk the map page's check for data takes (ProfileFindsData).
    const MapImagePoint p = ProfileSamplePoint(mode_ == kHorizontal, position_, mapWindow_, width_, i);
    float elevation = 0;
    int32_t metres = lastGood;
    if (GetElevationAtScreenPoint(p.x, p.y, elevation) != 0) {
      metres = int32_t(elevation);
      lastGood = metres;
    } else {
      fillColor_ = kColorNoData;
    }
    samples_[size_t(i)] = int16_t(std::clamp<int32_t>(metres, INT16_MIN, INT16_MAX));
    maximum_ = std::max(maximum_, float(samples_[size_t(i)]));
    minimum_ = std::min(minimum_, float(samples_[size_t(i)]));
    // Horizontal mode alone looks for the position's column; the other mode keeps the initial 4.
    // Without an exact match the column found by an earlier sampling stays.
    if (mode_ == kHorizontal && p.x == position_.X) positionColumn_ = int16_t(i);
  }
  // Published before the position's elevation is merged in, so the range shown elsewhere covers
  // the samples alone, while the axis below also has room for the marker.
  SetProfileElevationRange(int16_t(minimum_), int16_t(maximum_));
  maximum_ = std::max(maximum_, float(positionElevation_));
  minimum_ = std::min(minimum_, float(positionElevation_));
  SetScale(int32_t(minimum_), int32_t(maximum_));
}

// A range of 130 to 247 m gives an axis from 120 to 260 m; with a height of 60 pixels that is 140
// / 61, about 2.3 metres per pixel. The added step keeps the axis at least 20 m tall on flat
// terrain, so ElevationToY never divides by zero.
void ProfileGraph::SetScale(int32_t minimum, int32_t maximum) {
  axisTop_ = float((maximum / kAxisStep + 1) * kAxisStep);
  axisBottom_ = float((minimum / kAxisStep) * kAxisStep);
  metresPerPixel_ = (axisTop_ - axisBottom_) / float(height_ + 1);
}

// Rounds to the nearest pixel and counts upwards from the bottom row. On an axis from 120 m at 140
// / 61 metres per pixel, 200 m is 80 m up, which gives 35 pixels above bottom_.
int32_t ProfileGraph::ElevationToY(float elevation) const {
  const int32_t pixels = int32_t(float(int32_t(elevation - axisBottom_)) / metresPerPixel_ + 0.5f);
  return std::clamp(bottom_ - pixels, top_, bottom_);
}

void ProfileGraph::DrawGrid() {
  LineStyle line;
  line.width = 1;
  SetLineStyle(line);
  SetForegroundColor(kGridColor);
  // The lines divide the height into quarters and do not follow the 20 m axis steps. A height of
  // 60 gives a line every 15 pixels.
  const int32_t step = height_ / 4;
  for (int k = 0; k <= 4; ++k) {
    const int32_t row = bottom_ - k * step;
    for (int32_t x = left_; x < right_ - 2; x += 4) DrawMapLine({x, row}, {x + 1, row});
  }
  DrawMapLine({left_, bottom_}, {right_, bottom_});
}

void ProfileGraph::DrawProfile() {
  // The canvas state is shared with other map drawing, so the surface, colours and styles are
  // saved here and put back at the end.
  const uint8_t surface = SetCurrentSurface(kSurfaceScreen);
  const uint8_t foreground = GetForegroundColor(), background = GetBackgroundColor();
  LineStyle savedLine;
  GetLineStyle(savedLine);
  FillStyle savedFill;
  GetFillStyle(savedFill);

  SetBackgroundColor(kBackgroundColor);
  FillSurfaceRect(SurfaceRect{left_, right_ + 1, top_, bottom_ + 1});
  DrawGrid();

  vertices_.clear();
  if (width_ > 0) {
    vertices_.push_back({left_, bottom_ - 1});
    int32_t y = ElevationToY(samples_[0]);
    vertices_.push_back({left_, y});
    for (int32_t i = 1; i < width_; ++i) {
      // Equal neighbours share a row, so the conversion is skipped and y carries over.
      if (samples_[size_t(i)] != samples_[size_t(i - 1)]) y = ElevationToY(samples_[size_t(i)]);
      vertices_.push_back({left_ + i, y});
    }
    vertices_.push_back({left_ + width_ - 1, bottom_ - 1});
  }
  // A single column yields three vertices with no width between them, so nothing is filled.
  if (vertices_.size() > 3) {
    FillStyle fill;
    fill.mode = 2;
    fill.color = fillColor_;
    fill.pattern = 0xFFFF;
    SetFillStyle(fill);
    vertices_.push_back(vertices_.front());
    FillMapPolygon(MapPolygon{uint16_t(vertices_.size()), vertices_.data()});
    // The closing vertex serves the fill alone; removing it leaves the open outline for
    // Vertices().
    vertices_.pop_back();
  }
  // Comes after the fill so that the marker lies on top, and before the restoring below, because
  // it changes the fill style without putting it back.
  DrawPositionMarker();

  SetFillStyle(savedFill);
  SetLineStyle(savedLine);
  SetForegroundColor(foreground);
  SetBackgroundColor(background);
  SetCurrentSurface(surface);
}

void ProfileGraph::DrawPositionMarker() {
  const int32_t x = left_ + positionColumn_;
  // The margins keep both triangle shapes, which reach at most 6 pixels up and 4 down, inside the
  // graph. The clamp needs a graph at least 11 pixels high, since its lower bound must not exceed
  // the upper one.
  const int32_t y = std::clamp(ElevationToY(positionElevation_), top_ + 6, bottom_ - 5);
  marker_ = {x, y};
  FillStyle fill;
  fill.mode = 2;
  fill.color = kMarkerColor;
  fill.pattern = 0xFFFF;
  SetFillStyle(fill);
  const uint8_t surface = SetCurrentSurface(kSurfaceScreen);
  SurfacePoint triangle[4];
  // The marker points up in horizontal mode and otherwise to the right, the direction in which the
  // samples run ahead.
  if (mode_ == kHorizontal) {
    triangle[0] = {x - 4, y + 1}, triangle[1] = {x + 4, y + 1}, triangle[2] = {x, y - 6};
  } else {
    triangle[0] = {x - 1, y - 4}, triangle[1] = {x - 1, y + 4}, triangle[2] = {x + 6, y};
  }
  triangle[3] = triangle[0];
  FillMapPolygon(MapPolygon{4, triangle});

  TextStyle saved;
  GetTextStyle(saved);
  TextStyle style;
  style.font = MarkerLabelFont();
  style.color = kLabelColor;
  if (SetTextStyle(style) != nullptr) {
    const int32_t fontHeight = int32_t(style.font->height);
    int32_t textY = y - 6;
    if (textY < top_) textY = top_ + 1;
    // Applied last, so the bottom limit wins if the label does not fit between both edges.
    if (textY > bottom_ - fontHeight) textY = bottom_ - fontHeight;
    char text[32] = {};
    FormatProfileElevation(float(positionElevation_), text);
    if (SetTextPosition({x + 6, textY}) != 0) DrawMapText(text, int(std::strlen(text)));
  }
  if (saved.font != nullptr) SetTextStyle(saved);
  SetCurrentSurface(surface);
}

}  // namespace ostrel
