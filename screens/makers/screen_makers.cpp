/*
 * Registers functions that build screens, so that code which opens a screen can do so through a
 * slot without naming its class. InstallScreenMakers passes on the position entry opener, the map
 * page maker, the waypoint editing openers and the general screen openers, then walks a table that
 * pairs menu commands with makers. The makers written here build nothing during installation: a
 * screen is made when its slot or command is used, and the widget goes back to the caller. The
 * lambdas capture nothing, so what they build depends on their arguments and on messages and
 * settings read at that moment.
 */
#include "screens/makers/screen_makers.h"

#include <cstdint>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "screens/common/screen_openers.h"
#include "screens/gis/feature/feature_logging_screen.h"
#include "screens/gis/start/open_data_collection.h"
#include "screens/nav/map/map_page.h"
#include "screens/nav/menu/menu_commands.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/setup/info/about_screen.h"
#include "screens/setup/contrast_screen.h"
#include "screens/setup/coord/coord_system_screen.h"
#include "screens/setup/coord/grid_selection_screen.h"
#include "screens/setup/elev_mode_screen.h"
#include "screens/setup/files/file_manager_screen.h"
#include "screens/setup/maps/map_selection_screen.h"
#include "screens/setup/map_setup_screen.h"
#include "screens/setup/setup_menu_screen.h"
#include "screens/setup/info/tips_screen.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "screens/waypoints/details/object_details_screen.h"
#include "screens/waypoints/edit/position_entry_screen.h"
#include "screens/waypoints/edit/waypoint_edit_openers.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/edit/waypoint_projection_screen.h"
#include "screens/waypoints/find/find_source_list_screen.h"
#include "screens/waypoints/path/path_draw_screen.h"
#include "screens/waypoints/routes/route_list_screen.h"
#include "ui/region/region_screen.h"

namespace ostrel {
namespace {

// The menu command carries no waypoint, so the projection screen is given this value in place of
// one.
constexpr int kNoReferenceWaypoint = -1;
// The DataStorage setting's value for the SD card, and the file manager's
// storage roots.
constexpr int32_t kDataOnSdCard = 1;
constexpr int kSdCardRoot = 2;
constexpr int kInternalRoot = 0;

// Reads the setting on every call, so a change of storage counts the next time the file manager is
// opened. The value 1 gives root 2; any other value falls back to root 0. The unnamed parameter is
// there to match the makers in the table.
gui::GuiWidget* FileManagerOfDataStorage(uint16_t) {
  const int root = ReadSetting(setting::DataStorage) == kDataOnSdCard ? kSdCardRoot : kInternalRoot;
  // With std::nothrow a failed allocation yields null instead of an exception, so null can reach
  // the code that asked for the screen.
  return new (std::nothrow) FileManagerScreen(root, 0, 0);
}

// Adding a row to the table below is enough to register another command, as InstallScreenMakers
// loops over the whole table.
struct MenuScreen {
  uint16_t command;
  MenuScreenMaker make;
};

// The context menu's commands that open a screen of the waypoint or setup
// groups.
const MenuScreen kMenuScreens[] = {
    {kCmdAbout, [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) AboutScreen; }},
    {kCmdSetup, [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) SetupMenuScreen; }},
    {kCmdRoutes, [](uint16_t) -> gui::GuiWidget* { return RouteListScreen::RouteListScreenAt(0, 0, 0, -1); }},
    {kCmdGoto,
     [](uint16_t) -> gui::GuiWidget* {
       // One class serves Goto, Database and the projection source, told apart by the purpose
       // argument. The caption is looked up when the maker runs, not at installation.
       return new (std::nothrow) FindSourceListScreen(GetUiMessage(text::kGoto), kPurposeGoto);
     }},
    {kCmdFileManager, &FileManagerOfDataStorage},
    {kCmdContrast, [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) ContrastScreen; }},
    {kCmdDatabase,
     [](uint16_t) -> gui::GuiWidget* {
       return new (std::nothrow) FindSourceListScreen(GetUiMessage(text::kDatabase), kPurposeBrowse);
     }},
    {kCmdTips, [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) TipsScreen; }},
    {kCmdGridSelection, [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) GridSelectionScreen; }},
    {kCmdCoordSystem, [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) CoordSystemScreen; }},
    {kCmdElevMode, [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) ElevModeScreen; }},
    {kCmdProjection,
     [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) WaypointProjectionScreen(kNoReferenceWaypoint); }},
    {kCmdMapSetup, [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) MapSetupScreen; }},
    {kCmdMapSelection, [](uint16_t) -> gui::GuiWidget* { return new (std::nothrow) MapSelectionScreen(0, 0); }},
};

}  // namespace

