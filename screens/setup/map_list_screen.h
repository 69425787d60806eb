// The list of the available maps of one kind. Start-up opens it for the
// detail maps (kind 1) when a map change asked for a choice and more than one
// detail map file exists. So far only its frame exists: a titled screen that
// the setup menus will fill with the maps of the kind.
#pragma once

#include "ui/titled_screen.h"

namespace ostrel {

class MapListScreen : public TitledScreen {
 public:
  MapListScreen(int kind, int a, int b, int c);
  int Kind() const { return kind_; }

 private:
  int kind_;
};

}  // namespace ostrel
