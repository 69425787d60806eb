// The host program's input script: commands, comments, limits and errors.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/host/input_script.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel::host;

// Twelve script lines go in and ten commands come out, since the comment line and the blank line
// yield none. The text mixes LF and CRLF endings, decimal and hex numbers, a trailing comment and
// padding around a word, none of which may leak into a parsed value.
TEST(InputScript, ParsesEveryCommand) {
  const char* text =
      "# a comment line\n"
      "wait 250\n"
      "key 0x0D   # ENTER\n"
      "keydown 16\r\n"
      "keyup 0x10\n"
      "\n"
      "char a\n"
      "char 12354\n"
      "char #\n"
      "tap 239 319\n"
      "shot main_page-1.v2\n"
      "  quit  \n";
  std::vector<ScriptCommand> s;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, s, error)) << error;
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(s[0].op, ScriptOp::kWait);
  EXPECT_EQ(s[0].a, 250u);
  EXPECT_EQ(s[0].line, 2);
  EXPECT_EQ(s[1].op, ScriptOp::kKey);
  EXPECT_EQ(s[1].a, 0x0Du);
  EXPECT_EQ(s[2].op, ScriptOp::kKeyDown);
  EXPECT_EQ(s[2].a, 16u);
  EXPECT_EQ(s[3].op, ScriptOp::kKeyUp);
  EXPECT_EQ(s[3].a, 16u);
  EXPECT_EQ(s[4].a, uint32_t('a'));
  // A single character stands for itself, while a longer argument is read as a decimal code, so
  // "12354" gives the number and "a" gives the letter's value.
  EXPECT_EQ(s[5].a, 12354u);
  EXPECT_EQ(s[6].a, uint32_t('#')) << "'#' as the argument of char is the character";
  EXPECT_EQ(s[7].op, ScriptOp::kTap);
  EXPECT_EQ(s[7].a, 239u);
  EXPECT_EQ(s[7].b, 319u);
  EXPECT_EQ(s[8].name, "main_page-1.v2");
  EXPECT_EQ(s[9].op, ScriptOp::kQuit);
  EXPECT_EQ(s[9].line, 12);
}

// The table stores only the start of some messages, so a row can leave out the wording that
// follows the part it cares about.
TEST(InputScript, ErrorsNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The rows sit just past each limit: 86400001 is one more than the longest wait, 240 and 320 are
  // one past the last tap coordinates, and 65536 is one past 16 bits. The twenty-digit wait does
  // not fit in 64 bits, so a parser that let the number wrap could take it for a short wait.
  const Case cases[] = {
      {"wait 10\nfly 3\n", "line 2: unknown command 'fly'"},
      {"Wait 10\n", "line 1: unknown command 'Wait'"},
      {"wait\n", "line 1: wait takes 1 argument(s)"},
      {"quit now\n", "line 1: quit takes 0 argument(s)"},
      {"tap 5\n", "line 1: tap takes 2 argument(s)"},
      {"wait -5\n", "line 1: wait needs a wait of 0 to 86400000 ms, not '-5'"},
      {"wait 86400001\n", "line 1: wait needs a wait"},
      {"wait 99999999999999999999\n", "line 1: wait needs a wait"},
      {"key 0\n", "line 1: key needs a virtual key"},
      {"key 255\n", "line 1: key needs a virtual key"},
      {"key 0x\n", "line 1: key needs a virtual key"},
      {"keydown 1x\n", "line 1: keydown needs a virtual key"},
      {"char ab\n", "line 1: char needs one character or a code"},
      {"char 65536\n", "line 1: char needs one character or a code"},
      {"tap 240 0\n", "line 1: tap needs x of 0 to 239"},
      {"tap 0 320\n", "line 1: tap needs y of 0 to 319"},
      {"shot ../escape\n", "line 1: shot needs a name"},
      {"shot /etc/passwd\n", "line 1: shot needs a name"},
      {"shot .hidden\n", "line 1: shot needs a name"},
      {"shot a\\b\n", "line 1: shot needs a name"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> s;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, s, error)) << c.text;
    // Searching backwards from position 0 can match only at the start, so 0 means that the error
    // begins with the expected text.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
  }
}

