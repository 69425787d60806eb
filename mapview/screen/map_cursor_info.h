// MapCursorInfoLines: the lines that the map cursor's identification found
// under the cursor (object names, or the elevation text) and how many of
// them hold something. The identification itself does not exist yet, so
// nothing fills the lines: the count stays 0 (no line found). GUI thread.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

constexpr size_t kMapCursorLineBytes = 42;

struct MapCursorInfoLines {
  char lines[2][kMapCursorLineBytes];  // NUL-terminated when shorter than 42
  int16_t count;                       // 0..2 lines found
};

// The global record.
MapCursorInfoLines& GetMapCursorInfoLines();

// Forgets what was identified (cursor mode starts, the display is set up).
void ResetMapCursorInfo();
// Names what lies under the cursor (the strip is refreshed unless
// stripRefresh says otherwise). Not built yet: nothing is found.
void IdentifyUnderCursor(int stripRefresh);

}  // namespace ostrel
