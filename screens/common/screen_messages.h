// Program messages that only the screens post and handle: kit message types
// from 16384 up (gui::kFirstProgramMessage) belong to the program. Those that
// the program's widgets and dialogs post or handle as well are in
// ui/base/program_messages.h; each number is named once, in one of the two.
// Unless said otherwise a message carries nothing and goes by a direct call
// of the handler of the window then on top, not through the queue.
#pragma once
#include <cstdint>

namespace ostrel {

// Start the customize mode of a page's (or strip's) data fields.
constexpr uint16_t kMsgCustomizeFields = 16384;
// A waypoint was stored (payload word: its slot), or a list is to refresh or
// go on filling; with parameter 27, untargeted, a details or map position
// screen was left with ESC.
constexpr uint16_t kMsgWaypointStored = 16389;
// A setting that changes what screens show (the language) was changed; to
// the window on top, so it redraws.
constexpr uint16_t kMsgSettingChanged = 16391;

// The context menu's commands, to the screen beneath the menu: edit and
// delete the selected waypoint of a search list (the map search screen).
constexpr uint16_t kMsgEditSearchWaypoint = 16393;
constexpr uint16_t kMsgDeleteSearchWaypoint = 16394;
// The route list's commands (Save Route and the three waypoint commands are
// the route editor's).
constexpr uint16_t kMsgCreateRoute = 16396;
constexpr uint16_t kMsgViewEditRoute = 16397;
constexpr uint16_t kMsgReverseRoute = 16398;
constexpr uint16_t kMsgDeleteRoute = 16399;
constexpr uint16_t kMsgActivateBacktrack = 16400;
constexpr uint16_t kMsgDeactivateBacktrack = 16401;
constexpr uint16_t kMsgAdvanceLeg = 16402;
constexpr uint16_t kMsgSaveTrackToRoute = 16403;
constexpr uint16_t kMsgSaveRoute = 16404;
constexpr uint16_t kMsgActivateRoute = 16405;
constexpr uint16_t kMsgDeactivateRoute = 16406;
constexpr uint16_t kMsgInsertRouteWaypoint = 16409;
constexpr uint16_t kMsgReplaceRouteWaypoint = 16410;
constexpr uint16_t kMsgDeleteRouteWaypoint = 16411;
constexpr uint16_t kMsgMapViewRoute = 16412;
constexpr uint16_t kMsgSelectLeg = 16413;
constexpr uint16_t kMsgVerticalProfile = 16414;

// A search or pick screen answers the screen beneath it with a waypoint or
// map object it chose (the projection's reference, a route's point, the
// street address): first payload word the waypoint.
constexpr uint16_t kMsgWaypointChosen = 16415;
// A search screen hands itself back: parameter the search group, source the
// screen.
constexpr uint16_t kMsgSearchScreenAnswer = 16416;
// The alarm list may have changed: untargeted, parameter the Alarms screen's
// id (kAlarmsScreenId).
constexpr uint16_t kMsgAlarmListChanged = 16417;
// The user grid wizard's steps: a projection was chosen (parameter the
// variant), and a page steps (parameter 0 next, 1 back, 2 done).
constexpr uint16_t kMsgProjectionChosen = 16418;
constexpr uint16_t kMsgUserGridStep = 16419;
// A navigation page refreshes and redraws its destination caption.
constexpr uint16_t kMsgCaptionRefresh = 16421;
// The context menu's "Customize" of the map page: open its Customize popup.
constexpr uint16_t kMsgMapCustomize = 16422;
// The name dialog was left with ESC (to the window then on top).
constexpr uint16_t kMsgNameDialogLeft = 16423;
// The Nearest To chooser's answer: parameter the chosen kind.
constexpr uint16_t kMsgNearestToChosen = 16439;

}  // namespace ostrel
