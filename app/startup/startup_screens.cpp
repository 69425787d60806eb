/*
 * Builds the screens shown between program start and the first working page, and chooses which one
 * follows which. The splash and the notices move on at ENTER or after a count of periodic
 * messages; the disclaimer moves on only at ENTER and ends the program when its count runs out.
 * The choice of the next screen rests on settings, map notices and the current position, so the
 * path differs from start to start. At the first start the language screen comes in between and
 * leads on through OpenDisclaimerScreen(). The no-card flag must be set before the disclaimer is
 * accepted, since it is read there.
 */
#include "app/startup/startup_screens.h"

#include <algorithm>
#include <new>

#include "frame/device/device_display.h"
#include "frame/device/device_hooks.h"
#include "frame/language/font_roles.h"
#include "frame/texts/text_ids.h"
#include "screens/setup/language_screen.h"
#include "frame/window/main_window.h"
#include "frame/window/program_quit.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "mapdb/containers/map_file_lists.h"
#include "mapview/view/map_set_links.h"
#include "navigation/fix/position_fix.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/windows/gui_text_box.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/setup/maps/map_list_screen.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/region/region_screen.h"

namespace ostrel {
namespace {

constexpr int kCaptionPadding = 12;
constexpr int kDisclaimerBottom = 240;
constexpr int kPromptTop = 242;
constexpr int kPromptBottom = 319;
constexpr int kContrastRange = 16;
constexpr int32_t kStartupModeMapChoice = 1;

// A function-local static is initialised at the first call, so the flag can be used whatever the
// order in which globals of other files are built. The reference serves both the getter and the
// setter.
bool& NoSdCardFlag() {
  static bool flag = false;
  return flag;
}

// Only the return value counts here; the fix and its header are dropped.
bool HasCurrentFix() {
  PositionFix fix{};
  FixHeader header{};
  return GetCurrentFix(fix, header) != 0;
}

bool FirstStart() { return ReadSetting(setting::LanguageChosen) == 0; }

// Closes a start-up screen and opens the program's first screen: the
// navigation page when a position is known, else the not-initialised
// notice. The fix is looked at before the screen goes.
void CloseToFirstScreen(gui::GuiWidget& screen) {
  const bool hasFix = HasCurrentFix();
  screen.Destroy();
  if (hasFix)
    OpenNavPage(true);
  else
    OpenScreen(new NotInitialisedScreen);
}

}  // namespace

bool IsNoSdCardFlagSet() { return NoSdCardFlag(); }
void SetNoSdCardFlag(bool set) { NoSdCardFlag() = set; }

void OpenNavPage(bool draw) {
  // A damaged page index is repaired to the map page, as everywhere.
  OpenCurrentNavigationPage(draw);
}

void StepDisplayContrast(int step) {
  const int base = GetContrastBase();
  // Clamping after the step keeps the setting within base to base + 16 however often the key
  // repeats: at base + 16 a step of 1 writes base + 16 again. A stored value outside the range is
  // pulled back to its nearer end by a small step.
  const int level = std::clamp(ReadSetting(setting::DisplayContrast) + step, base, base + kContrastRange);
  SetDisplayContrast(level);
  WriteSetting(setting::DisplayContrast, int16_t(level));
}

// ---- StartupScreen ----------------------------------------------------------

StartupScreen::StartupScreen() : TitledScreen(nullptr, false) { SetColor(kColorNormalBack, gui::kColorWhite); }

int StartupScreen::AddCaptionBox(const char* text) {
  // The caption's lines (a title may break into two) are centred, each
  // whole; the box is as high as they are, with the padding shared above
  // and below.
  const gui::GuiFont* font = SlotFont(gui::BuiltInFontId::kComicSans16);
  // The box has its own margin around the text, so the margin is taken off here and again in the
  // return value, leaving 6 rows of padding on each side. With a client top of 0 and 20 rows of
  // text, the text starts at 6, ends at 26, and the caption takes 32 rows whatever the margin is.
  const int top = client_.top + kCaptionPadding / 2 - gui::GuiTextBox::kMargin;
  auto* caption = new gui::GuiTextBox(gui::GuiRect(client_.left, top, client_.right, top + 2 * gui::GuiTextBox::kMargin),
                                      0, gui::kFrameNone | gui::kJustifyCenter | gui::kStyleWordWrap | gui::kStyleOwnText,
                                      text);
  if (font) caption->SetFont(font);
  caption->SetColor(kColorNormalBack, gui::kColorWhite);
  // Has to follow SetFont(), because the height depends on the font, and precede the reading of
  // the bottom edge, because the box was created with no room for text.
  caption->FitHeightToText();
  Add(caption, false);
  return caption->Rect().bottom + kCaptionPadding / 2 - gui::GuiTextBox::kMargin;
}

void StartupScreen::AddTextBox(const gui::GuiRect& rect, const char* text, const gui::GuiFont* font) {
  auto* box = new gui::GuiTextBox(rect, 0, gui::kFrameNone | gui::kStyleOwnText | gui::kStyleWordWrap, text);
  if (font) box->SetFont(font);
  box->SetColor(kColorNormalBack, gui::kColorWhite);
  Add(box, false);
}

bool StartupScreen::IsTick(const gui::GuiMessage& message) {
  // The periodic step of the main window posts this message with parameter 0, normally every 700
  // ms, but holds it back while the map updates. Screen times counted in ticks can therefore run
  // longer.
  return message.type == gui::kMsgPeriodic && message.parameter == 0;
}

// ---- SplashScreen -------------------------------------------------------------

SplashScreen::SplashScreen() = default;

void SplashScreen::Draw() {
  // The base draws first so that the bitmap ends up on top of it.
  TitledScreen::Draw();
  ShowSplashBitmap();
}

int SplashScreen::Message(const gui::GuiMessage& message) {
  // The short circuit raises the count on ticks only. The seventh tick, after about 4.9 s, moves
  // on just as ENTER does; earlier ticks fall through to the base class.
  if ((IsTick(message) && ++periods_ == kSplashPeriods) || gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Next();
    return 0;
  }
  if (message.type == gui::kMsgKeyDown || message.type == gui::kMsgKeyUp) return 0;
  return TitledScreen::Message(message);
}

// Without notices and with a language already chosen, the navigation page opens directly; notices
// come before the language choice. After Destroy() no field of this screen is used, and the caller
// returns at once; keep it so when adding steps.
void SplashScreen::Next() {
  Destroy();
  const std::vector<std::string> notices = MapNoticeLines();
  if (!notices.empty())
    OpenScreen(new MapNoticesScreen(notices));
  else if (FirstStart())
    OpenScreen(new LanguageScreen(true));
  else
    OpenNavPage(true);
}

// ---- MapNoticesScreen ---------------------------------------------------------

MapNoticesScreen::MapNoticesScreen(const std::vector<std::string>& lines) {
  const int bottom = AddCaptionBox(GetUiMessage(text::kCopyrightNotices));
  std::string text;
  // The newline goes in front of a line, and only once there is text, so the block neither starts
  // nor ends with an empty row.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  AddTextBox(gui::GuiRect(client_.left, bottom + 1, client_.right, client_.bottom), text.c_str(),
             SlotFont(gui::BuiltInFontId::kBArial16));
}

