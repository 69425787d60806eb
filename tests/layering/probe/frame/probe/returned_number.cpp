// A text number returned by a function whose result GetUiMessage takes:
// the check finds it. The sentinel -1 is no text number.
#include "frame/base/base.h"

namespace probe {

int OneDatumMessage(int grid) {
  switch (grid) {
    case 2: return 589;
    default: return -1;
  }
}

const char* OneDatumText(int grid) { return GetUiMessage(OneDatumMessage(grid)); }

}  // namespace probe
