// The UI language: the custom strings and fonts files, the current language
// number and the texts and fonts that follow it. So far the built-in English
// texts serve every language: the custom files are not read yet (the program
// runs on its built-in texts, as when the files are absent).
#pragma once
#include <cstdint>

namespace ostrel {

// Reads "\DaVadero\CustomStrings" when present (not yet: none is loaded).
void LoadCustomStringsFile();
// Reads "\DaVadero\CustomFonts" when the strings file was loaded.
void LoadCustomFonts();
bool HasCustomStrings();

// CurrentLanguage from the UiLanguage setting: 1 to 10 as they are, any
// other value 0 (English).
void ApplyLanguageSetting();
int16_t CurrentLanguage();
// Fills the texts for the language; language 10 without custom strings
// falls back to English and rewrites the setting to 0.
void LoadUiMessages();
// Assigns the fonts of the UI roles for the language.
void ApplyLanguageFonts();

}  // namespace ostrel
