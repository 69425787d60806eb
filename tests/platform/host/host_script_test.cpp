// The host program's input script: commands, comments, limits and errors.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/host/input_script.h"
#include "platform/host/script_conditions.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel::host;

TEST(InputScript, ParsesEveryCommand) {
  // The text mixes decimal and hexadecimal numbers, a comment after an argument, one CR LF line
  // end and blanks around quit. None of these may leak into an argument: keydown must still give
  // 16 with the CR behind it.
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
  // An ASSERT rather than an EXPECT, because the checks below index s[0] to s[9] and would read
  // past the end of a shorter list.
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
  // A lone letter stands for its own code, so "a" gives 97, while the longer 12354 on the next
  // line is read as a decimal code.
  EXPECT_EQ(s[4].a, uint32_t('a'));
  EXPECT_EQ(s[5].a, 12354u);
  EXPECT_EQ(s[6].a, uint32_t('#')) << "'#' as the argument of char is the character";
  EXPECT_EQ(s[7].op, ScriptOp::kTap);
  // 239 and 319 are the largest coordinates tap accepts; 240 and 320 are refused in the error test
  // below.
  EXPECT_EQ(s[7].a, 239u);
  EXPECT_EQ(s[7].b, 319u);
  EXPECT_EQ(s[8].name, "main_page-1.v2");
  EXPECT_EQ(s[9].op, ScriptOp::kQuit);
  EXPECT_EQ(s[9].line, 12);
}

struct RefusedScript {
  const char* text;
  const char* message;  // how the error begins
};

// Taking the array by reference lets the compiler deduce N, so a test can add or drop cases
// without keeping a count.
template <size_t N>
void ExpectRefused(const RefusedScript (&cases)[N]) {
  for (const RefusedScript& c : cases) {
    // Both are new for each case, so a message left by one script cannot satisfy the check of the
    // next.
    std::vector<ScriptCommand> s;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, s, error)) << c.text;
    // With a start position of 0, rfind can match only at the very beginning, so this means "error
    // starts with message"; a match further in gives npos.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
  }
}

TEST(InputScript, ErrorsNameTheLineAndTheFault) {
  // The numeric cases sit just past a limit or cannot be held: 86400001 is one over the longest
  // wait, 65536 is one over 16 bits, and the number of twenty nines exceeds 64 bits and must be
  // refused, not wrapped round. Command words are case-sensitive, hence "Wait". The shot names try
  // both slashes and a leading dot.
  const RefusedScript cases[] = {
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
  ExpectRefused(cases);
}

TEST(InputScript, BatteryTakesAChargeWithOneDecimalOrAc) {
  // The charge is compared in tenths of a percent, so 55.5 is expected as 555 and 100 as 1000. For
  // a refused word tenths is not looked at.
  struct Case {
    const char* word;
    bool ok;
    uint32_t tenths;
  };
  // The refused words mark the edges of the format: 100.1 is a tenth too much, 0.95 has a second
  // decimal, .5 and 5. lack a digit on one side of the point, and signs, hexadecimal, exponents
  // and a capital AC are not accepted.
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
      // A refused script has no command to inspect, so the checks below are for accepted words
      // only.
      continue;
    }
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].op, ScriptOp::kBattery);
    EXPECT_EQ(s[0].a, c.tenths) << c.word;
  }
}

// The states a test program offers the scripts below.
class UntilScript : public ::testing::Test {
 protected:
  // The names must be registered before a script is parsed, since until refuses a state it does
  // not know. What the two functions return plays no part in these tests, which only parse.
  void SetUp() override {
    ASSERT_TRUE(RegisterScriptCondition("fix", [] { return true; }, "a fix"));
    ASSERT_TRUE(RegisterScriptCondition("card_in", [] { return false; }, "a card"));
  }
  // Registrations outlive the fixture. A name left behind would also show up in the
  // ScriptConditions test, which expects exactly one entry in the list.
  void TearDown() override {
    UnregisterScriptCondition("fix");
    UnregisterScriptCondition("card_in");
  }
};

