#include "gis/survey/survey_state.h"

#include <atomic>

namespace ostrel {
namespace {

std::atomic<bool> surveyRecordingActive{false};

}  // namespace

bool IsSurveyRecordingActive() { return surveyRecordingActive.load(); }

void SetSurveyRecordingActive(bool active) { surveyRecordingActive.store(active); }

}  // namespace ostrel
