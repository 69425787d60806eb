/*
 * Shows the observation monitor's status byte as a bar and a distance label. DrawContent turns the
 * byte into a level once and uses that level for both, so they agree.
 */
#include "screens/gis/survey/observation_range_bar.h"

#include "frame/settings/settings_store.h"
#include "gis/raw/observation_monitor.h"
#include "gis/survey/survey_settings.h"

namespace ostrel {
namespace {

constexpr int kRangeGaugeWidth = 116;
constexpr int kRangeBarSpan = 44;  // pixels from the bar's left edge at level 100
constexpr int kLowestShownLevel = 10;
constexpr const char* kKilometres[] = {"0 KM", "5 KM", "10 KM", "15 KM", "20+ KM"};
constexpr const char* kMiles[] = {"0 MI", "3 MI", "6 MI", "9 MI", "12+ MI"};

}  // namespace

int ObservationRangeLevel(int8_t status) {
  // The highest of the four low bits wins, and higher bits are ignored. Status 6 has bits 4 and 2
  // set and gives level 75: a bar ending at x 37 and the label "15 KM" or "9 MI".
  const auto bits = static_cast<uint8_t>(status);
  if (bits & 8) return 100;
  if (bits & 4) return 75;
  if (bits & 2) return 50;
  if (bits & 1) return 25;
  return 0;
}

const char* ObservationRangeLabel(int level) {
  // A level between two steps takes the lower one, so 60 is labelled as 50.
  const int step = level >= 100 ? 4 : level >= 75 ? 3 : level >= 50 ? 2 : level >= 25 ? 1 : 0;
  return ReadSetting(setting::AntennaHeightUnit) == kAntennaUnitMetres ? kKilometres[step] : kMiles[step];
}

ObservationRangeBar::ObservationRangeBar(gui::GuiPoint origin) : SurveyGauge(origin, kRangeGaugeWidth, true) {}

int8_t ObservationRangeBar::StatusByte() const { return GetObservationMonitorFlag(); }

void ObservationRangeBar::DrawContent(gui::GuiDisplay& display) {
  DrawLine(display, 0, 0, 111, 0);
  DrawLine(display, 0, 0, 0, 30);
  const int level = ObservationRangeLevel(StatusByte());
  if (level > kLowestShownLevel) Fill(display, 4, 4, 4 + level * kRangeBarSpan / 100, 28, kGaugeColour);
  DrawCentredLabel(display, ObservationRangeLabel(level));
}

}  // namespace ostrel
