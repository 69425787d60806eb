// The map view's update cycle as the rest of the program sees it. So far
// only the flag of a running update and the flush of the overlay layers
// exist; no update runs yet, so the flag stays clear unless set.
#pragma once

namespace ostrel {

// MapUpdateActive: set while an update of the map runs; the main window
// sends no periodic message meanwhile.
bool IsMapUpdateActive();
void SetMapUpdateActive(bool active);

// Copies the overlay layers (status, cursor, marks) into the screen image.
// No overlay layers exist yet, so this only marks the canvas as due for the
// window; the map screens present it.
void FlushMapLayers();

}  // namespace ostrel
