// The about screen: the program's version, the loaded maps and the memory
// in use. So far only its frame stands: a titled screen without caption
// text that closes on ESC. The caller adds it to the desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class AboutScreen : public TitledScreen {
 public:
  AboutScreen();
};

}  // namespace ostrel
