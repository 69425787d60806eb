// State of the survey screens shared with the rest of the program: flags the
// survey screen and the survey settings set, read by the device status
// monitor and the raw-data recorder. Any thread may read them.
//  - survey recording active: the survey screen's recording session runs;
//    the device status monitor watches external power while it is set;
//  - occupation active: an occupation is running (the raw-data recorder
//    takes the occupation kind of a kinematic survey from it);
//  - add site as control point: the survey settings marked the next site to
//    be added to the control points; the raw-data recorder adds it when the
//    occupation's site is set and clears the mark.
#pragma once

namespace ostrel {

bool IsSurveyRecordingActive();
void SetSurveyRecordingActive(bool active);

bool IsOccupationActive();
void SetOccupationActive(bool active);

bool IsAddSiteAsControlPoint();
void SetAddSiteAsControlPoint(bool on);

}  // namespace ostrel
