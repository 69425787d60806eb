// The program's hooks: where a lower layer tells or asks a higher one, the
// lower layer offers a hook and the program fills it here, once, before
// anything runs. This is the list of the notifications that go up the
// layers: read it to see which way a change may reach. The few hooks that
// are filled elsewhere, and why, are listed in docs/layout.md.
//
// WinMain installs them first; the tools and the test programs that run the
// program's parts without WinMain install them the same way.
#pragma once

namespace ostrel {

// Fills every hook. False when a store's record does not fit its MEMORY.DAT
// block (recorded as the program step "BindStoreMemoryDatBlocks failed" and
// told on standard error): that store would be neither loaded nor saved,
// so the program must not run on.
[[nodiscard]] bool InstallProgramHooks();

}  // namespace ostrel
