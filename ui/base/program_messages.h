// Program messages that the program's widgets and dialogs post or handle:
// kit message types from 16384 up (gui::kFirstProgramMessage) belong to the
// program. The desktop delivers an untargeted one to the widget whose id
// equals its parameter. The messages that only the screens use are in
// screens/common/screen_messages.h; each number is named once, in one of the
// two.
#pragma once
#include "platform/gui/base/gui_constants.h"

namespace ostrel {

// An entry field's editing ended; parameter 13 (ENTER) or 27 (ESC).
constexpr gui::MessageType kMsgFieldEdited{16385};
// The text-entry dialog hands its text to the window on top.
constexpr gui::MessageType kMsgTextEntered{16387};
// A titled list screen was left with ESC; parameter 27, to its owner.
constexpr gui::MessageType kMsgListCancelled{16388};
// A position chain ended (the region screen to its owner); parameter 1 when a
// position was set, 0 when cancelled.
constexpr gui::MessageType kMsgPositionDone{16390};
// A short caption tells its target about itself: source = the caption,
// payload word = pointer to the caption's text.
constexpr gui::MessageType kMsgCaptionCreated{16420};

}  // namespace ostrel