TEST_F(UntilScript, ParsesTextsAndTheProgramsStatesWithOrWithoutNot) {
  const char* text =
      "until 5000 fix\n"
      "until 0 not card_in\n"
      "until 800 text Select   Item  # the words, one blank between them\n"
      "until 86400000 not text Please wait...\n"
      "until 10 text not\n"
      "touch receiver.start\n"
      "until 300 not pixel 239 0x13F 4682b4\n"
      "until 2000 drawn\n";
  std::vector<ScriptCommand> s;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, s, error)) << error;
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0].op, ScriptOp::kUntil);
  EXPECT_EQ(s[0].a, 5000u);
  EXPECT_EQ(s[0].name, "fix");
  EXPECT_FALSE(s[0].negated);
  EXPECT_EQ(s[1].name, "card_in");
  // The word not ends up in this flag alone; name holds the bare state.
  EXPECT_TRUE(s[1].negated);
  EXPECT_EQ(s[1].a, 0u);
  EXPECT_EQ(s[2].name, "text");
  EXPECT_EQ(s[2].text, "Select Item");
  EXPECT_FALSE(s[2].negated);
  EXPECT_EQ(s[3].text, "Please wait...");
  EXPECT_TRUE(s[3].negated);
  EXPECT_EQ(s[3].a, 86400000u);
  EXPECT_EQ(s[4].text, "not") << "after text every word is the text's";
  EXPECT_FALSE(s[4].negated);
  EXPECT_EQ(s[5].op, ScriptOp::kTouch);
  EXPECT_EQ(s[5].name, "receiver.start");
  EXPECT_EQ(s[6].name, "pixel");
  EXPECT_TRUE(s[6].negated);
  EXPECT_EQ(s[6].x, 239);
  // 0x13F is 256 + 48 + 15 = 319, the last row, so pixel coordinates may be hexadecimal too.
  EXPECT_EQ(s[6].y, 319);
  // The colour is six hexadecimal digits without 0x, in either case.
  EXPECT_EQ(s[6].colour, 0x4682B4u);
  EXPECT_EQ(s[7].name, "drawn");
  EXPECT_FALSE(s[7].negated);
}

TEST_F(UntilScript, ErrorsNameTheLineAndTheFault) {
  // One character over the limit. The string needs a name of its own because the case table keeps
  // only its c_str() pointer, which must stay valid until ExpectRefused returns.
  const std::string longText = "until 5 text " + std::string(kMaxConditionTextLength + 1, 'x') + "\n";
  // The cases also fix the order of the checks: "until fix" fails on the argument count, "until
  // fix 500" on the wait, and only then is the condition judged. The offered states are listed as
  // card_in, fix, although fix was registered first. The literal with \x9F is split so that the
  // following e is not read as part of the escape.
  const RefusedScript cases[] = {
      {"until 500\n", "line 1: until takes 2 argument(s)"},
      {"until fix\n", "line 1: until takes 2 argument(s)"},
      {"until fix 500\n", "line 1: until needs a wait of 0 to 86400000 ms, not 'fix'"},
      {"until 500 no-fix\n", "line 1: until needs a condition ([not] text WORDS, [not] pixel X Y RRGGBB, [not] "
                             "drawn, or [not] a state the program offers: card_in, fix), not 'no-fix'"},
      {"until 500 drawn now\n", "line 1: until needs a condition"},
      {"until 500 Fix\n", "line 1: until needs a condition"},
      {"until 500 fix card_in\n", "line 1: until needs a condition"},
      {"until 500 not\n", "line 1: until needs a condition"},
      {"until 500 not not fix\n", "line 1: until needs a condition"},
      {"until 500 text\n", "line 1: until needs a text of 1 to 80 printable ASCII characters"},
      {"until 500 text # only a comment\n", "line 1: until needs a text"},
      {"until 500 text Stra\xC3\x9F" "e\n", "line 1: until needs a text"},
      {longText.c_str(), "line 1: until needs a text"},
      {"until 5 pixel 240 0 FFFFFF\n", "line 1: until needs a pixel X Y RRGGBB"},
      {"until 5 pixel 0 320 FFFFFF\n", "line 1: until needs a pixel X Y RRGGBB"},
      {"until 5 pixel 0 0 FFFFF\n", "line 1: until needs a pixel X Y RRGGBB"},
      {"until 5 pixel 0 0 FFFFFFF\n", "line 1: until needs a pixel X Y RRGGBB"},
      {"until 5 pixel 0 0 GGGGGG\n", "line 1: until needs a pixel X Y RRGGBB"},
      {"until 5 pixel 0 0\n", "line 1: until needs a pixel X Y RRGGBB"},
      {"until 5 pixel 0 0 FFFFFF 1\n", "line 1: until needs a pixel X Y RRGGBB"},
      {"touch\n", "line 1: touch takes 1 argument(s)"},
      {"touch ../registry.txt\n", "line 1: touch needs a name"},
      {"touch /tmp/x\n", "line 1: touch needs a name"},
  };
  ExpectRefused(cases);
}