// A charge is stored in tenths of a percent, so "55.5" becomes 555 and "100" becomes 1000. "100.1"
// would be 1001 and is refused. The word "ac" yields kBatteryExternalPower in the same field, and
// its match is case-sensitive.
TEST(InputScript, BatteryTakesAChargeWithOneDecimalOrAc) {
  struct Case {
    const char* word;
    bool ok;
    uint32_t tenths;
  };
  const Case cases[] = {
      {"0.9", true, 9},   {"0", true, 0},      {"100", true, 1000}, {"55.5", true, 555}, {"ac", true, kBatteryExternalPower},
      {"100.1", false, 0}, {"101", false, 0},  {"0.95", false, 0},  {".5", false, 0},    {"5.", false, 0},
      {"-1", false, 0},    {"AC", false, 0},   {"0x10", false, 0},  {"1e2", false, 0},   {"99999", false, 0},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> s;
    std::string error;
    const bool ok = ParseInputScript(std::string("battery ") + c.word + "\n", s, error);
    EXPECT_EQ(ok, c.ok) << c.word << ": " << error;
    if (!ok) {
      EXPECT_EQ(error.rfind("line 1: battery needs a charge of 0 to 100 percent", 0), 0u) << error;
      // A refused line has its message checked and stops here, because the checks below need a
      // parsed command.
      continue;
    }
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, ScriptOp::kBattery);
    EXPECT_EQ(s[0].a, c.tenths) << c.word;
  }
}

TEST(InputScript, ShotNamesStayInsideTheFolder) {
  EXPECT_TRUE(IsValidShotName("a"));
  EXPECT_TRUE(IsValidShotName(std::string(kMaxShotNameLength, 'x')));
  // The limit is inclusive: kMaxShotNameLength characters pass and one more fails.
  EXPECT_FALSE(IsValidShotName(std::string(kMaxShotNameLength + 1, 'x')));
  EXPECT_FALSE(IsValidShotName(""));
  EXPECT_FALSE(IsValidShotName(".."));
  EXPECT_FALSE(IsValidShotName("a/b"));
  EXPECT_FALSE(IsValidShotName("a b"));
}

TEST(InputScript, EmptyAndCommentOnlyScriptsAreValid) {
  std::vector<ScriptCommand> s;
  std::string error;
  EXPECT_TRUE(ParseInputScript("", s, error));
  EXPECT_TRUE(ParseInputScript("# nothing\n\n   \n#\n", s, error));
  EXPECT_TRUE(s.empty());
  // The explicit length of 13 keeps the bytes after the NUL. Built from the bare literal, the
  // string would end at "wait 1\n" and parse without error.
  EXPECT_FALSE(ParseInputScript(std::string("wait 1\n\0quit\n", 13), s, error));
  EXPECT_EQ(error, "line 2: contains a NUL byte");
}

TEST(InputScript, LoadReadsAFileAndRefusesMissingOrHugeOnes) {
  ostrel::testing::TestRoot root;
  std::vector<ScriptCommand> s;
  std::string error;
  root.WriteFile("ok.txt", "wait 5\nquit\n");
  ASSERT_TRUE(LoadInputScript(root.Path() / "ok.txt", s, error)) << error;
  EXPECT_EQ(s.size(), 2u);
  EXPECT_FALSE(LoadInputScript(root.Path() / "missing.txt", s, error));
  EXPECT_NE(error.find("cannot read script"), std::string::npos);
  root.WriteFile("bad.txt", "wait 5\nquit 1\n");
  EXPECT_FALSE(LoadInputScript(root.Path() / "bad.txt", s, error));
  // An error inside a loaded script carries the file name ahead of the parser's own line message,
  // hence a search here instead of an exact comparison.
  EXPECT_NE(error.find("bad.txt: line 2: quit takes 0 argument(s)"), std::string::npos) << error;
  // A run of '#' is one long comment, which the parser would accept, so only the size check can
  // refuse this file.
  root.WriteFile("huge.txt", std::string(kMaxScriptBytes + 1, '#'));
  EXPECT_FALSE(LoadInputScript(root.Path() / "huge.txt", s, error));
  EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos);
}

}  // namespace
