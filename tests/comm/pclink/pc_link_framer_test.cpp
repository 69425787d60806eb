// The sentence framer on a real port: both checksum conventions, dropped
// sentences (wrong checksum, too short, overlong, control characters), and
// ports that never merge their bytes.
#include "comm/pclink/pc_link_framer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "comm/pclink/pc_link_sender.h"
#include "tests/comm/pc_link_fixture.h"

namespace ostrel {
namespace {

using testing::PcSentence;

// Frames the next sentence of the state's port, waiting at most 2 s for it.
std::optional<std::string> NextSentence(PcLinkState& state) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    // A result of 0 means that no sentence is complete yet, so the framer is called again until
    // the deadline.
    uint32_t n = PcLinkFramer(state);
    if (n > 0) return std::string(state.buffer, n);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

// Runs the framer without the link's worker, so the test's own calls take the bytes and each
// result can be checked directly.
class PcLinkFramerTest : public testing::PcLinkTest {
 protected:
  bool StartsWorker() const override { return false; }
  void SetUp() override {
    PcLinkTest::SetUp();
    SerialPortHub::SetActivePort(0);
    PcLinkReset(state_);
  }
  // Sends bad bytes, lets the framer take them, then a good sentence: the
  // good one must be the first framed.
  void ExpectDropped(const std::string& bad) {
    peer_.Send(bad);
    // Gives the bytes time to cross the pseudo-terminal; without the wait the calls below could
    // return 0 merely because nothing had arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PcLinkFramer(state_), 0u) << bad;
    std::string good = PcSentence("PZTLCMD,MEM");
    peer_.Send(good);
    std::optional<std::string> framed = NextSentence(state_);
    ASSERT_TRUE(framed);
    // The framed text ends with the checksum digits, so CR LF is put back before comparing with
    // what was sent.
    EXPECT_EQ(*framed + "\r\n", good) << "after " << bad;
  }

