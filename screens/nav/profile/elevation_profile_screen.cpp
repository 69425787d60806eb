/*
 * Shows an elevation profile as a filled outline with axes, a cursor in the middle column and a
 * strip with the lowest and highest values. The constructor loads the profile and builds the
 * strip; keys then change the view held in the profile and repaint at once. A drawing recounts the
 * visible legs, makes the title from them, and paints frame, area, cursor, position mark and point
 * icons in that order, so later parts lie over earlier ones. The walk over the legs also records
 * how far it came and writes the cursor's sampled height back into the profile, so it has to run
 * before the cursor and the position mark are drawn.
 */
#include "screens/nav/profile/elevation_profile_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "frame/language/text_cut.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "mapdb/vector/object_geometry.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/window/map_sprite_art.h"
#include "mapview/view/map_set.h"
#include "mapview/screen/map_update.h"
#include "navigation/format/unit_format_distance.h"
#include "frame/time/utc_time.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "mapview/screen/map_highlight.h"
#include "navigation/stores/waypoint_icon_images.h"
#include "ui/base/standard_fonts.h"
#include "ui/screen/titled_list_screen.h"
#include "screens/common/please_wait.h"
#include "navigation/track/track_logging.h"

namespace ostrel {
namespace {

constexpr uint16_t kStripStyle = 0x84;
constexpr uint16_t kCaptionStyle = 0x4040;
constexpr uint16_t kValueStyle = 0x6040;
// Most points the outline may hold. The add step in DrawProfileArea stops at 242, which leaves one
// place for the closing bottom corner.
constexpr int kPolygonLimit = 243;
// The filled area and the cursor stand on this row, one above the bottom axis at kGraphBottom.
constexpr int kAreaBottom = 187;
// The axes' width: the left axis covers the graph's first two columns.
constexpr int kAxisWidth = 2;

gui::GuiPoint Point(int x, int y) {
  gui::GuiPoint p;
  p.x = int16_t(x);
  p.y = int16_t(y);
  return p;
}

gui::GuiDisplay& Display() { return *gui::GuiDisplay::Instance(); }

gui::GuiBrush Brush(gui::GuiColor line, gui::GuiColor fill, bool filled) {
  gui::GuiBrush b;
  b.lineColor = line;
  b.fillColor = fill;
  b.flags = filled ? gui::kBrushFill : 0;
  return b;
}

void Text(int x, int y, const char* text, gui::GuiColor colour) {
  Display().DrawText(x, y, text, Brush(colour, gui::kColorWhite, false), MarkerLabelFont());
}

// The logical colour of a map bitmap pixel (columns from the left, each
// starting on a byte boundary).
int BitmapPixel(const MapBitmap& b, int x, int y) {
  // Pixels run down a column, the first in the byte's high bits. With 4 bits per pixel, row 3
  // starts at bit 12: byte 1 of the column, shift 8 - 4 - 4 = 0, so the low half of that byte.
  const size_t column = MapBitmapColumnBytes(b);
  const size_t bit = size_t(y) * b.bitsPerPixel;
  const size_t index = size_t(x) * column + bit / 8;
  // A position outside the pixel data, or a depth outside 1 to 8 bits, reads as colour 0.
  if (b.pixels == nullptr || index >= b.size || b.bitsPerPixel == 0 || b.bitsPerPixel > 8) return 0;
  const int shift = 8 - b.bitsPerPixel - int(bit % 8);
  return (b.pixels[index] >> std::max(shift, 0)) & ((1 << b.bitsPerPixel) - 1);
}

// A sprite centred on (x, y); white is transparent.
void DrawCentredSprite(const MapBitmap& image, int x, int y) {
  const int left = x - image.width / 2, top = y - image.height / 2;
  for (int c = 0; c < image.width; ++c) {
    for (int r = 0; r < image.height; ++r) {
      const int colour = BitmapPixel(image, c, r);
      // White is tested on the full pixel value; the mask to 4 bits applies just to the colour
      // that is drawn.
      if (colour != gui::kColorWhite) Display().PutPixel(left + c, top + r, gui::GuiColor(colour & 0x0F));
    }
  }
}

}  // namespace

ElevationProfileScreen::ElevationProfileScreen(int32_t startValue, const ProfileSource& source)
    : BasicScreen(gui::GuiRect(0, 0, 239, 319), gui::kFrameNone), startValue_(startValue) {
  SetColor(kColorNormalBack, gui::kColorWhite);
  // The wait box goes up before Load, so that it stands while the profile is being built.
  ShowCalculating();
  mapSetOpen_ = IsStartupMapSetOpen() || CurrentMapSet() != nullptr;
  profile_.Load(source, mapSetOpen_);
  FormatProfileElevation(profile_.Minimum(), minimumText_);
  FormatProfileElevation(profile_.Maximum(), maximumText_);
  // Runs before BuildStrip, when the two value controls do not exist yet; UpdateTitle therefore
  // tests their pointers before setting texts.
  UpdateTitle();
  BuildStrip();
}

ElevationProfileScreen::~ElevationProfileScreen() {
  // Covers a screen that goes away before it has gained the focus, which is where the box is
  // otherwise removed.
  if (calculating_ != nullptr) calculating_->Destroy();
}

void ElevationProfileScreen::ShowCalculating() {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (desktop == nullptr) return;
  TitledListScreen* box = NewTitledWaitPopup(gui::GuiRect(23, 40, 218, 162), text::kCalculating);
  if (box == nullptr) return;
  desktop->Add(box, true);
  // The pointer is kept so that the first focus message, or else the destructor, can destroy the
  // box. Without a desktop or a box the screen works on without one.
  calculating_ = box;
}

void ElevationProfileScreen::BuildStrip() {
  auto* strip = new (std::nothrow) gui::GuiPrompt(gui::GuiRect(0, 252, 239, 319), "", 0, kStripStyle);
  if (strip == nullptr) return;
  strip->SetColor(kColorNormalBack, gui::kColorWhite);
  Add(strip, false);
  // Three lines of the caption font inside the strip's frame (a font
  // without blank rows at its top, as the Japanese, would lose its first
  // rows on the frame).
  const gui::GuiRect area = strip->ClientRect();
  const int h = Display().TextHeight(GlobalTextFont());
  auto caption = [&](int x, int y, TextId message) {
    // A caption that cannot be allocated is left out and the rest of the strip is still built.
    if (auto* p = new (std::nothrow) gui::GuiPrompt(x, y, GetUiMessage(message), 0, kCaptionStyle, GlobalTextFont()))
      strip->Add(p, false);
  };
  const int minY = area.top + h, maxY = area.top + 2 * h;
  caption(area.left, area.top, text::kElevation);
  caption(46, minY, text::kMin);
  caption(46, maxY, text::kMax);
  const int valueHeight = Display().TextHeight(DefaultTextFont());
  // Kept as a member, like the maximum below, because UpdateTitle replaces the text later.
  minimumValue_ = new (std::nothrow)
      gui::GuiPrompt(gui::GuiRect(92, minY, 200, minY + valueHeight), minimumText_, 0, kValueStyle, DefaultTextFont());
  if (minimumValue_ != nullptr) strip->Add(minimumValue_, false);
  maximumValue_ = new (std::nothrow) gui::GuiPrompt(gui::GuiRect(92, maxY, 200, maxY + valueHeight), maximumText_, 0,
                                                    kValueStyle, DefaultTextFont());
  if (maximumValue_ != nullptr) strip->Add(maximumValue_, false);
}

// Composes the title for the source kind and refreshes the strip's two values. The title is not a
// control: DrawGraphFrame paints title_, so this has to run before the drawing.
void ElevationProfileScreen::UpdateTitle() {
  const ElevationProfile& p = profile_;
  char text[64] = {};
  switch (p.Source().kind) {
    case kProfileSourceRoad:
      std::snprintf(text, sizeof text, "%.15s", GetSelectedObject().name);
      break;
    case kProfileSourceRoute: {
      const int number = p.Source().argument + 1;
      const int first = p.StartLeg() + 1;
      // The whole route is in view when the window starts at the first point without a lead-in and
      // the visible legs reach the last one. The title then needs no leg numbers.
      const bool whole = p.AtStartPoint() && p.LeadIn() <= 0 && p.StartLeg() + p.VisibleLegs() >= p.Legs();
      if (whole || p.CursorLeg() == kCursorBeyondEnd || p.Legs() == 0) {
        std::snprintf(text, sizeof text, "%s %d", GetUiMessage(text::kRoute), number);
      } else if (p.VisibleLegs() > 1) {
        // Legs are shown counted from 1. With start leg 2 and 3 visible legs, first is 3 and the
        // last is 2 + 3 = 5, giving "3-5".
        std::snprintf(text, sizeof text, "%s %d %s %d-%d", GetUiMessage(text::kRoute), number, GetUiMessage(text::kLegs),
                      first, p.StartLeg() + p.VisibleLegs());
      } else {
        std::snprintf(text, sizeof text, "%s %d %s %d", GetUiMessage(text::kRoute), number, GetUiMessage(text::kLeg),
                      first);
      }
      break;
    }
    case kProfileSourcePath: std::snprintf(text, sizeof text, "%s", GetUiMessage(text::kPathCheck)); break;
    default: {
      const int ring = p.SelectedRingIndex();
      // With a track point selected the title is that point's time; an index of -1 or one past the
      // copied times falls back to the general track title.
      if (ring >= 0 && size_t(ring) < p.trackTimes_.size()) {
        const auto fields = FormatUtcDateTimeFields(p.trackTimes_[size_t(ring)].week, p.trackTimes_[size_t(ring)].seconds);
        // The precision limits the copy to the field's own length, so no terminating zero is
        // needed.
        std::snprintf(text, sizeof text, "%.*s", int(fields.size()), fields.data());
      } else {
        std::snprintf(text, sizeof text, "%s", GetUiMessage(text::kTrackHistory));
      }
      break;
    }
  }
  // The title line holds at most 20 bytes, cut on a character boundary.
  CopyCut(title_, sizeof title_, text, 20);
  FormatProfileElevation(p.Minimum(), minimumText_);
  FormatProfileElevation(p.Maximum(), maximumText_);
  if (minimumValue_ != nullptr) minimumValue_->SetText(minimumText_);
  if (maximumValue_ != nullptr) maximumValue_->SetText(maximumText_);
}

int ElevationProfileScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgFocusGained) {
    if (calculating_ != nullptr) {
      TitledListScreen* box = calculating_;
      // Cleared before Destroy, so that a message arriving during the destruction, or the
      // destructor later, does not destroy the box a second time.
      calculating_ = nullptr;
      box->Destroy();
    }
    const int result = BasicScreen::Message(message);
    Repaint();
    return result;
  }
  // Typed characters skip the switch and go to the base class, as do keys it does not list.
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    switch (message.parameter) {
      case gui::kKeyZoomIn:
        // Zooming reports whether the view changed, so a zoom key at the end of the range costs no
        // drawing.
        if (profile_.ZoomIn()) Repaint();
        return 0;
      case gui::kKeyZoomOut:
        if (profile_.ZoomOut()) Repaint();
        return 0;
      case gui::kKeyLeft:
        profile_.KeyLeft();
        Repaint();
        return 0;
      case gui::kKeyRight:
        profile_.KeyRight();
        Repaint();
        return 0;
      // Swallowed here, so the base class does not see the menu key.
      case gui::kKeyMenu: return 0;
      default: break;
    }
  }
  return BasicScreen::Message(message);
}

