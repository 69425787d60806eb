// The navigation engine's external-power check, which the status monitor
// calls while a survey records: it always reports external power and clears
// the external-power bit of the map view's two flag words.
#pragma once

namespace ostrel {

int IsExternalPowerConnected();  // 1

}  // namespace ostrel
