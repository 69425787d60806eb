// The style of the survey screens' labels: a prompt without background or
// frame, its text on the left.
#pragma once
#include <cstdint>

#include "platform/gui/base/gui_constants.h"

namespace ostrel {

inline constexpr uint16_t kSurveyLabelStyle = gui::kFrameNone | gui::kJustifyLeft | gui::kStyleTransparent;

}  // namespace ostrel
