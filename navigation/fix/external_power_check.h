// The navigation engine's external-power check, which the status monitor
// and the survey screens call: reports whether the device runs on external
// power, and clears the external-power bit of the map view's two flag
// words.
#pragma once

namespace ostrel {

// 1 on external power (or when the power status cannot be read), else 0.
int IsExternalPowerConnected();

}  // namespace ostrel
