// The program's hooks: where a lower layer tells or asks a higher one, the
// lower layer offers a hook and the program fills it here, once, before
// anything runs. This is the one list of the notifications that go up the
// layers: read it to see which way a change may reach.
//
// WinMain installs them first; the tools and the test programs that run the
// program's parts without WinMain install them the same way.
#pragma once

namespace ostrel {

void InstallProgramHooks();

}  // namespace ostrel
