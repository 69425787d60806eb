// Program messages that only the screens post and handle: kit message types
// from 16384 up (gui::kFirstProgramMessage) belong to the program. Those that
// the program's widgets and dialogs post or handle as well are in
// ui/base/program_messages.h; each number is named once, in one of the two.
// Unless said otherwise a message carries nothing and goes by a direct call
// of the handler of the window then on top, not through the queue.
#pragma once
#include "platform/gui/base/gui_constants.h"

namespace ostrel {

// Start the customize mode of a page's (or strip's) data fields.
constexpr gui::MessageType kMsgCustomizeFields{16384};
// A waypoint was stored (payload word: its slot), or a list is to refresh or
// go on filling; with parameter 27, untargeted, a details or map position
// screen was left with ESC.
constexpr gui::MessageType kMsgWaypointStored{16389};
// A setting that changes what screens show (the language) was changed; to
// the window on top, so it redraws.
constexpr gui::MessageType kMsgSettingChanged{16391};

// The context menu's commands, to the screen beneath the menu: edit and
// delete the selected waypoint of a search list (the map search screen).
constexpr gui::MessageType kMsgEditSearchWaypoint{16393};
constexpr gui::MessageType kMsgDeleteSearchWaypoint{16394};
// The route list's commands (Save Route and the three waypoint commands are
// the route editor's).
constexpr gui::MessageType kMsgCreateRoute{16396};
constexpr gui::MessageType kMsgViewEditRoute{16397};
constexpr gui::MessageType kMsgReverseRoute{16398};
constexpr gui::MessageType kMsgDeleteRoute{16399};
constexpr gui::MessageType kMsgActivateBacktrack{16400};
constexpr gui::MessageType kMsgDeactivateBacktrack{16401};
constexpr gui::MessageType kMsgAdvanceLeg{16402};
constexpr gui::MessageType kMsgSaveTrackToRoute{16403};
constexpr gui::MessageType kMsgSaveRoute{16404};
constexpr gui::MessageType kMsgActivateRoute{16405};
constexpr gui::MessageType kMsgDeactivateRoute{16406};
constexpr gui::MessageType kMsgInsertRouteWaypoint{16409};
constexpr gui::MessageType kMsgReplaceRouteWaypoint{16410};
constexpr gui::MessageType kMsgDeleteRouteWaypoint{16411};
constexpr gui::MessageType kMsgMapViewRoute{16412};
constexpr gui::MessageType kMsgSelectLeg{16413};
constexpr gui::MessageType kMsgVerticalProfile{16414};

// A search or pick screen answers the screen beneath it with a waypoint or
// map object it chose (the projection's reference, a route's point, the
// street address): first payload word the waypoint.
constexpr gui::MessageType kMsgWaypointChosen{16415};
// A search screen hands itself back: parameter the search group, source the
// screen.
constexpr gui::MessageType kMsgSearchScreenAnswer{16416};
// The alarm list may have changed: untargeted, parameter the Alarms screen's
// id (kAlarmsScreenId).
constexpr gui::MessageType kMsgAlarmListChanged{16417};
// The user grid wizard's steps: a projection was chosen (parameter the
// variant), and a page steps (parameter 0 next, 1 back, 2 done).
constexpr gui::MessageType kMsgProjectionChosen{16418};
constexpr gui::MessageType kMsgUserGridStep{16419};
// A navigation page refreshes and redraws its destination caption.
constexpr gui::MessageType kMsgCaptionRefresh{16421};
// The context menu's "Customize" of the map page: open its Customize popup.
constexpr gui::MessageType kMsgMapCustomize{16422};
// The name dialog was left with ESC (to the window then on top).
constexpr gui::MessageType kMsgNameDialogLeft{16423};
// The Nearest To chooser's answer: parameter the chosen kind.
constexpr gui::MessageType kMsgNearestToChosen{16439};

}  // namespace ostrel
