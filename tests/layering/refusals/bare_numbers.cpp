// Each way of turning a bare number into a UI text or a kit message type,
// one at a time: the places that take one handed a bare number, and each
// spelling that makes one outside its homes, when -DPROBE_<place>=1 names it;
// the named value otherwise (which compiles). compile_refusal_test.py holds
// the compiler to its table: a spelling the types refuse must stop the
// compiler at its line (the line after `#if BARE(place)`, or the line of a
// header it includes marked "refused here"); one they cannot refuse must
// compile, and the layering check finds it instead (its own probes,
// tests/layering/probe/, plant each), or docs/layout.md says that nothing
// sees it.
#define BARE(place) (PROBE_##place)

// Spellings that rewrite what the homes say before they are read: a macro
// changes the code the compiler reads in a home.
#if BARE(text_macro_private)
#define private public
#endif
#if BARE(text_macro_consteval)
#define consteval constexpr
#endif
#if BARE(text_macro_rewrite)
#define kWarning kProbeForged{3}; inline constexpr TextId kWarning
#endif
#if BARE(message_macro_rewrite)
#define kMsgMaximize kMsgProbeForged{3}; constexpr MessageType kMsgMaximize
#endif

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/base/gui_message.h"
#include "screens/common/screen_messages.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/setup/base/setting_list_page.h"
#include "ui/dialogs/message_box.h"

// Homes that are not: headers whose paths end in a home's.
#if BARE(text_suffix_home)
#include "tests/layering/refusals/forged/frame/texts/text_ids.h"
#endif
#if BARE(message_suffix_home)
#include "tests/layering/refusals/forged/ui/base/program_messages.h"
#endif

