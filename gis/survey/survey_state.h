// State of the survey screens for the whole run, shared by the survey
// screen, the survey settings, the site-ID counter, the device status monitor
// and the raw-data recorder: one object with a reset.
//
// Three flags are read on other threads and are atomic:
//  - recording active: the survey screen's recording session runs; the
//    device status monitor watches external power while it is set;
//  - occupation active: an occupation is running (the raw-data recorder
//    takes the occupation kind of a kinematic survey from it);
//  - add site as control point: the survey settings marked the next site to
//    be added to the control points; the raw-data recorder adds it when the
//    occupation's site is set and clears the mark.
// Everything else belongs to the GUI thread.
#pragma once
#include <atomic>
#include <cstdint>

namespace ostrel {

class SurveyScreen;

inline constexpr int kSurveySiteIdRoom = 6;  // at most 4 characters and a zero

struct SurveyState {
  SurveyScreen* currentScreen = nullptr;  // the open survey screen
  bool running = false;                   // a survey screen started the recording and is open
  std::atomic<bool> recordingActive{false};
  std::atomic<bool> occupationActive{false};
  std::atomic<bool> addSiteAsControlPoint{false};
  uint8_t buttonFocus = 0;          // 0 the left button keeps the focus, 1 the right one
  int16_t occupationSeconds = 0;    // time on site of a normal occupation
  int16_t barOccupationSeconds = 0; // time on site of one initialised with the bar
  char chosenSiteId[kSurveySiteIdRoom] = {};
  char lastSiteId[kSurveySiteIdRoom] = {};
  char siteReferenceId[kSurveySiteIdRoom] = "0000";
  bool siteReferenceActive = false;
  bool staticSiteConfirmed = false;
  bool settingsOpenedBefore = false;  // the survey settings opened once since start
};

// The one survey state (GUI thread, except the atomic flags).
SurveyState& Survey();
// Back to the start values, the site-ID counter's occupation state included.
void ResetSurveyState();

// Copies at most 4 characters of a site ID into a state field.
void SetSurveySiteIdField(char (&field)[kSurveySiteIdRoom], const char* text);

bool IsSurveyRecordingActive();
void SetSurveyRecordingActive(bool active);

bool IsOccupationActive();
void SetOccupationActive(bool active);

bool IsAddSiteAsControlPoint();
void SetAddSiteAsControlPoint(bool on);

}  // namespace ostrel