void ElevationProfileScreen::Repaint() {
  Invalidate();
  Draw();
}

void ElevationProfileScreen::Draw() {
  if (gui::GuiDisplay::Instance() == nullptr) return;
  Display().BeginDraw(this);
  // The first drawing takes the view and title as the constructor left them. Later ones must count
  // the visible legs before making the title, since a route title names them.
  if (!firstDrawing_) {
    profile_.FindVisibleLegs();
    UpdateTitle();
  }
  firstDrawing_ = false;
  BasicScreen::Draw();
  DrawContent();
  Display().EndDraw();
}

void ElevationProfileScreen::DrawContent() {
  DrawProfileArea();
  // Route points carry their waypoint icons, path points share icon 0; roads and tracks get no
  // point symbols.
  if (profile_.Source().kind == kProfileSourceRoute) DrawPointSymbols(true);
  if (profile_.Source().kind == kProfileSourcePath) DrawPointSymbols(false);
}

void ElevationProfileScreen::DrawGraphFrame() {
  const ElevationProfile& p = profile_;
  const int left = p.Left();
  // With the top at 8 the height is 180 and a quarter 45, so the grid rows are 188, 143, 98, 53
  // and 8.
  const int quarter = p.GraphHeight() / 4;
  for (int k = 0; k <= 4; ++k) {
    const int y = kGraphBottom - k * quarter;
    for (int x = left; x < 233; x += 4) Display().Line(x, y, x + 1, y, gui::kColorDarkGray, 1);
  }
  // Taken from the rounded quarter and not from Top(), so the left axis ends on the top grid row
  // even when the height does not divide by 4.
  const int topRow = kGraphBottom - 4 * quarter;
  Display().Line(left, kGraphBottom, kGraphRight, kGraphBottom, gui::kColorDarkGray, kAxisWidth);
  Display().Line(left, kGraphBottom, left, topRow, gui::kColorDarkGray, kAxisWidth);
  char label[16];
  FormatProfileElevation(p.AxisTop(), label);
  Text(left, topRow - 8, label, gui::kColorBlack);
  FormatProfileElevation(p.AxisBottom(), label);
  Text(left, 190, label, gui::kColorBlack);
  Display().Line(left, 220, kGraphRight, 220, gui::kColorGray, 1);
  Display().Line(left, 212, left, 228, gui::kColorGray, 1);
  Display().Line(kGraphRight, 212, kGraphRight, 228, gui::kColorGray, 1);
  char span[32] = {};
  FormatDistanceValue(p.SpanLabelValue(), ReadSetting(setting::DistanceUnits), span);
  const int middle = p.MiddleColumn();
  // Centres the label counting 6 pixels a character: six characters start at middle - 18 + 6.
  Text(middle - 6 * int(std::strlen(span)) / 2 + 6, 212, span, gui::kColorBlack);
  Text(left, 232, title_, gui::kColorBlack);
}

