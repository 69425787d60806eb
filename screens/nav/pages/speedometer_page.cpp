/*
 * Shows four navigation values above a half-circle speed dial and keeps both current. The periodic
 * message drives it: the page formats its texts, has the dial read the velocity and move its
 * range, needle and band, and then redraws. The dial's drawing reads what that step stored, so
 * extra repaints do not make the range fall faster. Tick and label positions are worked out once,
 * in the dial's constructor, from a shared table of directions.
 */
#include "screens/nav/pages/speedometer_page.h"

#include <algorithm>
#include <cmath>

#include "frame/base/atomic_section.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/degree_tables.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/format/nav_field_format.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/pages/position_pages.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/nav/pages/data_field_box.h"
#include "screens/nav/pages/field_page.h"
#include "ui/widgets/sector_drawing.h"
#include "ui/base/standard_fonts.h"
#include "screens/nav/pages/page_common.h"

namespace ostrel {
namespace {

using gui::GuiPoint;
using gui::GuiRect;

// The row's factor gives units per second, 3600 makes that units per hour, and 180 is the
// resolution. With a factor of 0.001, 10 m/s becomes 6480, which is 36 x 180.
constexpr double kSpeedScale = 648000.0;  // 3600 s x 180
constexpr int kFieldsBottom = 141;
constexpr int kOdometerHeight = 58;
constexpr int kOdometerInset = 4;
constexpr int kRangeSlack = 3;
// The level loses a 64th of itself per step, in whole numbers: 8200 falls by 128 to 8072, which
// already selects the 8100 scale. Below 64 the share is 0 and the level stands still, well inside
// the first range.
constexpr int kRangeFall = 64;
// Rows from the dial's bottom to the centre of its circle.
constexpr int kCentreRise = 6;

// The boxes by field: the left column top to bottom, then the right one.
constexpr GuiRect kSpeedometerBoxRects[SpeedometerPage::kFieldCount] = {
    GuiRect(2, 34, 117, 86), GuiRect(2, 88, 117, 140), GuiRect(121, 34, 237, 86), GuiRect(121, 88, 237, 140)};

// The tick directions, 180 degrees down to 0 in steps of 20, in single
// precision.
struct TickDirections {
  float cosine[SpeedometerDial::kTickCount];
  float sine[SpeedometerDial::kTickCount];
  TickDirections() {
    for (int i = 0; i < SpeedometerDial::kTickCount; ++i) {
      const double theta = (180.0 - 20.0 * i) * kDegToRad;
      cosine[i] = float(std::cos(theta));
      sine[i] = float(std::sin(theta));
    }
  }
};

const TickDirections& Directions() {
  static const TickDirections directions;
  return directions;
}

}  // namespace

// The labels sit at every second tick, 40 degrees apart, so neighbours differ by two ninths of the
// full scale: 10 on the scale of 45. An entry has room for three characters and the terminator, so
// a fifth label of 1280 would not fit the last row.
const char SpeedRangeLabels[7][5][4] = {
    {"0", "2", "4", "6", "8"},         {"0", "10", "20", "30", "40"},    {"0", "20", "40", "60", "80"},
    {"0", "40", "80", "120", "160"},   {"0", "80", "160", "240", "320"}, {"0", "160", "320", "480", "640"},
    {"0", "320", "640", "960", ""}};

int RoundToNearest(float value) { return int(std::round(value)); }

// ---- dial -----------------------------------------------------------------

SpeedometerDial::SpeedometerDial(const GuiRect& rect) : gui::GuiWindow(rect, 0, gui::kFrameSunk) {
  ClearStatus(gui::kStatusAcceptsFocus);
  // A virtual call from the base constructor could not reach this class's BaseClient, so the
  // client area is set up here, before ClientRect is read.
  InitClient();
  const GuiRect c = ClientRect();
  const int h = c.bottom - c.top;
  const float rim = float(h - kCentreRise);
  const int xc = (c.left + c.right) / 2;
  const int yc = c.bottom - kCentreRise;
  const TickDirections& t = Directions();
  // Screen rows grow downwards, so the sine is subtracted to put the ticks above the centre.
  auto at = [&](float r, int i) {
    return GuiPoint{int16_t(xc + RoundToNearest(r * t.cosine[i])), int16_t(yc - RoundToNearest(r * t.sine[i]))};
  };
  for (int i = 0; i < kTickCount; ++i) {
    const bool major = i % 2 == 0;
    const GuiPoint outer = at(rim, i);
    const GuiPoint inner = at(float(major ? h - 26 : h - 20), i);
    ticks_[size_t(i)] = Tick{outer.x, outer.y, inner.x, inner.y};
    if (major) labelPoints_[size_t(i / 2)] = at(float(h - 38), i);
  }
  Update();
}

GuiRect SpeedometerDial::BaseClient() const { return InnerRect().Inflated(-2); }

int32_t SpeedometerDial::ScaledSpeed(float factor, float speed) {
  const double v = double(factor) * double(speed) * kSpeedScale;
  // The negated test also catches a non-number, which fails every comparison. The upper limit is
  // applied before the cast, because converting a double too large for int32_t is undefined.
  if (!(v > 0.0)) return 0;  // negative, zero or not a number
  return int32_t(std::min(v, double(SpeedRanges.back())));
}

const char* SpeedometerDial::UnitName(int32_t speedUnits) {
  // The names of the speed unit table's rows, repaired as the table is.
  static constexpr const char* kNames[kSpeedUnitRows] = {"KT", "MPH", "KPH", "MPH"};
  // The row's offset in the table is the index of its name, so SpeedUnitRowAt must return a
  // reference into SpeedUnitTable itself, and the names must keep the order of its rows.
  return kNames[&SpeedUnitRowAt(speedUnits) - SpeedUnitTable];
}

void SpeedometerDial::DrawLabel(gui::GuiDisplay& d, GuiPoint centre, const char* text) {
  const gui::GuiFont* font = DefaultTextFont();
  d.DrawText(centre.x - d.TextWidth(text, font) / 2, centre.y - d.TextHeight(font) / 2, text,
             gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0}, font);
}

