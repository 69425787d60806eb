// Presenting the map screen: the present surface of the map canvas goes to
// the window, and in cursor mode the cursor follows it. The map screens (the
// map page, the map position screen, the path drawing screen) present
// through PresentMapScreen, which keeps the map inside what the screen may
// paint: a screen with windows in front of it never shows the map over them.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

namespace gui {
class GuiWidget;
}

// The whole window (screen pixels, inclusive).
inline constexpr SurfaceRect kWholeWindow{0, 239, 0, 319};

// Copies the present surface to the window at (0, 0): 240 x 260 with the map
// data strip, else the whole 240 x 320. An argument below 255 first makes
// that surface the present one. When the clip (screen pixels, inclusive)
// holds all of it, the copy is made when it is pending and clears the
// pending mark, and for surface 1 the cursor area follows. A clip that holds
// only part of it is a repaint of that part (the kit drawing an area again):
// the part is copied, pending or not, and the pending mark and the cursor
// are left as they are. True unless a copy failed.
bool PresentMapCanvas(uint8_t surface, const SurfaceRect& clip = kWholeWindow);
// In cursor mode: restores the window under the last cursor rectangle (unless
// a whole present is pending) and copies the cursor image layer's rectangle
// from surface 0. False when not in cursor mode, without a window, or when a
// copy failed.
bool PresentCursorLayer();
// A map screen shows the map: PresentMapCanvas inside a kit drawing bracket
// of the screen, cut to the bracket's clip. Beneath other windows the screen
// is drawn only when the kit repaints an area (a window in front closed), and
// then shows the map in that area alone; after any other drawing the kit
// paints the windows in front again. False when the screen may paint nothing
// now (hidden, or nothing of it in the area being painted) or a copy failed.
bool PresentMapScreen(const gui::GuiWidget* screen, uint8_t surface);

} // namespace ostrel