  PcLinkState& state_ = GetPcLinkState(0);
};

// The PC may compute the checksum with or without the '$'. For this text the values are 11 and 35
// hex; they differ by the '$' itself, 24 hex, so a sentence can match only one of them.
TEST_F(PcLinkFramerTest, AcceptsBothChecksumConventions) {
  for (bool withDollar : {false, true}) {
    std::string sentence = PcSentence("PZTLCMD,VER", withDollar);
    peer_.Send(sentence);
    std::optional<std::string> framed = NextSentence(state_);
    ASSERT_TRUE(framed) << sentence;
    EXPECT_EQ(*framed + "\r\n", sentence);
    EXPECT_EQ(state_.buffer[framed->size()], '\0');
    // The value that matched is kept.
    EXPECT_EQ(state_.checksumAtStar, testing::XorOf(withDollar ? "$PZTLCMD,VER" : "PZTLCMD,VER"));
  }
}

TEST_F(PcLinkFramerTest, DropsBadSentences) {
  std::string wrong = PcSentence("PZTLCMD,VER");
  // Changes the last checksum digit, which stands just before CR LF. A '0' becomes '1' and any
  // other digit '0', so the result is certain to differ.
  wrong[wrong.size() - 3] = wrong[wrong.size() - 3] == '0' ? '1' : '0';
  std::string noStar = "$PZTLCMD,VER,1234\r\n";
  std::string overlong = "$PZTLWPL," + std::string(260, 'A') + "*00\r\n";
  const std::string bad[] = {
      wrong,
      "$PZTL*2C\r\n",                                 // 8 characters
      noStar,
      overlong,
      std::string("$PZTLCMD,V") + '\x07' + "R" + PcSentence("PZTLCMD,VER").substr(11),  // BEL inside
      "PZTLCMD,VER*1A\r\n",                           // no '$'
  };
  for (const std::string& b : bad) ExpectDropped(b);
}

TEST_F(PcLinkFramerTest, NulInsideASentenceDiscards) {
  std::string sentence = PcSentence("PZTLCMD,VER");
  // Puts the NUL right after "$PZTL", inside a sentence that is otherwise valid.
  sentence.insert(5, 1, '\0');
  ExpectDropped(sentence);
}

TEST_F(PcLinkFramerTest, LongestSentenceFits) {
  // 255 characters from '$' to the checksum: the longest the buffer holds.
  std::string body = "PZTLWPL," + std::string(255 - 1 - 8 - 3, 'B');
  // The body has 8 + 243 characters; with '$' and "*hh" that makes 255, and CR LF brings the bytes
  // sent to 257. One more 'C' in the body gives 256 and must be dropped.
  std::string sentence = PcSentence(body);
  ASSERT_EQ(sentence.size(), 257u);
  peer_.Send(sentence);
  std::optional<std::string> framed = NextSentence(state_);
  ASSERT_TRUE(framed);
  EXPECT_EQ(framed->size(), 255u);
  ExpectDropped(PcSentence(body + "C"));
}

TEST_F(PcLinkFramerTest, WrongChecksumIsAnsweredOnlyWithHandshake) {
  std::string wrong = "$PZTLCMD,VER*00\r\n";
  // With handshake on, a failed checksum is reported to the PC, yet the sentence is still not
  // framed: the first one NextSentence returns is the MEM command. The 00 sent matches neither 35
  // nor 11 hex, the values without and with '$'.
  state_.handshake = 1;
  peer_.Send(wrong);
  peer_.Send(PcSentence("PZTLCMD,MEM"));
  std::optional<std::string> framed = NextSentence(state_);
  ASSERT_TRUE(framed);
  std::optional<std::string> answer = peer_.ReadLine();
  ASSERT_TRUE(answer);
  // The device's own value: the XOR from the '$' up to the '*'.
  char own[3];
  std::snprintf(own, sizeof own, "%02X", testing::XorOf("$PZTLCMD,VER"));
  EXPECT_EQ(*answer + "\r\n", PcSentence(std::string("PZTLCSM,") + own));
}

TEST_F(PcLinkFramerTest, SentenceInProgressSurvivesAnEmptyRing) {
  std::string sentence = PcSentence("PZTLCMD,MEM");
  // Only "$PZTLCM" arrives at first. The framer uses it up and returns 0, so the partial sentence
  // has to stay in the state until the rest comes.
  peer_.Send(sentence.substr(0, 7));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(PcLinkFramer(state_), 0u);
  peer_.Send(sentence.substr(7));
  std::optional<std::string> framed = NextSentence(state_);
  ASSERT_TRUE(framed);
  EXPECT_EQ(*framed + "\r\n", sentence);
}

TEST(PcLinkHexTest, HexPairs) {
  EXPECT_EQ(ParseHexPair('3', 'B'), 0x3B);
  EXPECT_EQ(ParseHexPair('F', 'F'), 0xFF);
  EXPECT_EQ(ParseHexPair('0', '0'), 0);
}

class PcLinkTwoPortsTest : public testing::PortRegistryTest {
 protected:
  // The ports are closed and the link states cleared before the base class puts the former device
  // root back, so no half-read sentence reaches a later test.
  void TearDown() override {
    SerialPortHub::CloseAll();
    ResetAllPcLinkStates();
    PortRegistryTest::TearDown();
  }
};

TEST_F(PcLinkTwoPortsTest, BytesOfTwoPortsNeverMerge) {
  testing::PtyPair first;
  testing::PtyPair second;
  WriteRegistry({{"COM1:", "Drivers\\BuiltIn\\Serial", first.SlavePath()},
                 {"COM2:", "Drivers\\BuiltIn\\Serial", second.SlavePath()}});
  DiscoverSerialPorts();
  SerialPortHub::OpenAll();
  ResetAllPcLinkStates();
  std::string a = PcSentence("PZTLCMD,VER");
  std::string b = PcSentence("PZTLCMD,MEM");
  // The two sentences are cut at different places, 6 and 9 characters in, and both are left
  // unfinished at once. If the ports shared a buffer, the second part of one would be joined to
  // the first part of the other and neither would come out whole.
  first.Send(a.substr(0, 6));
  second.Send(b.substr(0, 9));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(PcLinkFramer(GetPcLinkState(0)), 0u);
  EXPECT_EQ(PcLinkFramer(GetPcLinkState(1)), 0u);
  first.Send(a.substr(6));
  second.Send(b.substr(9));
  std::optional<std::string> fromFirst = NextSentence(GetPcLinkState(0));
  std::optional<std::string> fromSecond = NextSentence(GetPcLinkState(1));
  ASSERT_TRUE(fromFirst && fromSecond);
  EXPECT_EQ(*fromFirst + "\r\n", a);
  EXPECT_EQ(*fromSecond + "\r\n", b);
}

}  // namespace
}  // namespace ostrel