void SpeedometerDial::Update() {
  VelocityRecord velocity{};
  units_ = ReadSetting(setting::SpeedUnits);
  velocityValid_ = GetVelocity(velocity) != 0;
  range_ = 0;
  needleAngle_ = kPi;
  bandStart_ = 180.0f;
  // Without a velocity the needle rests at the zero end of the first range, but rangeValue_ is
  // kept, so the dial goes on from its old level when the velocity returns.
  if (!velocityValid_) return;
  const float factor = SpeedUnitRowAt(units_).factor;
  const int32_t a = ScaledSpeed(factor, velocity.speed);
  const int32_t b = ScaledSpeed(factor, velocity.speedCopy);
  const int32_t m = std::max(a, b);
  if (m < rangeValue_ - kRangeSlack) {
    rangeValue_ -= rangeValue_ / kRangeFall;
  } else {
    rangeValue_ = m + kRangeSlack;
  }
  // The highest range is the fallback: the speed is held to 259200, and with the slack the level
  // can reach 259203, which no full scale exceeds.
  range_ = int(SpeedRanges.size()) - 1;
  for (size_t k = 0; k < SpeedRanges.size(); ++k) {
    if (SpeedRanges[k] > rangeValue_) {
      range_ = int(k);
      break;
    }
  }
  const int32_t full = SpeedRanges[size_t(range_)];
  // The range falls slowly, so it can drop below the speed: the needle and
  // the band then stay at the scale's end instead of running round into the
  // lower half circle.
  needleAngle_ = kPi - (kPi / full) * std::min(a, full);
  // Whole-number division gives whole degrees: 4050 on the scale of 8100 puts the band's start at
  // 90. The product stays below 47 million and fits 32 bits.
  bandStart_ = float(180 - std::min(b, full) * 180 / full);
}

