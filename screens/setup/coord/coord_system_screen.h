// The datum setup of the position formats ("Map Datum" in the setup menu).
// First the position format choice ("Primary", "Secondary"); ENTER on a
// format whose grid works with one datum only (French, OSGB, Irish, Swiss,
// Swedish, Finnish, German) shows which in an INFO box and closes the
// screen; otherwise the datum list replaces the choice with the format's
// datum selected. ENTER in the list writes the datum at once and closes
// the screen, or, for USER (71), opens the user datum pages of the format
// on top (user datum 1 for the primary format, 2 for the secondary) and
// stays beneath them. ESC closes. Nothing is saved to MEMORY.DAT here: the
// setup menu does when it closes. The caller adds the screen to the
// desktop.
#pragma once
#include "screens/setup/coord/datum_screens.h"
#include "screens/setup/coord/position_format_choice.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

class CoordSystemScreen : public TitledScreen {
 public:
  CoordSystemScreen();
  int Message(const gui::GuiMessage& message) override;

  PositionFormatChoice* Choice() const { return choice_; }
  MapDatumList* DatumList() const { return datumList_; }
  bool EditsPrimary() const { return primary_; }

 private:
  void ChooseFormat();
  void ChooseDatum();

  PositionFormatChoice* choice_ = nullptr;
  MapDatumList* datumList_ = nullptr;
  bool primary_ = true;
};

}  // namespace ostrel
