// GridSetupScreen: the spacing, columns, rows and heading of a grid feature
// type before its points are laid out. So far only its frame stands: a
// titled screen "Grid Setup" that closes on ESC. The caller adds it to the
// desktop.
#pragma once
#include <cstdint>

#include "ui/titled_screen.h"

namespace ostrel {

class GridSetupScreen : public TitledScreen {
 public:
  explicit GridSetupScreen(int32_t typeIndex);
  int32_t TypeIndex() const { return typeIndex_; }

 private:
  int32_t typeIndex_;
};

}  // namespace ostrel
