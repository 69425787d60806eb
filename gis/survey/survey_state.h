// State of the survey screen shared with the rest of the program. So far only
// the recording flag exists: set while the survey screen's recording session
// runs; the device status monitor watches external power while it is set.
#pragma once

namespace ostrel {

bool IsSurveyRecordingActive();
void SetSurveyRecordingActive(bool active);

}  // namespace ostrel
