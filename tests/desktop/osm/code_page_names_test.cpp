// Names into Windows-1252: kept, replaced by name:en or name:latn, or
// transliterated.
#include "desktop/osm/code_page_names.h"

#include <gtest/gtest.h>

namespace ostrel::desktop {
namespace code_page_names_test {

// Runs a table of names through one converter and checks the Windows-1252 bytes and both flags: a
// name that fits wins even over a given name:en, then name:en, then name:latn, then
// transliteration.
TEST(CodePageNames, KeepsPrefersOrTransliterates) {
  struct Case {
    const char* what;
    const char* name;
    const char* nameEn;
    const char* nameLatn;
    const char* text;
    // Re-encoding alone does not count: "Café" goes from two UTF-8 bytes for é to the single byte
    // E9 and stays false.
    bool changed;
    bool lossy;
  };
  // "L\xF3" "dz" is split because a hex escape runs on through hex digits and would swallow the d.
  const Case cases[] = {
      {"plain", "Main St", "", "", "Main St", false, false},
      {"in the code page", "Café Zürich", "Cafe Zurich", "", "Caf\xE9 Z\xFCrich", false, false},
      {"the euro sign", "5 €", "", "", "5 \x80", false, false},
      {"name:en", "Москва", "Moscow", "Moskva", "Moscow", true, false},
      {"name:latn", "Москва", "", "Moskva", "Moskva", true, false},
      {"name:en not fitting", "Москва", "Москва", "Moskva", "Moskva", true, false},
      {"Cyrillic by iconv", "Москва", "", "", "Moskva", true, false},
      {"Latin with accents", "Čakovec Łódź", "", "", "Cakovec L\xF3" "dz", true, false},  // ó has its place
      {"Greek by iconv", "Αθήνα", "", "", "Athina", true, false},
      {"lost characters", "東京", "", "", "??", true, true},
      {"not UTF-8", "Caf\xE9", "", "", "Caf?", true, true},
  };
  // Shared by the rows, so state left over from one conversion would show in the next.
  CodePageConverter converter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CodePageName name = converter.Convert(c.name, c.nameEn, c.nameLatn);
    EXPECT_EQ(name.text, c.text);
    EXPECT_EQ(name.changed, c.changed);
    EXPECT_EQ(name.lossy, c.lossy);
  }
}

}  // namespace code_page_names_test
}  // namespace ostrel::desktop
