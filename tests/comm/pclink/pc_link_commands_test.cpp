// The sentence code table, the CMD word table with its parameters, and the
// field offsets.
#include "comm/pclink/pc_link_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel {
namespace {

// Checks pure text lookups with literal input, without a port or a store: code to index and back,
// command word to parsed command, and field number to character offset.
TEST(PcLinkCommandsTest, SentenceCodesBothWays) {
  const char* codes[] = {"CSM", "CMD", "GGA", "APA", "APB", "BWC", "WPL", "RMC", "RMB", "VTG", "GLL",
                         "ALM", "EPH", "RTE", "VER", "TRK", "DRT", "DWP", "FIL", "LAN", "MEM", "FRE"};
  // The position in the array is the expected index, so the list must follow the table's order and
  // have an entry for each index below the count.
  for (int i = 0; i < kPcLinkCommandCount; ++i) {
    EXPECT_STREQ(PcLinkCommandCode(i), codes[i]);
    EXPECT_EQ(FindPcLinkCommand(codes[i]), i);
  }
  EXPECT_EQ(PcLinkCommandCode(-1), nullptr);
  EXPECT_EQ(PcLinkCommandCode(kPcLinkCommandCount), nullptr);
  // A failed search returns the count, not -1; passing that on to PcLinkCommandCode gives null.
  EXPECT_EQ(FindPcLinkCommand("XYZ,1"), kPcLinkCommandCount);
}

struct WordCase {
  const char* fields;
  int word;
  // The form depends on the word: VER and TRACK keep the digit as a character, MPU converts it to
  // a number, and HANDON or NMEAOFF give the letter after the 'O'.
  int parameter;
  const char* argument;
};

// Three letters decide the word, so VERSION counts as VER. The DEL argument is likewise cut to
// three, ROUTES to "ROU", while the shorter "TR" stays as it is.
TEST(PcLinkCommandsTest, CommandWordsAndParameters) {
  const WordCase cases[] = {
      {"VER*12", kCmdVer, 0, ""},
      {"VER,2*12", kCmdVer, '2', ""},
      {"VERSION,2", kCmdVer, '2', ""},
      {"HANDON*00", kCmdHan, 'N', ""},
      {"HANDOFF*00", kCmdHan, 'F', ""},
      {"HAN*00", kCmdHan, 0, ""},
      {"NMEAON", kCmdNme, 'N', ""},
      {"NMEAOFF", kCmdNme, 'F', ""},
      {"DEL,ALL*00", kCmdDel, -1, "ALL"},
      {"DELETE,ROUTES", kCmdDel, -1, "ROU"},
      {"DEL,TR*00", kCmdDel, -1, "TR"},
      {"MPU,3", kCmdMpu, 3, ""},
      {"MPU,x", kCmdMpu, -1, ""},
      {"TRACK,2", kCmdTra, '2', ""},
      {"ID", kCmdId, -1, ""},
      {"ID*44", kCmdId, -1, ""},
      {"FRE", kCmdFre, -1, ""},
      {"UCU", kCmdUcu, -1, ""},
      {"FILE,FIRST,", kCmdFil, -1, ""},
      {"XYZ", kCmdUnlisted, -1, ""},
      {"", kCmdUnlisted, -1, ""},
      {",VER", kCmdUnlisted, -1, ""},
      {"*33", kCmdUnlisted, -1, ""},
  };
  for (const WordCase& c : cases) {
    PcLinkCmd cmd = ParseCmdWord(c.fields);
    EXPECT_EQ(cmd.word, c.word) << c.fields;
    EXPECT_EQ(cmd.parameter, c.parameter) << c.fields;
    EXPECT_STREQ(cmd.argument, c.argument) << c.fields;
  }
}

TEST(PcLinkCommandsTest, FieldOffsets) {
  // Field n starts just after the nth comma: the header with its comma takes 9 characters, and
  // "FIL," leads on to 13.
  const char* sentence = "$PZTLCMD,FIL,INFO,A.TXT*3C";
  EXPECT_EQ(FieldOffset(sentence, 0), 0u);
  EXPECT_EQ(FieldOffset(sentence, 1), 9u);
  EXPECT_EQ(FieldOffset(sentence, 2), 13u);
  EXPECT_EQ(FieldOffset(sentence, 3), 18u);
  EXPECT_EQ(FieldOffset(sentence, 4), 23u) << "stops at the '*'";
  EXPECT_EQ(FieldOffset("A,B", 5), 3u) << "stops at the end";
  // Field 300 would lie at offset 300, inside this string, so only the scan limit can stop it.
  std::string commas(400, ',');
  EXPECT_EQ(FieldOffset(commas.c_str(), 300), 256u) << "stops after 256 characters";
}

}  // namespace
}  // namespace ostrel