// Builds the outline from left to right as one polygon, from the bottom left corner over the
// terrain to the bottom right corner, and finds the cursor's height on the way.
void ElevationProfileScreen::DrawProfileArea() {
  DrawGraphFrame();
  ElevationProfile& p = profile_;
  cursorInterpolated_ = false;
  lastWalkedLeg_ = -1;
  // A profile without legs shows just the frame; its points and span must not be used.
  if (p.Legs() <= 0) return;
  const float span = p.Span();
  const float half = span / 2;
  std::vector<gui::GuiPoint> polygon;
  polygon.reserve(kPolygonLimit);
  const int x0 = p.DistanceToX(p.LeadIn());
  polygon.push_back(Point(x0, kAreaBottom));
  auto add = [&](int x, int y) {
    // Keeps at most one point per column. After (50, 100), row 102 in column 50 is ignored, row 96
    // replaces the 100, and column 51 appends a point. The size test protects the bottom corner
    // from being moved.
    if (int(polygon.size()) >= kPolygonLimit - 1) return;
    gui::GuiPoint& last = polygon.back();
    if (x > last.x) polygon.push_back(Point(x, y));
    else if (x == last.x && std::abs(y - last.y) > 2 && polygon.size() > 1) last.y = int16_t(y);
  };
  // Metres from the graph's left edge, the empty lead-in included, so it compares directly with
  // span and half.
  float walked = p.LeadIn();
  int lastColumn = x0;
  // The maximum is raised to the minimum if it lies below, because std::clamp needs ordered
  // limits.
  const float minimum = p.Minimum(), maximum = std::max(p.Minimum(), p.Maximum());
  for (int j = p.StartLeg(); j < p.Legs() && walked < span; ++j) {
    lastWalkedLeg_ = j;
    double fromLon, fromLat;
    float fromElevation, length;
    // The view may start inside a leg, so the first leg runs from the view start over its
    // remaining length.
    if (j == p.StartLeg()) {
      fromLon = p.StartLongitude();
      fromLat = p.StartLatitude();
      fromElevation = p.StartElevation();
      length = p.StartRemaining();
      polygon.push_back(Point(x0, p.ElevationToY(fromElevation)));
    } else {
      fromLon = p.Longitude(j);
      fromLat = p.Latitude(j);
      fromElevation = p.Elevation(j);
      length = p.LegLength(j);
    }
    const float twoPixels = p.Pixels(2);
    // One sample for two pixels, at most 119. At 10 m per pixel a 500 m leg gets 25 samples and a
    // 5000 m leg 119 instead of 250. The limit is applied before the conversion to int, so a huge
    // quotient cannot overflow.
    const int count = twoPixels > 0 ? int(std::min<double>(std::floor(length / twoPixels), kProfileMaxSubSamples)) : 0;
    bool stepped = false;
    // Short legs gain nothing from sampling, and a track keeps to its own recorded heights.
    if (count > 4 && !p.IsTrack()) {
      std::vector<MapUnitPoint> samples(static_cast<size_t>(count));
      std::vector<double> lonLat(static_cast<size_t>(2 * count));
      std::vector<int16_t> values(size_t(count), kProfileNoElevation);
      // The map units' y is the negated latitude; the sign is turned back when the samples are
      // copied to lonLat.
      const MapUnitPoint ends[2] = {{fromLon, -fromLat}, {p.Longitude(j + 1), -p.Latitude(j + 1)}};
      if (MeasurePolyline(ends, 2, samples.data(), uint32_t(count)) >= 0) {
        for (int k = 0; k < count; ++k) {
          lonLat[size_t(2 * k)] = samples[size_t(k)].x;
          lonLat[size_t(2 * k + 1)] = -samples[size_t(k)].y;
        }
        // A leg the layer gives nothing for is drawn as one step below,
        // never from an unfilled buffer.
        if (ElevationProfile::LayerElevations(lonLat.data(), uint32_t(count), values.data()) != 0) {
          stepped = true;
          // The samples include both ends of the leg, so count samples make count - 1 gaps.
          const float sub = length / float(count - 1);
          // A sample without an elevation takes the height at the leg's start.
          float previous = std::clamp<float>(values[0] == kProfileNoElevation ? fromElevation : values[0], minimum, maximum);
          int previousRow = p.ElevationToY(previous);
          for (int k = 1; k < count && walked < span; ++k) {
            float value = values[size_t(k)] == kProfileNoElevation ? fromElevation : values[size_t(k)];
            value = std::clamp(value, minimum, maximum);
            const float before = walked;
            walked += sub;
            // The cursor stands half a span from the left edge. With half 1000, before 990 and sub
            // 20, t is 0.5, and heights 100 and 110 give 105. Storing it in the profile makes the
            // cursor line end on the drawn outline; the flag lets the first matching gap win.
            if (!cursorInterpolated_ && j == p.CursorLeg() && half >= before && half <= walked) {
              const float t = sub > 0 ? (half - before) / sub : 0;
              p.cursorTerrain_ = previous + (value - previous) * t;
              p.cursorShown_ = int16_t(p.cursorTerrain_);
              cursorInterpolated_ = true;
            }
            const int row = value == previous ? previousRow : p.ElevationToY(value);
            lastColumn = p.DistanceToX(walked);
            add(lastColumn, row);
            previous = value;
            previousRow = row;
          }
        }
      }
    }
    if (!stepped) {
      // An unsampled leg is one straight edge to its end point.
      walked += length;
      lastColumn = p.DistanceToX(walked);
      add(lastColumn, p.ElevationToY(p.Elevation(j + 1)));
    }
  }
  polygon.push_back(Point(lastColumn, kAreaBottom));
  // Three points mean that no leg reached a column of its own, so there is no area to fill.
  if (polygon.size() > 3) {
    const gui::GuiColor colour = gui::GuiColor(p.FillColour());
    Display().Polygon(polygon.data(), int(polygon.size()), Brush(colour, colour, true), 1);
  }
  DrawCursor();
  // A position on a leg the walk did not reach lies right of the graph.
  if (p.ProjectionLeg() >= 0 && p.ProjectionLeg() <= lastWalkedLeg_) DrawPositionSymbol();
}