void SpeedometerDial::Draw() {
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  gui::GuiWindow::Draw();
  gui::GuiDisplay& d = scope.Display();
  const GuiRect c = ClientRect();
  const int h = c.bottom - c.top;
  const int rim = h - kCentreRise;
  const int cx = (c.left + c.right) / 2;
  const int cy = c.bottom - kCentreRise;

  DrawArc(d, this, cx, cy, rim, 0.0f, 180.0f, gui::kColorGray, 1);
  if (velocityValid_) {
    for (int r = rim - 1; r >= rim - 3; --r) DrawArc(d, this, cx, cy, r, bandStart_, 180.0f, gui::kColorRed, 1);
  }
  double s = 0, co = 0;
  SinCosByDegreeTable(needleAngle_, s, co);
  d.Line(cx, c.bottom - 7, int(rim * co + cx), int((c.bottom - kCentreRise) - rim * s), gui::kColorRed, 3);
  DrawArc(d, this, cx, cy, 6, 0.0f, 180.0f, gui::kColorGreen, 12);
  for (const Tick& t : ticks_) d.Line(t.x1, t.y1, t.x2, t.y2, gui::kColorGreen, 1);
  for (int j = 0; j < kLabelCount; ++j) DrawLabel(d, labelPoints_[size_t(j)], SpeedRangeLabels[range_][j]);
  const char* unit = UnitName(units_);
  const gui::GuiFont* font = ListRowFont();
  d.DrawText(c.right - d.TextWidth(unit, font), c.top, unit, gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0},
             font);
}

// ---- page -----------------------------------------------------------------

SpeedometerPage::SpeedometerPage() : walk_(setting::SpeedometerPageFields) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  // The boxes are numbered column by column, while the walk goes row by row, so fields 1 and 2
  // change places.
  walk_.SetOrder({0, 2, 1, 3});
  walk_.LoadKinds();
  FormatDestinationCaption(caption_, sizeof caption_);
  Add(new ShortCaption(caption_, this, CaptionBar::kStylePlain), false);
  const GuiRect c = ClientRect();
  odometer_ = std::make_unique<DataFieldBox>(
      GuiRect(c.left + kOdometerInset, c.bottom - kOdometerHeight, c.right - kOdometerInset, c.bottom - kOdometerInset),
      odometerText_, this);
  odometer_->HeaderPrompt()->SetText(GetUiMessage(text::kTripOdometer));
  // The kinds must be loaded before the values are formatted from them, and the boxes are then
  // made over texts already filled in. The second LoadKinds below runs with the boxes attached to
  // the walk.
  UpdateValues();
  for (int i = 0; i < kFieldCount; ++i) {
    auto* box = new DataFieldBox(kSpeedometerBoxRects[i], values_[i], this);
    Add(box, false);
    walk_.SetBox(i, box);
  }
  dial_ = new SpeedometerDial(GuiRect(c.left, kFieldsBottom, c.right, c.bottom - kOdometerHeight).Inflated(-1));
  Add(dial_, false);
  walk_.LoadKinds();
}

// Defined here because the header only declares DataFieldBox, and the unique_ptr needs the
// complete type to delete it.
SpeedometerPage::~SpeedometerPage() = default;

void SpeedometerPage::UpdateValues() {
  FormatTripOdometer(TripOdometerMetres(), ReadSetting(setting::DistanceUnits), odometerText_);
  FormatFieldValues(walk_, values_, kFieldCount);
}

void SpeedometerPage::Draw() {
  if (!IsVisible()) return;
  NavPageScreen::Draw();
}

int SpeedometerPage::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgPeriodic) {
    UpdateValues();
    dial_->Update();
    Invalidate();
    Redraw();
    return 0;
  }
  if (walk_.HandleDrawnPageMessage(message, this, kMenuSpeedometer)) return 0;
  return NavPageScreen::Message(message);
}

}  // namespace ostrel
