// Binds the records of the stores that MEMORY.DAT carries to their blocks:
// almanac (1), UTC parameters (2), waypoints (3), routes (4), current fix
// (6), track log (12), waypoint messages (14), user datums (16) and user
// grids (18). The navigation engine's installer binds them
// (InstallNavigationHooks, navigation/state/navigation_hooks.cpp) before
// MEMORY.DAT is first read.
#pragma once
#include <cstdint>
#include <span>

namespace ostrel {

// The id of the first block whose record could not be bound (its size is
// not the block's), 0 when every record is bound. A record that is not bound
// would be neither loaded nor saved: start-up must not go on then.
uint32_t BindStoreMemoryDatBlocks();

// Tests: the record offered for block id is `memory` instead of its store's
// (null: the store's again), to show what start-up does with a record that
// does not fit its block.
void SetStoreRecordForTest(uint32_t id, std::span<uint8_t> (*memory)());

}  // namespace ostrel
