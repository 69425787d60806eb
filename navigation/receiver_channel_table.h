// What the data fields need of the receiver's channel table: how many of
// its 14 channels track a satellite (state 3 or 5), counted inside the
// atomic section. The receiver link defines it; until it is linked in, this
// default answers 0 (searching for the first satellite).
#pragma once

namespace ostrel {

int CountTrackingChannels();

}  // namespace ostrel
