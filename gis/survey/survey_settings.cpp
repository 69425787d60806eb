/*
 * Reads survey settings from the store at each call and replaces unusable values before the
 * screens see them.
 */
#include "gis/survey/survey_settings.h"

#include <algorithm>

#include "frame/settings/settings_store.h"

namespace ostrel {

int16_t SurveyModeNow() {
  const int16_t mode = ReadSetting(setting::SurveyModeSetting);
  if (mode >= kSurveyStatic && mode <= kSurveyStopAndGo) return mode;
  // The mode alone is repaired in the store; the other readers just substitute a value.
  WriteSetting(setting::SurveyModeSetting, kSurveyStatic);
  return kSurveyStatic;
}

bool IsSurveyInitMode(int value) { return value >= kSurveyInitNone && value <= kSurveyInitKnown; }

SurveyInitMode SurveyInitModeNow() {
  const int16_t mode = ReadSetting(setting::SurveyControlSetting);
  return IsSurveyInitMode(mode) ? mode : kSurveyInitNone;
}

int SurveyRecordIntervalNow() {
  const int interval = ReadSetting(setting::SurveyRecordInterval);
  return interval == 0 || interval > kSurveyLongestInterval ? kSurveyDefaultInterval : interval;
}

int16_t BoundedTimeOnSite(int seconds, int fallback) {
  if (seconds <= 0) seconds = fallback;
  // The fallback is clamped as well, so a fallback of 0 gives 1; the upper limit of 9999 fits
  // int16_t.
  return static_cast<int16_t>(std::clamp(seconds, 1, kSurveyLongestTimeOnSite));
}

}  // namespace ostrel
