// A desktop file on test code: the check must find the include.
#include "tests/support/helper.h"

namespace probe {

int DesktopOnSupport() { return kSupportValue; }

}  // namespace probe
