// Opening the navigation page that NavPageIndex names. A value outside 0..8
// (a damaged setting) is repaired to 1 and the map page opens.
#pragma once
#include <cstdint>

#include "screens/nav/pages/nav_page_screen.h"

namespace ostrel {

// The map page (index 1) stands above the other pages: its strip and
// cursor use the profile graph and the context menu. It is made by the
// maker that the screens' installer sets (MakeMapPage, by
// InstallScreenMakers, screens/makers/screen_makers.cpp); without one,
// index 1 makes no page.
using MapPageMaker = NavPageScreen* (*)();
void SetMapPageMaker(MapPageMaker make);

// A new page of the index (0..8), or null outside that range. Page 2 is
// built with the argument 0, as the page key opens it.
NavPageScreen* CreateNavigationPage(int64_t index);
// Creates the current page and adds it in front of every other window
// (drawn at once unless `draw` is false). A damaged page index is repaired to
// the map page. The page mask is not consulted.
void OpenCurrentNavigationPage(bool draw = true);
// Creates the current page and adds it behind every other window without
// drawing it, so that the screens in front stay as they are; the page shows
// when they close.
void OpenCurrentNavigationPageFromSetup();

}  // namespace ostrel
