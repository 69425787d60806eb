#include "navigation/navigation_state.h"

namespace ostrel {

void InitNavigationState(int /*mode*/) {}

}  // namespace ostrel
