/*
 * Gives the key action an empty body that ignores its widget.
 */
#include "gis/screens/open_data_collection.h"

namespace ostrel {

void OpenDataCollection(gui::GuiWidget*) {}

}  // namespace ostrel
