/*
 * Checks how a custom strings file is read and when its texts replace the English ones. Some tests
 * call ParseCustomStrings on text in memory and read the result with Text; others install a file
 * below a test device root and follow it through LoadCustomStringsFile, ApplyLanguageSetting and
 * LoadUiMessages to GetUiMessage. After the version and name lines, a text takes three lines, and
 * the third is the text itself.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "frame/language/custom_strings.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "platform/storage/device_root.h"
#include "tests/frame/custom_files_fixture.h"
#include "tests/support/test_root.h"
#include "tests/support/text_number.h"

namespace ostrel {
namespace {

using testing::CustomStringsFile;

class CustomStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
    ResetCustomStrings();
  }
  void TearDown() override {
    ResetCustomStrings();
    ResetSettingsToFactory();
    // The message table is global as well; loading it after the resets puts the English texts back
    // for later tests.
    LoadUiMessages();
  }
  void Install(const std::string& bytes) { root_.WriteFile("DaVadero/CustomStrings", bytes); }
  // The order counts: the setting is written first, ApplyLanguageSetting then puts it back to
  // English if no strings are loaded, and LoadUiMessages fills the messages for whichever language
  // remains.
  void ChooseCustomLanguage() {
    WriteSetting(setting::UiLanguage, int32_t{kLanguageCustom});
    ApplyLanguageSetting();
    LoadUiMessages();
  }

  testing::TestRoot root_;
};

TEST_F(CustomStringsTest, OnlyTheProgramsVersionIsAccepted) {
  struct Case {
    const char* version;
    bool accepted;
  };
  // The number must match exactly, and a space may end it: 1.44 beta passes, 1.440 does not. The
  // accepted cases come first, so the refused ones also show that a failed load drops the strings
  // of an earlier load.
  const Case cases[] = {{"1.44", true}, {"1.44 beta", true}, {"1.4", false},  {"1,44", false},
                        {"2.44", false}, {"1.45", false},     {"", false},     {"144", false},
                        {"1.440", false}, {"x.44", false}};
  for (const Case& c : cases) {
    Install(CustomStringsFile(c.version, "Esperanto", {{253, "Lingvo"}}));
    LoadCustomStringsFile();
    EXPECT_EQ(HasCustomStrings(), c.accepted) << c.version;
    ChooseCustomLanguage();
    EXPECT_STREQ(GetUiMessage(testing::TextNumber(253)), c.accepted ? "Lingvo" : "Language") << c.version;
    EXPECT_EQ(ReadSetting(setting::UiLanguage), c.accepted ? kLanguageCustom : kLanguageEnglish) << c.version;
    EXPECT_EQ(CurrentLanguage(), c.accepted ? kLanguageCustom : kLanguageEnglish) << c.version;
    EXPECT_STREQ(GetCustomLanguageName(), c.accepted ? "Esperanto" : "") << c.version;
  }
}

TEST_F(CustomStringsTest, NoFileNoStrings) {
  LoadCustomStringsFile();
  EXPECT_FALSE(HasCustomStrings());
  Install("1.44\r\n");  // no second line
  LoadCustomStringsFile();
  EXPECT_FALSE(HasCustomStrings());
}

TEST_F(CustomStringsTest, BackslashMarksTheNextCharacter) {
  const std::map<int, std::string> texts = {
      {0, "Two\\nlines"}, {1, "C:\\\\dir"}, {2, "C:\\dir"}, {3, "end\\"}, {4, " lead and trail "}, {5, ""},
      {7, "one\\\\none"}, {8, "\\\\\\\\"}};
  // In the file the C++ escapes are halved: text 0 holds a backslash and an n and becomes a line
  // feed, text 2 holds one backslash before d and loses it, and in text 3 a backslash with nothing
  // after it is dropped.
  auto strings = ParseCustomStrings(CustomStringsFile("1.44", "Test", texts));
  ASSERT_NE(strings, nullptr);
  EXPECT_STREQ(strings->Text(0), "Two\nlines");
  EXPECT_STREQ(strings->Text(1), "C:\\dir");
  EXPECT_STREQ(strings->Text(2), "C:dir");
  EXPECT_STREQ(strings->Text(3), "end");
  EXPECT_STREQ(strings->Text(4), " lead and trail ");
  EXPECT_STREQ(strings->Text(5), "");
  // Number 6 is not in the map: CustomStringsFile fills such gaps with T and the number.
  EXPECT_STREQ(strings->Text(6), "T6");
  // A doubled backslash stores one, which then marks nothing: before an n
  // it stays a backslash and an n; two doubled ones store two.
  EXPECT_STREQ(strings->Text(7), "one\\none");
  EXPECT_STREQ(strings->Text(8), "\\\\");
  EXPECT_STREQ(strings->Text(1153), "T1153");
}

TEST_F(CustomStringsTest, NameIsCutAtTheCarriageReturnAnd255Characters) {
  auto strings = ParseCustomStrings(CustomStringsFile("1.44", std::string(300, 'n')));
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->name, std::string(255, 'n'));
  // A carriage return without a line feed still ends the name, and the rest of that line is
  // ignored.
  strings = ParseCustomStrings("1.44\r\nKlingon\rtail\r\n");
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->name, "Klingon");
}

TEST_F(CustomStringsTest, ShortFileLeavesTheMissingTextsEmpty) {
  auto strings = ParseCustomStrings(CustomStringsFile("1.44", "Short", {}, 10));
  ASSERT_NE(strings, nullptr);
  EXPECT_STREQ(strings->Text(9), "T9");
  EXPECT_STREQ(strings->Text(10), "");
  EXPECT_STREQ(strings->Text(1153), "");
  // Numbers below and above the range give an empty text, not null, so the result can be used as a
  // string without a test.
  EXPECT_STREQ(strings->Text(-1), "");
  EXPECT_STREQ(strings->Text(1154), "");
}

// Texts that do not fit into half the file's size are cut, and still end.
TEST_F(CustomStringsTest, TextsBeyondTheBufferAreCutNotOverrun) {
  // The file has 529 bytes, so the buffer gets 264: text 0 keeps 263 letters and the terminator.
  // That uses up the space, and text 1 comes out empty.
  std::string file = "1.44\r\nBig\r\n\r\n\r\n" + std::string(500, 'a') + "\r\n\r\n\r\nsecond\r\n";
  auto strings = ParseCustomStrings(file);
  ASSERT_NE(strings, nullptr);
  ASSERT_EQ(strings->buffer.size(), file.size() / 2);
  EXPECT_EQ(std::string(strings->Text(0)), std::string(file.size() / 2 - 1, 'a'));
  EXPECT_STREQ(strings->Text(1), "");
}

TEST_F(CustomStringsTest, LineFeedOnlyLinesEndTextsToo) {
  auto strings = ParseCustomStrings("1.44\nUnix\n0\nA\nfirst\n1\nB\nsecond\n");
  ASSERT_NE(strings, nullptr);
  EXPECT_STREQ(strings->Text(0), "first");
  EXPECT_STREQ(strings->Text(1), "second");
}

// A text whose printf arguments differ from the English text's would let a
// file read or write arbitrary memory: the English text stays for it.
TEST_F(CustomStringsTest, TextWithOtherConversionsKeepsTheEnglishText) {
  // English text 666 takes one %s, and the %n added here would write through an argument that was
  // not passed. 662 has one conversion too many, 667 another type and 563 one too few. 921 and 957
  // match the English conversions and are used.
  Install(CustomStringsFile("1.44", "Test",
                            {{666, "BINNEN %s%n VAN"},
                             {662, "MEER DAN %s %s"},
                             {667, "XTE %d"},
                             {921, "Taille: %lu\\nCree: %d.%d.%02d\\n%s %ld Ko"},
                             {957, "Nombre$%.*lf$%.*lf"},
                             {563, "Ongeldig$bestand"}}));
  LoadCustomStringsFile();
  ChooseCustomLanguage();
  EXPECT_STREQ(GetUiMessage(testing::TextNumber(666)), "WITHIN %s OF ");
  EXPECT_STREQ(GetUiMessage(testing::TextNumber(662)), "MOVED MORE THAN %s FROM ANCHOR");
  EXPECT_STREQ(GetUiMessage(testing::TextNumber(667)), "XTE EXCEEDS %s");
  EXPECT_STREQ(GetUiMessage(testing::TextNumber(563)), "Invalid$%s$File");
  EXPECT_STREQ(GetUiMessage(testing::TextNumber(921)), "Taille: %lu\nCree: %d.%d.%02d\n%s %ld Ko");
  EXPECT_STREQ(GetUiMessage(testing::TextNumber(957)), "Nombre$%.*lf$%.*lf");
  // Refusing single texts does not refuse the file: its filler for text 0 is used.
  EXPECT_STREQ(GetUiMessage(testing::TextNumber(0)), "T0");
}

// Truncations and byte flips of a good file must never crash the reader or
// make it read outside the file (checked under ASan).
TEST_F(CustomStringsTest, DamagedFilesNeverCrash) {
  const std::string good = CustomStringsFile("1.44", "Fuzz", {{0, "a\\nb\\\\c"}}, 40);
  std::mt19937 random(1234);
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    auto strings = ParseCustomStrings(std::string_view(good).substr(0, cut));
    if (strings) {
      // Making a std::string reads up to the terminator, so a text without one would run out of
      // the buffer here.
      for (int n = 0; n < kUiMessageCount; ++n) EXPECT_LE(std::string(strings->Text(n)).size(), strings->buffer.size());
    }
  }
  for (int round = 0; round < 300; ++round) {
    std::string damaged = good;
    for (int flips = 0; flips < 8; ++flips) damaged[random() % damaged.size()] = static_cast<char>(random());
    auto strings = ParseCustomStrings(damaged);
    if (strings) {
      EXPECT_LE(std::string(strings->Text(0)).size(), strings->buffer.size());
    }
  }
}

}  // namespace
}  // namespace ostrel