void ElevationProfileScreen::DrawCursor() {
  const ElevationProfile& p = profile_;
  const int c = p.MiddleColumn();
  char label[16];
  FormatProfileElevation(p.CursorShownElevation(), label);
  const gui::GuiPoint triangle[3] = {Point(c - 4, kAreaBottom), Point(c + 6, kAreaBottom), Point(c + 1, kAreaBottom - 5)};
  // White under the red marks keeps the cursor readable on the fill.
  Display().Polygon(triangle, 3, Brush(gui::kColorWhite, gui::kColorWhite, true), 1);
  const int row = p.ElevationToY(p.CursorElevation());
  Display().Line(c, row - 1, c, kAreaBottom, gui::kColorWhite, 3);
  // Draws at least one dash, then goes up by 4 rows. For row 100 the last dash starts at 102 and
  // ends at 100.
  for (int k = 186;; k -= 4) {
    Display().Line(c + 1, k, c + 1, k - 2, gui::kColorRed, 2);
    if (!(k - 4 > row + 1)) break;
  }
  Text(c - 6 * int(std::strlen(label)) / 2 + 6, 190, label, gui::kColorRed);
}

void ElevationProfileScreen::DrawPositionSymbol() {
  const ElevationProfile& p = profile_;
  const int leg = p.ProjectionLeg();
  const float along = p.ProjectionDistance();
  float elevation = 0;
  if (p.IsTrack()) {
    // On a track the mark shows the current position, at its own height, and is left out while
    // track recording is off.
    if (ReadSetting(setting::TrackMode) == kTrackModeOff) return;
    elevation = p.PositionElevation();
  } else if (leg >= p.Legs()) {
    elevation = p.Elevation(p.Legs());
  } else {
    double lon = 0, lat = 0;
    elevation = p.ElevationAlongLeg(leg, along, false, lon, lat);
  }
  float distance = 0;
  if (leg == p.StartLeg()) {
    // The part of the leg left of the view start. With a 1000 m leg and 400 m remaining it is 600:
    // a position at 700 lies 100 m after the lead-in, one at 500 is out of view.
    const float before = p.LegLength(leg) - p.StartRemaining();
    if (along < before) return;
    distance = p.LeadIn() + along - before;
  } else if (leg > p.StartLeg()) {
    // For a later leg, add the rest of the start leg, the whole legs between and the way into the
    // position's own leg.
    distance = p.LeadIn() + p.StartRemaining();
    for (int j = p.StartLeg() + 1; j < leg; ++j) distance += p.LegLength(j);
    distance += along;
  } else {
    return;
  }
  if (distance > p.Span()) return;
  int x = p.DistanceToX(distance);
  if (x > 233 && x < 238) x = 231;
  int y = p.ElevationToY(elevation);
  if (y - p.Top() < 8) y = p.Top() + 8;
  if (y > 180) y = 180;
  // Near the side edges the sprite is left out, as it would reach outside the graph.
  if (x >= 9 && x <= 230) {
    const bool cursorView = !p.IsTrack() && IsMapCursorMode();
    const MapBitmap& image = cursorView ? CursorSpriteImage(0) : PositionMarkerImage(kNoHeadingSector);
    DrawCentredSprite(image, x, y);
  }
  if (x - p.Left() <= 8) {
    // A sprite near the left edge can spill over the axis: clear the columns beside it, then draw
    // the axis again.
    Display().Line(0, kGraphBottom, 0, kGraphBottom - p.GraphHeight(), gui::kColorWhite, 4);
    Display().Line(p.Left(), kGraphBottom, p.Left(), kGraphBottom - p.GraphHeight(), gui::kColorDarkGray, 2);
  }
}

