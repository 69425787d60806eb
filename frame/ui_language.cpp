/*
 * Holds the current language number, which ApplyLanguageSetting derives from the UiLanguage
 * setting. LoadUiMessages may rewrite that setting but not the number, so a fallback to English
 * reaches CurrentLanguage only when ApplyLanguageSetting runs afterwards.
 */
#include "frame/ui_language.h"

#include <atomic>

#include "frame/settings_store.h"

namespace ostrel {
namespace {

constexpr int32_t kLanguageEnglish = 0;
constexpr int32_t kLanguageCustom = 10;

std::atomic<int16_t> currentLanguage{0};

}  // namespace

void LoadCustomStringsFile() {}

void LoadCustomFonts() {
  if (!HasCustomStrings()) return;
}

bool HasCustomStrings() { return false; }

void ApplyLanguageSetting() {
  int32_t language = ReadSetting(setting::UiLanguage);
  // 0 fails this test too, but ends up as the same English value.
  bool known = language >= 1 && language <= kLanguageCustom;
  currentLanguage.store(static_cast<int16_t>(known ? language : kLanguageEnglish));
}

int16_t CurrentLanguage() { return currentLanguage.load(); }

void LoadUiMessages() {
  if (ReadSetting(setting::UiLanguage) == kLanguageCustom && !HasCustomStrings())
    WriteSetting(setting::UiLanguage, kLanguageEnglish);
}

void ApplyLanguageFonts() {}

}  // namespace ostrel
