// The program's hooks, filled once before anything runs. Where a lower layer
// tells or asks a higher one, it offers a hook, and the layer that serves it
// fills it with its own installer: InstallProgramHooks calls those
// installers bottom up (the domain layers' through InstallSessionHooks,
// session/session_hooks.h, then InstallScreenMakers) and then fills the
// composition root's own hook (the screen that follows the first start's
// language screen). The hooks that are filled where what they serve is made
// are not filled here. docs/layout.md ("Where a lower folder tells a higher
// one") lists every hook with the code that fills it.
//
// WinMain installs them first; the fuzz targets and benchmarks that run the
// program's parts without WinMain install them the same way, the desktop
// tools install the session's alone, and the test suites call the layers'
// installers (tests/hooks/).
#pragma once

namespace ostrel {

// Fills the hooks above. False when a store's record does not fit its
// MEMORY.DAT block (recorded as the program step "BindStoreMemoryDatBlocks
// failed" and told on standard error): that store would be neither loaded
// nor saved, so the program must not run on.
[[nodiscard]] bool InstallProgramHooks();

}  // namespace ostrel