// No step uses the result of another, and a repeated call passes the same functions again.
void InstallScreenMakers() {
  // The region screens of the kit's foundation open the position entry.
  SetPositionEntryOpener(&OpenPositionEntryScreen);
  // The page switching makes the map page, which stands above the other
  // pages.
  SetMapPageMaker(&MakeMapPage);
  // The waypoint screens open the map position, the route list and the
  // Find lists, which stand above them.
  SetWaypointEditOpeners(
      {.mapPosition = [](const char* name, float latitude, float longitude, uint8_t cursorOrigin) -> gui::GuiWidget* {
         // The four arguments of the opener go through unchanged; the last two constructor
         // arguments are fixed for this way in.
         return new MapPositionScreen(name, latitude, longitude, cursorOrigin, 1, 0);
       },
       .routeListFor = [](int16_t waypoint) -> gui::GuiWidget* {
         // The menu's Routes command passes 0 and -1 in the last two places; here they are 1 and
         // the caller's waypoint.
         return RouteListScreen::RouteListScreenAt(0, 0, 1, waypoint);
       },
       .projectionSource = [](const char* caption) -> gui::GuiWidget* {
         return new (std::nothrow) FindSourceListScreen(caption, kPurposeProjection);
       }});
  // Designated initializers have to follow the order in which the struct declares its members, so
  // a new entry must be put in its declared place.
  SetScreenOpeners({
      .dataCollectionKey = &OpenDataCollection,
      .markScreen = [](bool atMapView) -> gui::GuiWidget* { return WaypointMarkScreen::ForMarkKey(atMapView); },
      .featureLoggingScreen = [](FeatureEntry* feature) -> gui::GuiWidget* {
        return new (std::nothrow) FeatureLoggingScreen(feature, false);
      },
      .waypointDetailsScreen = [](const char* title, int waypoint, uint8_t gotoFlag) -> gui::GuiWidget* {
        // The caller gives a waypoint number and no coordinates, so both doubles are 0.0. The map
        // object maker below does receive a latitude and longitude and passes them on.
        return new (std::nothrow) ObjectDetailsScreen(title, waypoint, 0.0, 0.0, gotoFlag, 0);
      },
      .mapObjectDetailsScreen = [](const char* title, uint32_t recordId, uint8_t group, double latitude,
                                   double longitude, uint8_t gotoFlag, const uint32_t(&reference)[3],
                                   uint8_t typeCode, uint8_t layerFlag, int16_t layerIndex) -> gui::GuiWidget* {
        // The reference parameter is an array bound by reference, so its length of three is part
        // of the type: a plain pointer or an array of another length does not compile.
        return ObjectDetailsScreen::ObjectDetailsScreenForResult(title, recordId, group, latitude, longitude, gotoFlag,
                                                                 reference, typeCode, layerFlag, layerIndex);
      },
      .pathDrawScreen = [](uint8_t leaveByEsc) -> gui::GuiWidget* {
        return new (std::nothrow) PathDrawScreen(leaveByEsc);
      },
      .routeListScreen = [](uint8_t profilePick) -> gui::GuiWidget* {
        return new (std::nothrow) RouteListScreen(profilePick);
      },
  });
  // Commands that are missing from the table are not touched here.
  for (const MenuScreen& screen : kMenuScreens) SetMenuScreenMaker(screen.command, screen.make);
}

}  // namespace ostrel
