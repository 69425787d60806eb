/*
 * Keeps the survey screens' shared state in one static object, handed out by reference through
 * Survey. The accessors at the end wrap the three atomic flags, so other threads can use them
 * without touching the plain fields.
 */
#include "gis/survey/survey_state.h"

#include <cstring>

#include "gis/survey/site_id_counter.h"
#include "frame/language/text_cut.h"

namespace ostrel {

SurveyState& Survey() {
  static SurveyState state;
  return state;
}

void ResetSurveyState() {
  SurveyState& s = Survey();
  // The fields are reset one by one because the atomic members make the struct non-assignable. The
  // three flags are separate stores, so another thread may see one cleared before the next.
  s.currentScreen = nullptr;
  s.running = false;
  s.recordingActive.store(false);
  s.occupationActive.store(false);
  s.addSiteAsControlPoint.store(false);
  s.buttonFocus = 0;
  s.occupationSeconds = 0;
  s.barOccupationSeconds = 0;
  std::memset(s.chosenSiteId, 0, sizeof s.chosenSiteId);
  std::memset(s.lastSiteId, 0, sizeof s.lastSiteId);
  SetSurveySiteIdField(s.siteReferenceId, "0000");
  s.siteReferenceActive = false;
  s.staticSiteConfirmed = false;
  s.settingsOpenedBefore = false;
  SetSiteStepsTaken(0);
  SetOccupationEpochBase(0);
}

void SetSurveySiteIdField(char (&field)[kSurveySiteIdRoom], const char* text) {
  // The room of 6 less 2 gives the limit of 4 characters; a null text empties the field.
  CopyCut(field, sizeof field, text ? text : "", kSurveySiteIdRoom - 2);
}

bool IsSurveyRecordingActive() { return Survey().recordingActive.load(); }

void SetSurveyRecordingActive(bool active) { Survey().recordingActive.store(active); }

bool IsOccupationActive() { return Survey().occupationActive.load(); }

void SetOccupationActive(bool active) { Survey().occupationActive.store(active); }

bool IsAddSiteAsControlPoint() { return Survey().addSiteAsControlPoint.load(); }

void SetAddSiteAsControlPoint(bool on) { Survey().addSiteAsControlPoint.store(on); }

}  // namespace ostrel
