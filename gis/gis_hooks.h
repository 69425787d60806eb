// The hooks data collection fills in the layers below it. InstallProgramHooks
// (app/startup/program_hooks.cpp) calls it after the map view's installer,
// once before anything runs; the test suites of data collection and above
// call it before every test (tests/hooks/).
#pragma once

namespace ostrel {

// The receiver's fixes are logged into the open job, and its epochs and
// data recorded into the raw-data file; a post-processing job records raw
// data while its file is open, and an area closed by its measure shows its
// new piece on the map; the device status monitor watches a recording
// survey's power; the open job's features lie over the map and answer to
// the map cursor.
void InstallGisHooks();

}  // namespace ostrel
