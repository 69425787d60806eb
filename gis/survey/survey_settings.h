// The survey's settings as the survey screens read them: every value that a
// damaged MEMORY.DAT or a PC could leave out of range is read as a value the
// screens can work with.
//  - SurveyModeSetting outside 20..22 is static (20), written back;
//  - SurveyControlSetting (the SurveyInitMode) outside 28..30 is <None>;
//  - SurveyRecordInterval 0 or above 120 is 10 s;
//  - SurveyTimeSetting of 0 or less is 15 s; times on site stay in 1..9999.
#pragma once
#include <cstdint>

namespace ostrel {

// The survey modes (the values of SurveyModeSetting).
inline constexpr int16_t kSurveyStatic = 20;
inline constexpr int16_t kSurveyKinematic = 21;
inline constexpr int16_t kSurveyStopAndGo = 22;

// The initialisation of a kinematic or stop-and-go occupation (the values
// of SurveyControlSetting).
using SurveyInitMode = int16_t;
inline constexpr SurveyInitMode kSurveyInitNone = 28;
inline constexpr SurveyInitMode kSurveyInitBar = 29;
inline constexpr SurveyInitMode kSurveyInitKnown = 30;

// The units of the antenna height (the values of AntennaHeightUnit).
inline constexpr int16_t kAntennaUnitIntFeet = 1;
inline constexpr int16_t kAntennaUnitUsFeet = 2;
inline constexpr int16_t kAntennaUnitMetres = 3;

inline constexpr int kSurveyDefaultInterval = 10;
inline constexpr int kSurveyLongestInterval = 120;
inline constexpr int kSurveyDefaultTimeOnSite = 15;
inline constexpr int kSurveyLongestTimeOnSite = 9999;

// SurveyModeSetting, a value outside 20..22 written back as 20.
int16_t SurveyModeNow();
// SurveyControlSetting, a value outside 28..30 read as <None>.
SurveyInitMode SurveyInitModeNow();
bool IsSurveyInitMode(int value);
// SurveyRecordInterval in seconds, 0 or above 120 read as 10.
int SurveyRecordIntervalNow();
// A time on site kept within 1..9999; 0 or less gives the fallback.
int16_t BoundedTimeOnSite(int seconds, int fallback);

}  // namespace ostrel
