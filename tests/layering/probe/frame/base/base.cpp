#include "frame/base/base.h"

namespace probe {

int BaseValue() { return 7; }

}  // namespace probe
