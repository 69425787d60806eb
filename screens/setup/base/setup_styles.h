// The styles the setup forms share: their text buttons (centred, in a sunk
// frame) and the labels of their entry fields (own copy of the text, on
// the left, no frame).
#pragma once
#include <cstdint>

#include "platform/gui/base/gui_constants.h"

namespace ostrel {

inline constexpr uint16_t kSetupButtonStyle = gui::kStyleEnabled | gui::kJustifyCenter | gui::kFrameSunk;  // 0x8088
inline constexpr uint16_t kSetupLabelStyle = gui::kFrameNone | gui::kJustifyLeft | gui::kStyleOwnText;

}  // namespace ostrel
