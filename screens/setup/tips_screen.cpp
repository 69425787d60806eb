/*
 * Puts a catalogue text on a TitledScreen and adds no behaviour of its own.
 */
#include "screens/setup/tips_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
constexpr int kMsgTipsOn = 707;
}  // namespace

TipsScreen::TipsScreen() : TitledScreen(GetUiMessage(kMsgTipsOn), false) {}

}  // namespace ostrel
