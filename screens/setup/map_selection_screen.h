// The choice of the detail and base maps. So far only its frame stands:
// the "Change Map" screen with its close button, which keeps its two
// arguments (the stored value and the root filter) and closes on ESC. The
// caller adds it to the desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class MapSelectionScreen : public TitledScreen {
 public:
  MapSelectionScreen(int storedValue, int rootFilter);
  int StoredValue() const { return storedValue_; }
  int RootFilter() const { return rootFilter_; }

 private:
  int storedValue_;
  int rootFilter_;
};

}  // namespace ostrel
