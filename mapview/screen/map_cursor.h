// The map cursor: in cursor mode the user moves a cross-hair over the map
// instead of following the position. So far only the mode itself exists.
#pragma once

namespace ostrel {

bool IsMapCursorMode();
void SetMapCursorMode(bool on);

}  // namespace ostrel
