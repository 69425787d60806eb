// The navigation update after every fix: follows the current target (Goto,
// backtrack leg or the active route leg), advances route and backtrack legs
// when the turn point is passed, raises the arrival and cross-track alarms
// and publishes the navigation solution. Runs on the receiver link thread
// or, during simulation, on the GUI thread. The target is read under
// GlobalDataLock; the alarms are raised outside it; a result for a target
// that changed meanwhile is dropped (see nav_solution.h).
#pragma once

namespace ostrel {

void UpdateNavigationOnFix();

}  // namespace ostrel