namespace ostrel {

// ---- a bare number where a UI text or a kit message type is taken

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

// ---- a UI text made from a number outside the catalogue

using Text = TextId;
using Message = gui::MessageType;

TextId ProbeTextCopyInit() {
#if BARE(text_copy_init)
  TextId text = 3;
#else
  TextId text = text::kMemoryRoutes;
#endif
  return text;
}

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

TextId ProbeTextCCast() {
#if BARE(text_c_cast)
  return (TextId)3;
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

std::optional<TextId> ProbeTextRunInRange() {
#if BARE(text_run_in_range)
  constexpr TextRun run{text::kRoute, 2};
#else
  constexpr TextRun run = text::kMonths;
#endif
  return run.At(1);
}

TextId ProbeTextForgedHome() {
#if BARE(text_forged_home)
  return TextId(3, TextHome("frame/texts/text_ids.h"));
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextPrivateConstructor() {
#if BARE(text_private_constructor) || BARE(text_macro_private)
  return TextId(uint16_t(3), TextId::FromChecked{});
#else
  return text::kMemoryRoutes;
#endif
}

// (GCC stops at the inheriting declaration, clang at the call.)
#if BARE(text_inherited_constructor)
struct ProbeInheritedText : TextId { using TextId::TextId; }; TextId ProbeInherited() { return ProbeInheritedText(3); }
#endif

struct ProbeTextMember {
#if BARE(text_member_initializer)
  TextId text{3};
#else
  TextId text = text::kMemoryRoutes;
#endif
};

TextId ProbeTextMacroConsteval([[maybe_unused]] int number) {
#if BARE(text_macro_consteval)
  return TextId(number);
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextMacroRewrite() {
#if BARE(text_macro_rewrite)
  return text::kProbeForged;
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextLineDirective() {
#if BARE(text_line_directive)
#line 1 PROBE_TEXT_CATALOGUE
  return TextId(3);
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextLineMarker() {
#if BARE(text_line_marker)
# 1 PROBE_TEXT_CATALOGUE
  return TextId(3);
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextFromNumber() {
#if BARE(text_from_number)
  return TextIdFromNumber(3).value();
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextBitCast([[maybe_unused]] uint16_t number) {
#if BARE(text_bit_cast)
  return std::bit_cast<TextId>(number);
#else
  return text::kMemoryRoutes;
#endif
}

Text ProbeTextAliasBitCast([[maybe_unused]] uint16_t number) {
#if BARE(text_alias_bit_cast)
  return std::bit_cast<Text>(number);
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextReinterpretCast([[maybe_unused]] const uint16_t& number) {
#if BARE(text_reinterpret_cast)
  return reinterpret_cast<const TextId&>(number);
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextUnion([[maybe_unused]] uint16_t number) {
#if BARE(text_union)
  union Bytes { uint16_t number; TextId text; } bytes{number};
  return bytes.text;
#else
  return text::kMemoryRoutes;
#endif
}

TextId ProbeTextMemcpy([[maybe_unused]] uint16_t number) {
  TextId text = text::kMemoryRoutes;
#if BARE(text_memcpy)
  std::memcpy(&text, &number, sizeof text);
#endif
  return text;
}

// ---- a kit message type made from a number outside its homes

gui::MessageType ProbeMessageCopyInit() {
#if BARE(message_copy_init)
  gui::MessageType type = 3;
#else
  gui::MessageType type = gui::kMsgDestroy;
#endif
  return type;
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

gui::MessageType ProbeMessagePrivateConstructor() {
#if BARE(message_private_constructor)
  return gui::MessageType(uint16_t(3), gui::MessageType::FromSignal{});
#else
  return gui::kMsgDestroy;
#endif
}

struct ProbeMessageMember {
#if BARE(message_member_initializer)
  gui::MessageType type{3};
#else
  gui::MessageType type = gui::kMsgDestroy;
#endif
};

gui::MessageType ProbeSignalNegative() {
#if BARE(signal_negative)
  return gui::SignalType(-8, 3);
#else
  return gui::SignalType(1, gui::kSignalClicked);
#endif
}

gui::MessageType ProbeSignalPastTheLast() {
#if BARE(signal_past_the_last)
  return gui::SignalType(1016, 0);
#else
  return gui::SignalType(1015, 15);
#endif
}

gui::MessageType ProbeSignalPast15() {
#if BARE(signal_past_15)
  return gui::SignalType(0, 19);
#else
  return gui::SignalType(0, gui::kSignalSelect);
#endif
}

gui::MessageType ProbeSignalAtRunTime([[maybe_unused]] int id) {
#if BARE(signal_at_run_time)
  return gui::SignalType(id, 3);
#else
  return gui::SignalTypeOf(id, 3).value_or(gui::MessageType());
#endif
}

gui::MessageType ProbeMessageMacroRewrite() {
#if BARE(message_macro_rewrite)
  return gui::kMsgProbeForged;
#else
  return gui::kMsgDestroy;
#endif
}

gui::MessageType ProbeMessageLineDirective() {
#if BARE(message_line_directive)
#line 1 PROBE_MESSAGE_HOME
  return gui::MessageType{3};
#else
  return gui::kMsgDestroy;
#endif
}

gui::MessageType ProbeMessageBitCast([[maybe_unused]] uint16_t number) {
#if BARE(message_bit_cast)
  return std::bit_cast<gui::MessageType>(number);
#else
  return gui::kMsgDestroy;
#endif
}

Message ProbeMessageAliasBitCast([[maybe_unused]] uint16_t number) {
#if BARE(message_alias_bit_cast)
  return std::bit_cast<Message>(number);
#else
  return gui::kMsgDestroy;
#endif
}

gui::MessageType ProbeMessageReinterpretCast([[maybe_unused]] const uint16_t& number) {
#if BARE(message_reinterpret_cast)
  return reinterpret_cast<const gui::MessageType&>(number);
#else
  return gui::kMsgDestroy;
#endif
}

gui::MessageType ProbeMessageUnion([[maybe_unused]] uint16_t number) {
#if BARE(message_union)
  union Bytes { uint16_t number; gui::MessageType type; } bytes{number};
  return bytes.type;
#else
  return gui::kMsgDestroy;
#endif
}

gui::MessageType ProbeMessageMemcpy([[maybe_unused]] uint16_t number) {
  gui::MessageType type = gui::kMsgDestroy;
#if BARE(message_memcpy)
  std::memcpy(&type, &number, sizeof type);
#endif
  return type;
}

}  // namespace ostrel
