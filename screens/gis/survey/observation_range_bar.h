// The survey screen's observation range bar (117 x 33 pixels at its
// origin): the observation monitor's status byte shown as a distance range.
// Lines along the top and left edges; the level (bit 8: 100, else 4: 75,
// else 2: 50, else 1: 25, else 0) as a bar when it is above 10; a centred
// label of the range, in kilometres when the antenna height unit is metres
// ("0 KM" ... "20+ KM"), else in miles ("0 MI" ... "12+ MI"). Redraws on
// every 11th periodic tick and on focus gain.
#pragma once
#include <cstdint>

#include "screens/gis/survey/survey_gauge.h"

namespace ostrel {

// The level 0, 25, 50, 75 or 100 of a status byte.
int ObservationRangeLevel(int8_t status);
// The label of a level (0, 25, 50, 75, 100) in the unit of AntennaHeightUnit.
const char* ObservationRangeLabel(int level);

class ObservationRangeBar : public SurveyGauge {
 public:
  explicit ObservationRangeBar(gui::GuiPoint origin);

 protected:
  void DrawContent(gui::GuiDisplay& display) override;
  // The observation monitor's status byte.
  virtual int8_t StatusByte() const;
};

}  // namespace ostrel
