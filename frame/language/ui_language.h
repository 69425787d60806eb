// The UI language: the current language number and the texts and fonts that
// follow it. Languages: 0 English, 1 French, 2 German, 3 Dutch, 4 Finnish,
// 5 Spanish, 6 Italian, 7 Portuguese, 8 Swedish, 9 Japanese (Shift-JIS,
// double-byte text drawing and entry), 10 the custom strings file.
#pragma once
#include <cstdint>

#include "frame/language/custom_fonts.h"
#include "frame/language/custom_strings.h"

namespace ostrel {

constexpr int kLanguageEnglish = 0;
constexpr int kLanguageJapanese = 9;
constexpr int kLanguageCustom = 10;

// CurrentLanguage from the UiLanguage setting: 1 to 10 as they are, any
// other value 0 (English).
void ApplyLanguageSetting();
int16_t CurrentLanguage();
// Sets CurrentLanguage (the language screen).
void SetCurrentLanguage(int language);

// Fills UiMessages for the UiLanguage setting. Language 10 without custom
// strings falls back to English: the setting and CurrentLanguage become 0.
// A text whose printf arguments differ from the English text's is replaced
// by the English text.
void LoadUiMessages();

// Assigns the fonts of the UI roles for UiLanguage when it changed since the
// last assignment, then sets the map label fonts.
void ApplyLanguageFonts();
// The start-up step of the fonts: ApplyLanguageFonts in a program that
// draws, which sets it when it installs its hooks; a tool that draws
// nothing leaves it unset and so links none of the built-in fonts.
void SetLanguageFontsStep(void (*step)());
void RunLanguageFontsStep();

}  // namespace ostrel
