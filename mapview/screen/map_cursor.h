// The map cursor: in cursor mode the user moves a cross-hair over the map
// instead of following the position. So far only the mode itself and the id
// of the cursor's image layer exist; the cursor makes no layers yet, so the
// id stays 0 (no layer).
#pragma once

namespace ostrel {

bool IsMapCursorMode();
void SetMapCursorMode(bool on);

// The drawing layer (1..12) that carries the cursor image, 0 for none.
int MapCursorImageLayerId();
void SetMapCursorImageLayerId(int id);

}  // namespace ostrel
