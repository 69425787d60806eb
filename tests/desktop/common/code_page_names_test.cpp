// Names into Windows-1252: composed, kept, replaced by name:en or
// name:latn, or transliterated.
#include "desktop/common/code_page_names.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>
#include <string>

namespace ostrel::desktop {
namespace code_page_names_test {

TEST(CodePageNames, KeepsPrefersOrTransliterates) {
  struct Case {
    const char* what;
    const char* name;
    const char* nameEn;
    const char* nameLatn;
    const char* text;
    bool changed;
    bool lossy;
  };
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
      {"a combining accent", "Caf\xC3\xA9 E\xCC\x81lise", "", "", "Caf\xE9 \xC9lise", false, false},
      {"name:en with a combining accent", "\xD0\x9A\xD0\xB0", "Se\xCC\x81" "ance", "", "S\xE9" "ance", true, false},
      {"an accent the code page lacks", "N\xCC\x86", "", "", "N", true, false},
  };
  CodePageConverter converter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CodePageName name = converter.Convert(c.name, c.nameEn, c.nameLatn);
    EXPECT_EQ(name.text, c.text);
    EXPECT_EQ(name.changed, c.changed);
    EXPECT_EQ(name.lossy, c.lossy);
  }
}

// Every letter of the code page that Unicode writes as a letter and a
// combining accent (Python's unicodedata, NFD) is composed back into its
// byte.
TEST(CodePageNames, ComposesEveryDecomposedLetterOfTheCodePage) {
  const char* script =
      "import unicodedata\n"
      "for b in range(256):\n"
      "    try: c = bytes([b]).decode('cp1252')\n"
      "    except UnicodeDecodeError: continue\n"
      "    d = unicodedata.normalize('NFD', c)\n"
      "    if d != c: print(b, d.encode('utf-8').hex())\n";
  FILE* pipe = popen(("python3 -c \"" + std::string(script) + "\"").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  CodePageConverter converter;
  int letters = 0;
  char line[64];
  while (fgets(line, sizeof line, pipe) != nullptr) {
    char hex[32] = {};
    int byte = 0;
    ASSERT_EQ(sscanf(line, "%d %31s", &byte, hex), 2) << line;
    std::string decomposed;
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2)
      decomposed.push_back(char(std::strtol(std::string(hex + i, 2).c_str(), nullptr, 16)));
    SCOPED_TRACE(line);
    const CodePageName name = converter.Convert("x" + decomposed + "y", "", "");
    EXPECT_EQ(name.text, "x" + std::string(1, char(byte)) + "y");
    EXPECT_FALSE(name.changed);
    ++letters;
  }
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_EQ(letters, 58) << "the code page's decomposable letters";
}

}  // namespace code_page_names_test
}  // namespace ostrel::desktop
