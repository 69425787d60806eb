// The built-in texts: every translation file against the English one, and
// the compiled table against the files (converted back with iconv).
#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frame/language/message_format.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_sources.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/language/ui_messages_table.h"
#include "tests/support/text_number.h"

namespace ostrel {
namespace {

// Indexed by language number, so the order is part of the data: entry 0 has to stay English, the
// reference of the tests below. A count larger than this list would leave null entries at its end,
// and no file name can be built from a null pointer.
constexpr const char* kCodes[kBuiltInLanguageCount] = {"en", "fr", "de", "nl", "fi", "es", "it", "pt", "sv", "ja"};

std::filesystem::path SourceFile(int language) {
  return std::filesystem::path(OSTREL_TEXT_SOURCE_DIR) / (std::string(kCodes[language]) + ".txt");
}

// The texts of a source file as written (escapes kept), by number; the test
// fails on a line out of place.
std::vector<std::string> ReadSource(int language) {
  // Binary mode keeps the bytes as they are in the file, with no line-end translation. A missing
  // file is not reported here: the first getline fails and the result is empty, so callers check
  // for the file or for the number of texts.
  std::ifstream in(SourceFile(language), std::ios::binary);
  std::vector<std::string> texts;
  std::string line;
  while (std::getline(in, line)) {
    // A line starting with "#" is skipped only until the first text has been stored. After that it
    // has to be number, tab, text like the others.
    if (texts.empty() && line.starts_with("#")) continue;
    size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << kCodes[language] << " line " << line;
    // The number in front must equal the count of texts read so far, so a gap, a duplicate or a
    // swapped pair shows at the first wrong line. EXPECT lets the reading go on.
    EXPECT_EQ(line.substr(0, tab), std::to_string(texts.size())) << kCodes[language];
    // Without a tab, find gives npos and npos + 1 wraps to 0, so the whole line is stored and the
    // following numbers still line up.
    texts.push_back(line.substr(tab + 1));
  }
  return texts;
}

// Turns backslash plus n into a line break and backslash plus another character into that
// character. The pair is consumed together, so an escaped backslash cannot start a second escape.
// A single backslash at the very end is kept.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[i + 1] == 'n' ? '\n' : text[i + 1];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Gives no value when the charset is unknown to iconv or the bytes are not valid in it, so a
// wrongly encoded table text is told apart from a merely different one.
std::optional<std::string> ToUtf8(const std::string& bytes, const char* charset) {
  iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // iconv wants a writable input pointer, hence the copy. The output has room for four bytes per
  // input byte, the longest UTF-8 sequence.
  std::string in = bytes, out(bytes.size() * 4 + 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return std::nullopt;
  // iconv counts ol down to the bytes left unused, so the difference is the length written.
  out.resize(out.size() - ol);
  return out;
}

// A text of nothing but blanks counts with its whole length, here and in TrailingBlanks. Tabs are
// not blanks.
size_t LeadingBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? text.size() : first;
}
size_t TrailingBlanks(const std::string& text) {
  size_t last = text.find_last_not_of(' ');
  // For "ab" plus two blanks the size is 4 and the last other character is at 1, giving 4 - 1 - 1
  // = 2.
  return last == std::string::npos ? text.size() : text.size() - 1 - last;
}

// Counts matches that do not overlap, since the search resumes behind each one. The searched
// string must not be empty, or the position would never move on.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Returns whatever was listed even if the text was refused, so the caller has to look at ok as
// well.
std::vector<std::string> SpecTexts(const std::string& text, bool& ok) {
  std::vector<ConversionSpec> specs;
  ok = ParseConversions(text, &specs);
  std::vector<std::string> out;
  for (const ConversionSpec& s : specs) out.emplace_back(s.text);
  return out;
}

TEST(UiTextsTest, EnglishFileHoldsEveryNumber) {
  std::vector<std::string> english = ReadSource(0);
  // ASSERT, because the lines below index into the vector.
  ASSERT_EQ(english.size(), static_cast<size_t>(kUiMessageCount));
  EXPECT_EQ(english[0], "Activated");
  EXPECT_EQ(english[1153], "Raster Map Off");
}

// Every translation that exists keeps the English placeholders exactly, in
// the same order, the same "$" and "\n" line breaks and the same leading
// and trailing blanks (they align texts on screen).
TEST(UiTextsTest, TranslationsKeepThePlaceholdersAndLineBreaks) {
  const std::vector<std::string> english = ReadSource(0);
  for (int language = 1; language < kBuiltInLanguageCount; ++language) {
    // A language may have no file yet. What the table holds for it is checked in the next test.
    if (!std::filesystem::exists(SourceFile(language))) continue;
    SCOPED_TRACE(kCodes[language]);
    const std::vector<std::string> texts = ReadSource(language);
    // Has to stop here on a mismatch: the loop runs over the translation's size and indexes the
    // English texts with it.
    ASSERT_EQ(texts.size(), english.size()) << "not every number is there";
    for (size_t n = 0; n < texts.size(); ++n) {
      bool okEnglish = false, okText = false;
      // Compares the spelling of the conversions, so "%d" for "%02d" fails too. The two flags are
      // set while these arguments are evaluated and must be read in a later statement.
      EXPECT_EQ(SpecTexts(texts[n], okText), SpecTexts(english[n], okEnglish)) << "message " << n << ": " << texts[n];
      EXPECT_TRUE(okText && okEnglish) << "message " << n << ": " << texts[n];
      EXPECT_EQ(Count(texts[n], "$"), Count(english[n], "$")) << "message " << n << ": " << texts[n];
      // Looks for the two characters backslash and n, because ReadSource leaves escapes
      // unresolved.
      EXPECT_EQ(Count(texts[n], "\\n"), Count(english[n], "\\n")) << "message " << n << ": " << texts[n];
      EXPECT_EQ(LeadingBlanks(texts[n]), LeadingBlanks(english[n])) << "message " << n << ": " << texts[n];
      EXPECT_EQ(TrailingBlanks(texts[n]), TrailingBlanks(english[n])) << "message " << n << ": " << texts[n];
    }
  }
}

// The compiled table holds each existing file's texts in its code page.
TEST(UiTextsTest, CompiledTableHoldsTheConvertedFiles) {
  for (int language = 0; language < kBuiltInLanguageCount; ++language) {
    SCOPED_TRACE(kCodes[language]);
    const bool exists = std::filesystem::exists(SourceFile(language));
    EXPECT_EQ(LanguageHasOwnTexts(language), exists) << "a file that exists was not compiled whole";
    // A language without a file is expected to carry the English texts in its column, so those are
    // compared instead.
    const std::vector<std::string> texts = ReadSource(exists ? language : 0);
    ASSERT_EQ(texts.size(), static_cast<size_t>(kUiMessageCount));
    const char* charset = language == kLanguageJapanese ? "CP932" : "ISO-8859-1";
    for (int n = 0; n < kUiMessageCount; ++n) {
      std::optional<std::string> back = ToUtf8(LanguageTable()[n].texts[language], charset);
      ASSERT_TRUE(back.has_value()) << "message " << n;
      EXPECT_EQ(*back, Unescape(texts[n])) << "message " << n;
    }
  }
}

// Looser than the comparison of the files: the arguments taken must agree, not the spelling of
// widths and flags. It covers what the program really passes to the formatter.
TEST(UiTextsTest, EveryCompiledTextTakesTheEnglishArguments) {
  for (int language = 0; language < kBuiltInLanguageCount; ++language) {
    for (int n = 0; n < kUiMessageCount; ++n) {
      EXPECT_TRUE(SameConversions(LanguageTable()[n].texts[language], EnglishUiMessage(testing::TextNumber(n))))
          << kCodes[language] << " message " << n;
    }
  }
}

class UiLanguageLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ResetCustomStrings();
  }
  // The settings go back first, because LoadUiMessages picks the language from them. In the other
  // order the last test's language would stay loaded for later tests.
  void TearDown() override {
    ResetSettingsToFactory();
    LoadUiMessages();
  }
};

