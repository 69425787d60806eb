// The hooks the map view fills in the layers below it. InstallProgramHooks
// (app/startup/program_hooks.cpp) calls it after the navigation engine's
// installer, once before anything runs; the test suites of the map view and
// above call it before every test (tests/hooks/).
#pragma once

namespace ostrel {

// A long render shows the map image drawn so far on the map screen; every
// waypoint written or deleted redraws its mark on the map; ending a Goto
// erases its line; a map symbol icon fetched from an icon set may take the
// place of the bitmaps the map drawing has cached; the device status
// monitor gives the map cursor time before it calls the coverage poor.
void InstallMapviewHooks();

}  // namespace ostrel
