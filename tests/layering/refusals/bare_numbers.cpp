// The places that take a UI text or a kit message type, each handed a bare
// number when PROBE_BARE names it, and the spellings that make a UI text, a
// run of texts or a kit message type from a number outside their homes
// (compile_refusal_test.py expects the compiler to refuse each at its line),
// and the named value otherwise (which compiles).
#include <optional>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/base/gui_message.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/setup/base/setting_list_page.h"
#include "ui/dialogs/message_box.h"

#define PROBE_text 1
#define PROBE_box 2
#define PROBE_setting_row 3
#define PROBE_menu_row 4
#define PROBE_message 5
#define PROBE_text_call 6
#define PROBE_text_braces 7
#define PROBE_text_cast 8
#define PROBE_text_offset 9
#define PROBE_text_alias_call 10
#define PROBE_text_alias_cast 11
#define PROBE_text_run 12
#define PROBE_text_forged_home 13
#define PROBE_message_braces 14
#define PROBE_message_cast 15
#define PROBE_message_alias_braces 16
#define PROBE_message_alias_cast 17
#define PROBE_message_forged_home 18
#define BARE(place) (PROBE_BARE == PROBE_##place)

namespace ostrel {

const char* ProbeText() {
#if BARE(text)
  return GetUiMessage(647);
#else
  return GetUiMessage(text::kXte);
#endif
}

void ProbeBox() {
#if BARE(box)
  ShowMessageBox(647, GetUiMessage(text::kInfo), nullptr, kBoxUntilKey);
#else
  ShowMessageBox(GetUiMessage(text::kXte), GetUiMessage(text::kInfo), nullptr, kBoxUntilKey);
#endif
}

#if BARE(setting_row)
constexpr SettingRow kProbeRows[] = {{647, 1}};
#else
constexpr SettingRow kProbeRows[] = {{text::kXte, 1}};
#endif

#if BARE(menu_row)
const ContextMenu::Row kProbeMenuRow{1, 647};
#else
const ContextMenu::Row kProbeMenuRow{1, text::kXte};
#endif

gui::GuiMessage ProbeMessage() {
#if BARE(message)
  return gui::GuiMessage(16389);
#else
  return gui::GuiMessage(kMsgWaypointStored);
#endif
}

// Making one from a number outside the homes: each spelling compiles where
// the constructors take any caller.
using Text = TextId;
using Message = gui::MessageType;

TextId ProbeTextCall() {
#if BARE(text_call)
  return TextId(3);
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextBraces() {
  [[maybe_unused]] constexpr int n = 3;
#if BARE(text_braces)
  return TextId{n};
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextCast() {
  [[maybe_unused]] constexpr int k = 3;
#if BARE(text_cast)
  return static_cast<TextId>(k);
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextOffset() {
#if BARE(text_offset)
  return TextId(text::kOn.Number() + 1);
#else
  return text::kAll;
#endif
}

Text ProbeTextAliasCall() {
#if BARE(text_alias_call)
  return Text(3);
#else
  return text::kMemoryRoutes;
#endif
}

Text ProbeTextAliasCast() {
  [[maybe_unused]] constexpr int k = 3;
#if BARE(text_alias_cast)
  return static_cast<Text>(k);
#else
  return text::kMemoryRoutes;
#endif
}

std::optional<TextId> ProbeTextRun() {
#if BARE(text_run)
  constexpr TextRun run{text::kRoute, 900};
#else
  constexpr TextRun run = text::kMonths;
#endif
  return run.At(2);
}

TextId ProbeTextForgedHome() {
#if BARE(text_forged_home)
  return TextId(3, TextHome("frame/texts/text_ids.h"));
#else
  return text::kMemoryRoutes;
#endif
}

gui::MessageType ProbeMessageBraces() {
#if BARE(message_braces)
  return gui::MessageType{3};
#else
  return gui::kMsgDestroy;
#endif
}

gui::MessageType ProbeMessageCast() {
  [[maybe_unused]] constexpr int n = 3;
#if BARE(message_cast)
  return static_cast<gui::MessageType>(n);
#else
  return gui::kMsgDestroy;
#endif
}

Message ProbeMessageAliasBraces() {
#if BARE(message_alias_braces)
  return Message{3};
#else
  return gui::kMsgDestroy;
#endif
}

Message ProbeMessageAliasCast() {
  [[maybe_unused]] constexpr int n = 3;
#if BARE(message_alias_cast)
  return static_cast<Message>(n);
#else
  return gui::kMsgDestroy;
#endif
}

gui::MessageType ProbeMessageForgedHome() {
#if BARE(message_forged_home)
  return gui::MessageType(3, gui::MessageHome("platform/gui/base/gui_constants.h"));
#else
  return gui::kMsgDestroy;
#endif
}

}  // namespace ostrel