TEST_F(UiLanguageLoadTest, FillsTheMessagesOfTheChosenLanguage) {
  for (int language = 0; language < kBuiltInLanguageCount; ++language) {
    WriteSetting(setting::UiLanguage, int32_t{language});
    LoadUiMessages();
    for (int n : {0, 94, 253, 666, 921, 1153}) {
      EXPECT_STREQ(GetUiMessage(testing::TextNumber(n)), LanguageTable()[n].texts[language]) << kCodes[language] << " " << n;
    }
  }
  // A number out of range names no text at all.
  EXPECT_FALSE(TextIdFromNumber(-1).has_value());
  // Numbers start at 0, so the count itself is the first one out of range and count - 1 the last
  // valid one.
  EXPECT_FALSE(TextIdFromNumber(kUiMessageCount).has_value());
  EXPECT_EQ(TextIdFromNumber(kUiMessageCount - 1)->Number(), kUiMessageCount - 1);
}

// The custom language is accepted as a setting at first. It is the loading that finds no strings
// and then puts both the stored setting and the current language back to English.
TEST_F(UiLanguageLoadTest, CustomLanguageWithoutStringsFallsBackToEnglish) {
  WriteSetting(setting::UiLanguage, int32_t{kLanguageCustom});
  ApplyLanguageSetting();
  EXPECT_EQ(CurrentLanguage(), kLanguageCustom);
  LoadUiMessages();
  EXPECT_EQ(ReadSetting(setting::UiLanguage), kLanguageEnglish);
  EXPECT_EQ(CurrentLanguage(), kLanguageEnglish);
  EXPECT_STREQ(GetUiMessage(testing::TextNumber(253)), "Language");
}

// Covers both edges of the range: 10 is still taken, while 11 and -1 give language 0 instead of an
// error.
TEST_F(UiLanguageLoadTest, CurrentLanguageTakesOnlyKnownNumbers) {
  const std::pair<int32_t, int> cases[] = {{0, 0}, {1, 1}, {9, 9}, {10, 10}, {11, 0}, {-1, 0}, {1000, 0}};
  for (auto [setting, expected] : cases) {
    WriteSetting(setting::UiLanguage, setting);
    ApplyLanguageSetting();
    EXPECT_EQ(CurrentLanguage(), expected) << setting;
  }
}

}  // namespace
}  // namespace ostrel