TEST(ScriptConditions, NamesAreCheckedAndARegistrationReplacesTheLast) {
  EXPECT_FALSE(RegisterScriptCondition("text", [] { return true; }, "")) << "the script's own word";
  EXPECT_FALSE(RegisterScriptCondition("not", [] { return true; }, ""));
  EXPECT_FALSE(RegisterScriptCondition("pixel", [] { return true; }, ""));
  EXPECT_FALSE(RegisterScriptCondition("drawn", [] { return true; }, ""));
  EXPECT_FALSE(RegisterScriptCondition("", [] { return true; }, ""));
  EXPECT_FALSE(RegisterScriptCondition("two words", [] { return true; }, ""));
  EXPECT_FALSE(RegisterScriptCondition(std::string(33, 'a'), [] { return true; }, ""));
  EXPECT_FALSE(RegisterScriptCondition("none", nullptr, ""));
  // A refused registration leaves no entry behind.
  EXPECT_EQ(FindScriptCondition("none"), nullptr);

  ASSERT_TRUE(RegisterScriptCondition("state", [] { return false; }, "first"));
  // A second registration under the same name succeeds and takes over both function and
  // description; it is not refused as a duplicate.
  ASSERT_TRUE(RegisterScriptCondition("state", [] { return true; }, "second"));
  ASSERT_NE(FindScriptCondition("state"), nullptr);
  // The first function returns false and the second true, so the result tells which one is stored.
  EXPECT_TRUE(FindScriptCondition("state")());
  const std::vector<ScriptConditionInfo> listed = ScriptConditions();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "state");
  EXPECT_EQ(listed[0].description, "second");
  UnregisterScriptCondition("state");
  EXPECT_EQ(FindScriptCondition("state"), nullptr);
  EXPECT_TRUE(ScriptConditions().empty());
}

TEST(InputScript, ShotNamesStayInsideTheFolder) {
  EXPECT_TRUE(IsValidShotName("a"));
  EXPECT_TRUE(IsValidShotName(std::string(kMaxShotNameLength, 'x')));
  // The limit itself is allowed, one character more is not.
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
  // The length of 13 is needed: 7 characters up to the first line end, the NUL, then 5 more.
  // Without it the string would end at the NUL and the parser would see just a valid "wait 1".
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
  // Loading puts the file's name before the parser's own message. The check searches inside the
  // error because the path of the test folder may come first.
  EXPECT_NE(error.find("bad.txt: line 2: quit takes 0 argument(s)"), std::string::npos) << error;
  // Only '#' characters, which would be a valid comment if the file were shorter, so the size
  // alone causes the refusal.
  root.WriteFile("huge.txt", std::string(kMaxScriptBytes + 1, '#'));
  EXPECT_FALSE(LoadInputScript(root.Path() / "huge.txt", s, error));
  EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos);
}

}  // namespace
