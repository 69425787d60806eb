#include "screens/setup/language_screen.h"

#include "frame/device/device_display.h"
#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/device/map_refresh_flags.h"
#include "frame/texts/text_ids.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/common/screen_messages.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {
namespace {

constexpr uint16_t kListId = 1;

struct LanguageItem {
  int language;
  const char* name;          // Latin-1
  const char* japaneseName;  // shown while the language is Japanese (no accents there)
};
constexpr LanguageItem kItems[] = {
    {0, "English", "English"},       {1, "Fran\xE7" "ais", "French"},       {2, "Deutsch", "Deutsch"},
    {3, "Nederlands", "Nederlands"}, {4, "Suomi", "Suomi"},                  {5, "Espa\xF1ol", "Espa\xF1ol"},
    {6, "Italiano", "Italiano"},     {7, "Portugu\xEAs", "Portuguese"},     {8, "Svenska", "Svenska"},
    {9, "Japanese", "Japanese"},
};

FirstStartSuccessor& Successor() {
  static FirstStartSuccessor successor = nullptr;
  return successor;
}

int LanguageOfItem(int id) {
  int language = id - kLanguageItemBase;
  return language >= 1 && language <= kLanguageCustom ? language : kLanguageEnglish;
}

}  // namespace

void SetFirstStartSuccessor(FirstStartSuccessor open) { Successor() = open; }

LanguageScreen::LanguageScreen(bool firstStart)
    : TitledListScreen(gui::kScreenRect, GetUiMessage(text::kLanguage), nullptr, false),
      firstStart_(firstStart),
      selectedId_(CurrentLanguage() + kLanguageItemBase) {
  list_ = new gui::GuiVerticalList(client_, kListId);
  AddItems();
  Add(list_, false);
}

void LanguageScreen::AddItems() {
  const gui::GuiFont* font = SlotFont(gui::BuiltInFontId::kArial15);
  const bool japanese = CurrentLanguage() == kLanguageJapanese;
  const uint16_t style = gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone;
  auto add = [&](const char* text, int id) {
    auto* item = new gui::GuiTextItem(0, 0, text, static_cast<uint16_t>(id), style, font);
    list_->AddToEnd(item, false);
    if (id == selectedId_) list_->SetSelected(item);
  };
  for (const LanguageItem& item : kItems) add(japanese ? item.japaneseName : item.name, item.language + kLanguageItemBase);
  if (HasCustomStrings()) add(GetCustomLanguageName(), kLanguageCustom + kLanguageItemBase);
}

int LanguageScreen::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalIdOf(message.type) == kListId &&
      gui::SignalNumberOf(message.type) == gui::kSignalSelect) {
    selectedId_ = message.parameter;
    return 0;
  }
  if (IsKeyDown(message) && message.parameter == gui::kKeyEnter) {
    Confirm();
    return 0;
  }
  // At the first start a language must be chosen: no key leaves the screen
  // (the list has already taken its up and down keys).
  if (firstStart_ && (message.type == gui::kMsgKeyDown || message.type == gui::kMsgKeyUp)) return 0;
  return TitledListScreen::Message(message);
}

void LanguageScreen::Confirm() {
  // The list's current row is the choice, even when its selection signal is
  // still queued behind this key.
  if (gui::GuiWidget* current = list_->Current()) selectedId_ = current->Id();
  const int language = LanguageOfItem(selectedId_);
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  // Closed first: the window beneath takes the focus back and draws, in the
  // language it was made in. Drawn after the texts and fonts changed, its
  // texts would show in the new language's fonts (a Japanese caption in a
  // Latin font, past its bar).
  Destroy();
  WriteSetting(setting::UiLanguage, int32_t{language});
  SetCurrentLanguage(language);
  WriteSetting(setting::LanguageChosen, uint8_t{1});
  ApplyTaskBarVisibility();
  LoadUiMessages();
  ApplyLanguageFonts();
  RequestMapRefresh(kMapRefreshFull);
  if (!desktop) return;
  if (firstStart_) {
    if (Successor()) Successor()(desktop);
    return;
  }
  // At once, before anything else can draw the windows made in the former
  // language: the setup menu makes itself and the page anew.
  DeliverToTopWindow(gui::GuiMessage(kMsgSettingChanged));
}

}  // namespace ostrel
