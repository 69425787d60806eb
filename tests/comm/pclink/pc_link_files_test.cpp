// File commands over the PC link: names from the PC, listing, one file's
// entry, deletion, and XMODEM transfers played by a scripted PC.
#include "comm/pclink/pc_link_files.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "comm/xmodem/xmodem.h"
#include "frame/settings/settings_store.h"
#include "tests/comm/pc_link_fixture.h"
#include "tests/comm/pc_sentence_text.h"

namespace ostrel {
namespace {

using testing::HasStandardChecksum;
using testing::kEndReply;
using testing::kUnableReply;
using testing::PcSentence;

TEST(PcLinkFileNameTest, CopyFileName) {
  struct Case {
    const char* text;
    int length;
    const char* name;
  };
  const Case cases[] = {
      {"A.TXT", 5, "A.TXT"},
      {"A.TXT,2*1F", 5, "A.TXT"},
      {"README*00", 7, "README."},
      {"my file (2).dat\r\n", 15, "my file (2).dat"},
      {"", -1, ""},
      {",2", -1, ""},
      {"..", -1, ""},
      {"a..b", -1, ""},
      {"../etc/passwd", -1, ""},
      {"..\\x.txt", -1, ""},
      {"sub\\x.txt", -1, ""},
      {"C:x.txt", -1, ""},
      {"/abs.txt", -1, ""},
      {"a?.txt", -1, ""},
      {"tab\there.txt", -1, ""},
  };
  for (const Case& c : cases) {
    std::array<char, 130> out{};
    EXPECT_EQ(CopyFileName(c.text, out), c.length) << c.text;
    if (c.length > 0) {
      EXPECT_STREQ(out.data(), c.name) << c.text;
    }
  }
  std::string longest(kPcLinkMaxFileName - 4, 'n');
  std::array<char, 130> out{};
  EXPECT_EQ(CopyFileName((longest + ".txt").c_str(), out), static_cast<int>(kPcLinkMaxFileName));
  EXPECT_EQ(CopyFileName((longest + "x.txt").c_str(), out), -1);
  std::array<char, 6> small{};
  EXPECT_EQ(CopyFileName("ABCDEF.TXT", small), -1) << "does not fit the output";
}

TEST(PcLinkFileNameTest, AttributeBits) {
  char bits[6];
  FormatAttributeBits(0x20, bits);
  EXPECT_STREQ(bits, "10000");
  FormatAttributeBits(0x01 | 0x02 | 0x04, bits);
  EXPECT_STREQ(bits, "00011");
  FormatAttributeBits(0xFF, bits);
  EXPECT_STREQ(bits, "11111");
}

class PcLinkFilesTest : public testing::PcLinkTest {
 protected:
  void SetUp() override {
    GetXmodemTiming().silenceMs = 50;
    PcLinkTest::SetUp();
  }
  void TearDown() override {
    PcLinkTest::TearDown();
    GetXmodemTiming() = XmodemTiming{};
  }
  std::string Reply(const std::string& body) {
    peer_.SendSentence(body);
    std::optional<std::string> line = peer_.ReadLine();
    if (!line) return "(none)";
    if (*line != kEndReply && *line != kUnableReply) {
      EXPECT_TRUE(HasStandardChecksum(*line)) << *line;
    }
    return *line;
  }
  void Sync() { EXPECT_EQ(Reply("PZTLCMD,MEM").substr(0, 9), "$PZTLMEM,"); }
  // The first reply after a transfer. The device empties the line when a
  // transfer ends, which may take a command sent at once with it, so the PC
  // asks again until it is answered.
  std::string FirstReplyAfterTransfer(const std::string& body) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      peer_.SendSentence(body);
      if (std::optional<std::string> line = peer_.ReadLine(1000)) {
        while (peer_.ReadLine(300)) {
        }  // a late answer to an earlier try
        return *line;
      }
    }
    return "(none)";
  }
  static std::string Fields(const std::string& line) { return line.substr(9, line.rfind('*') - 9); }
};

TEST_F(PcLinkFilesTest, ListsTheDataRoot) {
  root_.WriteFile("DaVadero/A.TXT", "hello");
  root_.WriteFile("DaVadero/B.DAT", std::string(1234, 'x'));
  std::set<std::string> seen;
  std::regex entry(R"((FIRST|NEXT),OK,(\d),([A-Z.]+),\d{6}\.00,\d\d,\d\d,\d{3},[01]{5},(\d+))");
  for (const char* request : {"PZTLCMD,FIL,FIRST,", "PZTLCMD,FIL,NEXT"}) {
    std::string fields = Fields(Reply(request));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(fields, m, entry)) << fields;
    EXPECT_EQ(m[2], seen.empty() ? "1" : "2");
    seen.insert(m[3]);
    EXPECT_EQ(m[4], m[3] == "A.TXT" ? "5" : "1234");
  }
  EXPECT_EQ(seen, (std::set<std::string>{"A.TXT", "B.DAT"}));
  EXPECT_EQ(Reply("PZTLCMD,FIL,NEXT"), kEndReply) << "the end of the listing";
  EXPECT_EQ(GetFileListCounter(), 2);
}

TEST_F(PcLinkFilesTest, EmptyRootEndsAtOnce) {
  EXPECT_EQ(Reply("PZTLCMD,FIL,FIRST,"), kEndReply);
  EXPECT_EQ(GetFileListCounter(), 0);
}

