#include "screens/waypoints/edit/waypoint_projection_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
constexpr int kMsgProjection = 191;
}  // namespace

WaypointProjectionScreen::WaypointProjectionScreen(int referenceSlot)
    : TitledScreen(GetUiMessage(kMsgProjection), true), referenceSlot_(referenceSlot) {}

}  // namespace ostrel