int MapNoticesScreen::Message(const gui::GuiMessage& message) {
  if ((IsTick(message) && ++periods_ == kSplashPeriods) || gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Next();
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyLeft) || gui::IsKeyPressed(message, gui::kKeyRight)) {
    // One of the two keys is certain here, so "not left" means right: left raises the contrast and
    // right lowers it.
    StepDisplayContrast(message.parameter == gui::kKeyLeft ? 1 : -1);
    return 0;
  }
  if (message.type == gui::kMsgKeyDown || message.type == gui::kMsgKeyUp) return 0;
  return TitledScreen::Message(message);
}

void MapNoticesScreen::Next() {
  Destroy();
  if (FirstStart())
    OpenScreen(new LanguageScreen(true));
  else
    OpenScreen(new DisclaimerScreen);
}

// ---- DisclaimerScreen ---------------------------------------------------------

void OpenDisclaimerScreen(gui::GuiDesktop* desktop) { desktop->Add(new DisclaimerScreen, true); }

// The stored mode is read in the initialiser list, before the body overwrites it with 0. The order
// matters: Accept() works from the kept copy, while the setting is already cleared even if the
// program ends without an answer.
DisclaimerScreen::DisclaimerScreen() : keptStartupMode_(ReadSetting(setting::StartupMode)) {
  WriteSetting(setting::StartupMode, int32_t{0});
  const int bottom = AddCaptionBox(GetUiMessage(text::kWarningCaps));
  AddTextBox(gui::GuiRect(client_.left, bottom + 1, client_.right, kDisclaimerBottom), GetUiMessage(text::kDataForReferenceOnly),
             SlotFont(gui::BuiltInFontId::kComicSans16));
  AddTextBox(gui::GuiRect(client_.left, kPromptTop, client_.right, std::min<int>(kPromptBottom, client_.bottom)),
             GetUiMessage(text::kPressEnter), SlotFont(gui::BuiltInFontId::kBArial16));
}