TEST_F(PcLinkFilesTest, InfoOfOneFile) {
  root_.WriteFile("DaVadero/A.TXT", "hello");
  root_.WriteFile("DaVadero/README", "abc");
  std::regex info(R"(INFO,OK,1,([A-Za-z.]+),\d{6}\.00,\d\d,\d\d,\d{3},[01]{5},(\d+),(\d))");
  std::smatch m;
  std::string fields = Fields(Reply("PZTLCMD,FIL,INFO,A.TXT"));
  ASSERT_TRUE(std::regex_match(fields, m, info)) << fields;
  EXPECT_EQ(m[1], "A.TXT");
  EXPECT_EQ(m[2], "5");
  EXPECT_EQ(m[3], "0");
  // A name without a dot is looked up with one appended, which names the
  // same file, as on the device.
  fields = Fields(Reply("PZTLCMD,FIL,INFO,README"));
  ASSERT_TRUE(std::regex_match(fields, m, info)) << fields;
  EXPECT_EQ(m[1], "README");
  // Root field 1: the best root (the internal one without a card).
  fields = Fields(Reply("PZTLCMD,FIL,INFO,A.TXT,1"));
  ASSERT_TRUE(std::regex_match(fields, m, info)) << fields;
  EXPECT_EQ(m[3], "1");
  EXPECT_EQ(Reply("PZTLCMD,FIL,INFO,A.TXT,2"), kEndReply) << "no card";
  EXPECT_EQ(Reply("PZTLCMD,FIL,INFO,NONE.TXT"), kEndReply);
  EXPECT_EQ(Reply("PZTLCMD,FIL,INFO,..\\registry.txt"), kUnableReply);
  EXPECT_EQ(Reply("PZTLCMD,FIL,INFO,"), kUnableReply);
}

TEST_F(PcLinkFilesTest, DeleteOnTheDataRoot) {
  root_.WriteFile("DaVadero/A.TXT", "hello");
  peer_.SendSentence("PZTLCMD,FIL,DELETE,A.TXT");
  Sync();
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "A.TXT"));
  EXPECT_EQ(Reply("PZTLCMD,FIL,DELETE,A.TXT"), kUnableReply);
  EXPECT_EQ(Reply("PZTLCMD,FIL,DELETE,..\\registry.txt"), kUnableReply);
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "registry.txt"));
  EXPECT_EQ(Reply("PZTLCMD,FIL,RENAME,A.TXT"), kUnableReply);
}

TEST_F(PcLinkFilesTest, DeleteIsAcknowledgedWithHandshake) {
  root_.WriteFile("DaVadero/A.TXT", "hello");
  HandshakeOn();
  // The CMD is acknowledged before the operation, its result 0 once more.
  std::string ack = Reply("PZTLCMD,FIL,DELETE,A.TXT");
  EXPECT_EQ(ack.substr(0, 9), "$PZTLCSM,");
  EXPECT_EQ(NextLine(), ack);
  EXPECT_EQ(Reply("PZTLCMD,MEM").substr(0, 9), "$PZTLCSM,");
  EXPECT_EQ(NextLine().substr(0, 9), "$PZTLMEM,");
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "A.TXT"));
}

TEST_F(PcLinkFilesTest, DownloadByXmodem) {
  std::string content;
  for (int i = 0; i < 300; ++i) content.push_back(static_cast<char>('A' + i % 26));
  root_.WriteFile("DaVadero/DATA.TXT", content);
  peer_.SendSentence("PZTLCMD,FIL,DOWNLOAD,DATA.TXT");
  std::optional<std::string> received = peer_.XmodemReceive();
  ASSERT_TRUE(received);
  ASSERT_GE(received->size(), content.size());
  EXPECT_EQ(received->substr(0, content.size()), content);
  EXPECT_EQ(FirstReplyAfterTransfer("PZTLCMD,MEM").substr(0, 9), "$PZTLMEM,");
  EXPECT_EQ(Reply("PZTLCMD,FIL,DOWNLOAD,NONE.TXT"), kUnableReply);
  EXPECT_EQ(Reply("PZTLCMD,FIL,DOWNLOAD,..\\registry.txt"), kUnableReply);
}

TEST_F(PcLinkFilesTest, UploadedBytesAreNeverTakenAsCommands) {
  // Every block ends in a valid command, and the file is longer than the
  // ring: what is left for the framer after the transfer starts inside a
  // block, before a command. None may run.
  std::string block = std::string(111, 'x') + PcSentence("PZTLCMD,TON");
  ASSERT_EQ(block.size(), 128u);
  std::string content;
  for (int i = 0; i < 12; ++i) content += block;
  peer_.SendSentence("PZTLCMD,FIL,UPLOAD,NEW.TXT");
  ASSERT_TRUE(peer_.XmodemSend(content));
  std::string next = FirstReplyAfterTransfer("PZTLCMD,MEM");
  EXPECT_EQ(next.substr(0, 9), "$PZTLMEM,") << "no reply of the file's sentences comes first";
  std::string stored = root_.ReadFile("DaVadero/NEW.TXT");
  EXPECT_EQ(stored.substr(0, content.size()), content);
  EXPECT_EQ(Reply("PZTLCMD,FIL,UPLOAD,..\\x.txt"), kUnableReply);
}

}  // namespace
}  // namespace ostrel