void ElevationProfileScreen::DrawPointSymbols(bool route) {
  const ElevationProfile& p = profile_;
  if (p.Legs() <= 0) return;
  int lastX = -1;
  auto symbol = [&](int i, float distance) {
    const int x = p.DistanceToX(distance);
    // Points are visited from left to right; one that falls on the column of the last drawn icon
    // is skipped.
    if (x <= lastX) return;
    const gui::GuiBitmap& icon = BuiltInWaypointIcon(route ? p.Icon(i) : 0);
    const int y = p.ElevationToY(p.Elevation(i));
    // The icon stands centred over its point, moved in where that would
    // cut it: the ends of the profile lie on the graph's edges, the
    // highest points just under its top.
    const int left = std::clamp(x - icon.width / 2, p.Left() + kAxisWidth, kGraphRight - icon.width + 1);
    const int top = std::max(y - icon.height - 1, p.Top());
    Display().Bitmap(left, top, icon);
    lastX = x;
  };
  // The start point has an icon just when the view begins at the profile's first point; otherwise
  // the first candidate is the end of the start leg.
  if (p.AtStartPoint()) symbol(p.StartLeg(), p.LeadIn());
  float distance = p.LeadIn() + p.StartRemaining();
  const int last = p.StartLeg() + p.VisibleLegs();
  for (int i = p.StartLeg() + 1; i <= last && i <= p.Legs(); ++i) {
    if (distance > p.Span()) break;
    symbol(i, distance);
    // Leg i leads from point i to point i + 1, so the last point has no leg whose length could be
    // read.
    if (i < p.Legs()) distance += p.LegLength(i);
  }
}

}  // namespace ostrel
