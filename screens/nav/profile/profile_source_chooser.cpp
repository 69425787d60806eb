#include "screens/nav/profile/profile_source_chooser.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
const gui::GuiRect kChooserRect(6, 60, 232, 290);
constexpr int kMsgVertProfile = 468;
}  // namespace

ProfileSourceChooser::ProfileSourceChooser(uint8_t roadFlag)
    : TitledListScreen(kChooserRect, GetUiMessage(kMsgVertProfile), nullptr, false), roadFlag_(roadFlag) {}

}  // namespace ostrel
