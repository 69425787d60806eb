#include "screens/waypoints/details/map_position_screen.h"

namespace ostrel {
namespace {
const gui::GuiRect kScreenRect(0, 0, 239, 319);
}  // namespace

MapPositionScreen::MapPositionScreen(const char* title, float latitude, float longitude, uint8_t cursorOrigin,
                                     uint8_t layerFlag, int16_t layerIndex)
    : BasicScreen(kScreenRect, gui::kFrameNone),
      title_(title ? title : ""),
      latitude_(latitude),
      longitude_(longitude),
      cursorOrigin_(cursorOrigin),
      layerFlag_(layerFlag),
      layerIndex_(layerIndex) {
  MarkScreenOpen() = 1;
}

MapPositionScreen::~MapPositionScreen() { MarkScreenOpen() = 0; }

uint8_t& MarkScreenOpen() {
  static uint8_t open = 0;
  return open;
}

}  // namespace ostrel
