/*
 * Turns the UiLanguage setting into the current language number, the message texts and the fonts.
 * The texts and the fonts each read the setting afresh, so the fonts follow a fallback to English
 * only when LoadUiMessages has run before ApplyLanguageFonts.
 */
#include "frame/language/ui_language.h"

#include <array>
#include <atomic>

#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "frame/language/ui_messages_table.h"

namespace ostrel {
namespace {

std::atomic<int16_t> currentLanguage{kLanguageEnglish};

bool IsKnownLanguage(int32_t language) { return language >= 0 && language <= kLanguageCustom; }

}  // namespace

void ApplyLanguageSetting() {
  int32_t language = ReadSetting(setting::UiLanguage);
  SetCurrentLanguage(IsKnownLanguage(language) ? language : kLanguageEnglish);
}

int16_t CurrentLanguage() { return currentLanguage.load(); }

void SetCurrentLanguage(int language) {
  // The range check comes before the narrowing, so 65537 becomes English rather than wrapping to
  // 1.
  currentLanguage.store(static_cast<int16_t>(IsKnownLanguage(language) ? language : kLanguageEnglish));
}

void LoadUiMessages() {
  int32_t language = ReadSetting(setting::UiLanguage);
  if (language == kLanguageCustom && !HasCustomStrings()) {
    language = kLanguageEnglish;
    // Stored in the setting as well, so that later readers of it also find English.
    WriteSetting(setting::UiLanguage, language);
    SetCurrentLanguage(language);
  }
  std::array<const char*, kUiMessageCount> texts{};
  const CustomStrings* custom = language == kLanguageCustom ? GetCustomStrings() : nullptr;
  // Language 10 has no column in the built-in table, so it gets the English one, which is used
  // only if custom is null.
  const int column = language >= 0 && language < kBuiltInLanguageCount ? language : kLanguageEnglish;
  for (int n = 0; n < kUiMessageCount; ++n) texts[n] = custom ? custom->Text(n) : LanguageTable()[n].texts[column];
  FillUiMessages(texts);
}

namespace {

void (*languageFontsStep)() = nullptr;

}  // namespace

void SetLanguageFontsStep(void (*step)()) { languageFontsStep = step; }

void RunLanguageFontsStep() {
  if (languageFontsStep != nullptr) languageFontsStep();
}

void ApplyLanguageFonts() {
  int32_t language = ReadSetting(setting::UiLanguage);
  SelectLanguageFonts(IsKnownLanguage(language) ? language : kLanguageEnglish);
  // Comes second because it takes its fonts from the slots just assigned.
  SetMapLabelFonts();
}

}  // namespace ostrel
