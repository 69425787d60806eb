// Presenting the map screen: the present surface of the map canvas goes to
// the window, and in cursor mode the cursor follows it.
#pragma once
#include <cstdint>

namespace ostrel {

// Copies the present surface to the window at (0, 0) when it is pending:
// 240 x 260 with the map data strip, else the whole 240 x 320. An argument
// below 255 first makes that surface the present one. For surface 1 the
// cursor area follows. True unless a copy failed.
bool PresentMapCanvas(uint8_t surface);
// In cursor mode: restores the window under the last cursor rectangle (unless
// a whole present is pending) and copies the cursor image layer's rectangle
// from surface 0. False when not in cursor mode, without a window, or when a
// copy failed.
bool PresentCursorLayer();

} // namespace ostrel
