/*
 * Draws the power source and charge, asking the device for both at each draw. External power takes
 * the place of the whole battery picture.
 */
#include "screens/gis/survey/battery_gauge.h"

#include <algorithm>

#include "frame/device/device_power.h"

namespace ostrel {
namespace {
constexpr int kGaugeWidth = 118;
constexpr int kBarSpan = 102;  // pixels from the frame's left edge at 100 %
}  // namespace

BatteryGauge::BatteryGauge(gui::GuiPoint origin) : SurveyGauge(origin, kGaugeWidth, true) {}

void BatteryGauge::DrawContent(gui::GuiDisplay& display) {
  externalPower_ = uint8_t(IsOnExternalPower() != 0);
  if (externalPower_) {
    DrawPlug(display);
    return;
  }
  Outline(display, 4, 4, 106, 28);
  Outline(display, 106, 14, 113, 20);
  if (!IsBatteryStateKnown()) return;
  // Division drops the fraction: 873 permille gives 87 %, a bar 88 pixels wide ending at x 92. At
  // 100 % it ends at 106, the frame's right edge. 99 permille gives 9 % and the low colour.
  const int percent = std::clamp(GetBatteryPermille() / 10, 0, 100);
  Fill(display, 4, 4, 4 + percent * kBarSpan / 100, 28, percent < kLowPercent ? kLowColour : kGaugeColour);
}

void BatteryGauge::DrawPlug(gui::GuiDisplay& display) const {
  Fill(display, 24, 2, 33, 14, kGaugeColour);
  Fill(display, 34, 5, 37, 6, kGaugeColour);
  Fill(display, 34, 10, 37, 11, kGaugeColour);
  Fill(display, 22, 4, 23, 12, kGaugeColour);
  DrawLine(display, 13, 8, 21, 8);
  DrawLine(display, 13, 8, 13, 14);
  DrawLine(display, 9, 14, 13, 14);
}

}  // namespace ostrel
