// The links: the receiver link's recorders, which the GIS fills, stay empty.
#include "comm/receiver/state/receiver_recorders.h"
#include "tests/hooks/suite_hooks.h"

namespace ostrel::testing {

bool InstallCommSuiteHooks() {
  SetReceiverRecorders({});
  return InstallNavigationSuiteHooks();
}

}  // namespace ostrel::testing
