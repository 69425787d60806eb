// The places that take a UI text or a kit message type, each handed a bare
// number when PROBE_BARE names it (compile_refusal_test.py expects the
// compiler to refuse that) and the named value otherwise (which compiles).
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

}  // namespace ostrel
