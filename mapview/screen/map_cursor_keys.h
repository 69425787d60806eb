// The map cursor's keys: the hardware-key translation queues arrow-key
// codes in a ring of 16 and HandleMapCursorKey drains it, moving the cursor
// by 1, 4 or 8 pixels (the first press of a key, its first auto-repeat,
// further repeats) or, at the edge of the cursor's limits, panning the map
// under it.
//
// Codes: 6 left, 7 right, 10 up, 11 down; the diagonals 1546 (left and up),
// 1547 (left and down), 1802 (right and up), 1803 (right and down). Any
// other code ends a drain. GUI thread only.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr int kMapKeyRingSize = 16;
// The ring keeps one entry free, so that a full ring is told from an empty
// one: a key pushed onto a full ring is dropped.
constexpr int kMapKeyRingCapacity = kMapKeyRingSize - 1;

constexpr uint16_t kMapKeyLeft = 6;
constexpr uint16_t kMapKeyRight = 7;
constexpr uint16_t kMapKeyUp = 10;
constexpr uint16_t kMapKeyDown = 11;
constexpr uint16_t kMapKeyLeftUp = 1546;
constexpr uint16_t kMapKeyLeftDown = 1547;
constexpr uint16_t kMapKeyRightUp = 1802;
constexpr uint16_t kMapKeyRightDown = 1803;

constexpr int kMapCursorKeyHandled = 9;

void PushMapKey(uint16_t code);
// The next code, or -1 when the ring is empty.
int PopMapKey();
// Queued codes not yet drained.
int MapKeysPending();
// Drains the ring and moves the cursor or pans the map; 9 when handled.
// Nothing unless flags has bit 0 or bit 2. While a render of the map is
// pending (refresh bit 0x10000) the keys stay in the ring for a later call.
int HandleMapCursorKey(int flags);
// Empties the ring.
void ResetMapCursorKeys();

}  // namespace ostrel
