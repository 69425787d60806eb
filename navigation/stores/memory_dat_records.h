// Binds the records of the stores that MEMORY.DAT carries to their blocks:
// almanac (1), UTC parameters (2), waypoints (3), routes (4), current fix
// (6), track log (12), waypoint messages (14), user datums (16) and user
// grids (18). Start-up binds them before MEMORY.DAT is first read.
#pragma once

namespace ostrel {

// False when a record could not be bound (its size is not its block's).
bool BindStoreMemoryDatBlocks();

}  // namespace ostrel
