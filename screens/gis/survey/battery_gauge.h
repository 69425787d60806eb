// The survey screen's battery gauge (119 x 33 pixels at its origin): on
// battery, a frame with a terminal and a bar of the charge, black, or red
// below 10 %; no bar while the charge cannot be read (an unknown battery
// never shows low). On external power a plug symbol instead. Redraws on
// every 11th periodic tick and on focus gain.
#pragma once
#include <cstdint>

#include "screens/gis/survey/survey_gauge.h"

namespace ostrel {

class BatteryGauge : public SurveyGauge {
 public:
  static constexpr gui::GuiColor kLowColour = gui::kColorRed;
  static constexpr int kLowPercent = 10;

  explicit BatteryGauge(gui::GuiPoint origin);
  bool OnExternalPower() const { return externalPower_ != 0; }

 protected:
  void DrawContent(gui::GuiDisplay& display) override;

 private:
  void DrawPlug(gui::GuiDisplay& display) const;

  uint8_t externalPower_ = 0;  // refreshed at every draw
};

}  // namespace ostrel
