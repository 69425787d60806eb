#include "gis/survey/survey_state.h"

#include <atomic>

namespace ostrel {
namespace {

std::atomic<bool> surveyRecordingActive{false};
std::atomic<bool> occupationActive{false};
std::atomic<bool> addSiteAsControlPoint{false};

}  // namespace

bool IsSurveyRecordingActive() { return surveyRecordingActive.load(); }

void SetSurveyRecordingActive(bool active) { surveyRecordingActive.store(active); }

bool IsOccupationActive() { return occupationActive.load(); }

void SetOccupationActive(bool active) { occupationActive.store(active); }

bool IsAddSiteAsControlPoint() { return addSiteAsControlPoint.load(); }

void SetAddSiteAsControlPoint(bool on) { addSiteAsControlPoint.store(on); }

}  // namespace ostrel