int DisclaimerScreen::Message(const gui::GuiMessage& message) {
  if (IsTick(message)) {
    // Unaccepted in time: the program ends (its end runs the shutdown sequence).
    if (++periods_ == kDisclaimerPeriods) QuitApplication(0);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyLeft) || gui::IsKeyPressed(message, gui::kKeyRight)) {
    StepDisplayContrast(message.parameter == gui::kKeyLeft ? 1 : -1);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    Accept();
    return 0;
  }
  if (message.type == gui::kMsgKeyDown || message.type == gui::kMsgKeyUp) return 0;
  return TitledScreen::Message(message);
}

void DisclaimerScreen::Accept() {
  // StartupMode 1 (a map choice after a change) is never written by the
  // program today; the branch stays for settings that carry it.
  if (keptStartupMode_ == kStartupModeMapChoice && GetDetailMapFileCount() > 1) {
    OpenScreen(new (std::nothrow) MapListScreen(kDetailMapKind, 0));
  } else if (IsNoSdCardFlagSet()) {
    // The '$' breaks the line in the box, so the missing card and the place where data goes
    // instead stand on separate lines.
    const std::string text = std::string(GetUiMessage(text::kNoSdCard)) + "$" + GetUiMessage(text::kLoggedToInternalMemory);
    ShowMessageBox(text.c_str(), GetUiMessage(text::kAttention), nullptr, kBoxUntilKey);
  }
  CloseToFirstScreen(*this);
}

// ---- NotInitialisedScreen -----------------------------------------------------

NotInitialisedScreen::NotInitialisedScreen() {
  const int bottom = AddCaptionBox(GetUiMessage(text::kAttentionCaps));
  AddTextBox(gui::GuiRect(client_.left, bottom + 1, client_.right, client_.bottom), GetUiMessage(text::kUnitNotInitialized),
             SlotFont(gui::BuiltInFontId::kComicSans16));
}

int NotInitialisedScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    // The page is added first and without drawing, so that it lies beneath the region screen,
    // which is opened last.
    OpenNavPage(false);
    Destroy();
    OpenScreen(new RegionScreen(nullptr));
    return 0;
  }
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    OpenNavPage(true);
    return 0;
  }
  return TitledScreen::Message(message);
}

// ---- RestartScreen ------------------------------------------------------------

RestartScreen::RestartScreen() {
  SetLastKeyCode(gui::kKeyEnter);
  // The screen sends itself an ENTER, so it moves on as soon as the queue delivers it, not from
  // within the constructor. Without a queue it stays until the user presses ENTER.
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
    queue->Push(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter, this));
}

int RestartScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
    // Destroyed in both cases, so no empty screen stays under the page.
    CloseToFirstScreen(*this);
    return 0;
  }
  return TitledScreen::Message(message);
}

}  // namespace ostrel
