// The tests' helper, which may build on frame/.
#include "tests/support/helper.h"

#include "frame/base/base.h"

namespace probe {

int SupportValue() { return BaseValue() + kSupportValue; }

}  // namespace probe
