// The styles of the screens' pick lists: the list framed thin or sunk, its
// selection wrapping around from the last row to the first, and its rows
// taking the focus, their text on the left and without a frame.
#pragma once
#include <cstdint>

#include "platform/gui/base/gui_constants.h"

namespace ostrel {

inline constexpr uint16_t kPickListStyle = gui::kFrameThin | gui::kStyleWrapAround;      // 0x2002
inline constexpr uint16_t kSunkPickListStyle = gui::kFrameSunk | gui::kStyleWrapAround;  // 0x2008
inline constexpr uint16_t kPickRowStyle = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;  // 0x8041
// A row that keeps its own copy of its text.
inline constexpr uint16_t kOwnTextPickRowStyle = kPickRowStyle | gui::kStyleOwnText;  // 0xA041

}  // namespace ostrel
