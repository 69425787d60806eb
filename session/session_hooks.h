// The hooks of the domain layers, filled once before anything runs: what a
// device root's stores, jobs and maps need to work as they work in the
// program (the stores bound to MEMORY.DAT's blocks, a fix logged into the
// open job, the job's features over the map ...). The program installs them
// first and the screens' after them (InstallProgramHooks,
// app/startup/program_hooks.h); a desktop tool installs these alone, and so
// carries no screen.
#pragma once

namespace ostrel {

// Calls the installers of the navigation engine, the map view and data
// collection, bottom up. False when a store's record does not fit its
// MEMORY.DAT block (recorded as the program step "BindStoreMemoryDatBlocks
// failed" and told on standard error): that store would be neither loaded
// nor saved, so nothing may run on.
[[nodiscard]] bool InstallSessionHooks();

}  // namespace ostrel
