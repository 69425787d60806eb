// The command ids of the context menu's rows (a row's widget id is its
// command); the program messages with which the menu hands a command to the
// screen beneath it are in screens/common/screen_messages.h. Commands 4,
// 32-34, 44 and 48 have no row here (the setup menu's rows open their
// screens): the dispatcher carries them out when they are handed to it.
#pragma once
#include <cstdint>

namespace ostrel {

enum MenuCommand : uint16_t {
  kCmdAlarms = 3,
  kCmdContrast = 4,
  kCmdSetup = 7,
  kCmdDatabase = 8,
  kCmdTips = 9,
  kCmdRoutes = 12,
  kCmdCreateRoute = 13,
  kCmdActivateRoute = 14,
  kCmdDeactivateRoute = 15,
  kCmdViewEditRoute = 16,
  kCmdReverseRoute = 17,
  kCmdDeleteRoute = 18,
  kCmdActivateBacktrack = 19,
  kCmdDeactivateBacktrack = 20,
  kCmdAdvanceLeg = 21,
  kCmdSaveTrackToRoute = 22,
  kCmdMapViewRoute = 23,
  kCmdSelectLeg = 24,
  kCmdVerticalProfile = 25,
  kCmdProfileSource = 26,
  kCmdSaveRoute = 27,
  kCmdReplaceRouteWaypoint = 28,
  kCmdDeleteRouteWaypoint = 29,
  kCmdInsertRouteWaypoint = 30,
  kCmdAbout = 31,
  kCmdGridSelection = 32,
  kCmdCoordSystem = 33,
  kCmdElevMode = 34,
  kCmdProjection = 35,
  kCmdCustomizeCompassCard = 36,
  kCmdCustomizeLargeData = 37,
  kCmdCustomizeSpeedometer = 38,
  kCmdCustomizeHeadingRose = 39,
  kCmdCustomizeRoadView = 40,
  kCmdCustomizePositionTrip = 41,
  kCmdCustomizeMap = 42,
  kCmdMapSetup = 44,
  kCmdMapSelection = 48,
  kCmdDeleteSearchWaypoint = 56,
  kCmdEditSearchWaypoint = 57,
  kCmdMark = 59,
  kCmdFileManager = 62,
  kCmdGoto = 70,
  kCmdExit = 84,
};

// The type codes of the screens that open the menu (the route editor's 23
// and 24 and the map search's 28 to 31 go by the opener's state).
enum MenuType : uint16_t {
  kMenuSatelliteStatus = 1,
  kMenuMapPage = 2,
  kMenuCompassCard = 3,
  kMenuLargeData = 4,
  kMenuSpeedometer = 5,
  kMenuHeadingRose = 6,
  kMenuPositionTrip = 7,
  kMenuPosition = 8,
  kMenuRouteEmpty = 18,
  kMenuRouteActive = 19,
  kMenuRouteStored = 20,
  kMenuBacktrackActive = 21,
  kMenuBacktrackInactive = 22,
  kMenuMapPosition = 26,
  kMenuRoutePick = 33,
  kMenuRoadView = 34,
  kMenuFeatureLogging = 38,
  kMenuNewFeature = 39,
};

}  // namespace ostrel
