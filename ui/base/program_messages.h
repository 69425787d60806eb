// Program messages of the screen foundation: kit message types from 16384
// up belong to the program. The desktop delivers an untargeted one to the
// widget whose id equals its parameter.
#pragma once
#include <cstdint>

namespace ostrel {

// Start the customize mode of a page's (or strip's) data fields.
constexpr uint16_t kMsgCustomizeFields = 16384;
// An entry field's editing ended; parameter 13 (ENTER) or 27 (ESC).
constexpr uint16_t kMsgFieldEdited = 16385;
// The text-entry dialog hands its text to the window on top.
constexpr uint16_t kMsgTextEntered = 16387;
// A titled list screen was left with ESC; parameter 27, to its owner.
constexpr uint16_t kMsgListCancelled = 16388;
// A waypoint was stored (payload word: its slot), or a list is to refresh;
// to the window on top.
constexpr uint16_t kMsgWaypointStored = 16389;
// A position chain ended (the region screen to its owner); parameter 1 when a
// position was set, 0 when cancelled.
constexpr uint16_t kMsgPositionDone = 16390;
// A setting that changes what screens show (the language) was changed; to
// the window on top, so it redraws.
constexpr uint16_t kMsgSettingChanged = 16391;
// A short caption tells its target about itself: source = the caption,
// payload word = pointer to the caption's text.
constexpr uint16_t kMsgCaptionCreated = 16420;
// A navigation page refreshes and redraws its destination caption.
constexpr uint16_t kMsgCaptionRefresh = 16421;

}  // namespace ostrel
