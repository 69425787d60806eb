// The map cursor's key commands: the map pages queue arrow-key commands in a
// ring of 16 and the cursor consumes them. So far the cursor moves one
// pixel per command within the screen; the step modes, the panning at the
// edge and the redraw come with the map view.
//
// A command's low byte is the vertical or single direction (6 left, 7 right,
// 10 up, 11 down), its high byte 6 or 7 for the horizontal part of a
// diagonal. GUI thread only.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr int kMapKeyRingSize = 16;

void PushMapKey(uint16_t command);
// Consumes every queued command.
void HandleMapCursorKey(int flag);
// The cursor is shown in cursor mode.
bool IsMapCursorShown();
bool IsMapCursorSuspended();
void SetMapCursorSuspended(bool suspended);
// The cursor's screen position.
void GetMapCursorPosition(int16_t& x, int16_t& y);
// Back to the start (centre of the screen, ring empty, not suspended).
void ResetMapCursorKeys();

}  // namespace ostrel
