// The receiver commander: the set-up dialogue against a receiver played on a
// pseudo-terminal (baud search, speed switch, the messages switched on, the
// SBAS query), its failure paths and stop, the reply handlers and the
// observation-indicator reset.
#include "comm/receiver/setup/receiver_commander.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/receiver/link/receiver_link_thread.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "desktop/gnss/receiver_frames.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "tests/comm/port_registry_fixture.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scripted_receiver.h"

namespace ostrel {
namespace {

namespace rf = receiver_frames;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

// A short reply time-out keeps the dialogue quick; the pause after each
// write stays as it is: it is the time the receiver has to hear a command
// before the line may change its rate.
constexpr ReceiverCommanderTimes kQuickTimes{100, 150};

// Polls done every 5 ms and asks it once more for the result, so a condition that turns true
// during the last sleep still counts. It may therefore run again after it first said true.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

// The messages switched on after the set-up, for port letter p.
Lines MessageCommands(char p) {
  Lines out = {"$PKVRS,NME,SNV,#,ON", "$PKVRS,NME,SNW,#,ON", "$PKVRQ,ALM,#",        "$PKVRS,NME,POS,#,ON",
               "$PKVRS,NME,PBN,#,ON", "$PKVRS,NME,MCA,#,ON", "$PKVRS,NME,ZDA,#,ON", "$PKVRS,NME,OBI,#,ON",
               "$PKVRS,NME,A2D,#,ON", "$PKVRS,NME,ION,#,ON"};
  // Each template holds exactly one '#'. Without it find would return npos and the write would
  // land outside the string.
  for (std::string& line : out) line[line.find('#')] = p;
  return out;
}

Lines Concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint32_t> BaudsOf(const std::vector<testing::HeardCommand>& heard, const std::string& line) {
  std::vector<uint32_t> out;
  for (const auto& h : heard)
    if (h.line == line) out.push_back(h.baud);
  return out;
}

// Joins the commander to the slave end of a pseudo-terminal, listed as GPS2: in the registry,
// while a test plays the receiver at the master end. The commander's times, the decode state, the
// SBAS flag and the pending command are global, so SetUp gives them known values before each test.
class CommanderTest : public testing::PortRegistryTest {
 protected:
  void SetUp() override {
    PortRegistryTest::SetUp();
    ASSERT_TRUE(pty_.Ok());
    WriteRegistry({{"GPS2:", "", pty_.SlavePath()}});
    port_.Open("GPS2:");
    ASSERT_TRUE(port_.IsOpen());
    port_.SetEventMask(serial::kEventRxChar);
    SetReceiverCommanderTimesForTest(kQuickTimes);
    ResetReceiverDecoders();
    SbasInUseFlag = 0;
    PendingReceiverCommand = kNoPendingReceiverCommand;
  }
  void TearDown() override {
    // The commander was given the addresses of the router and the port, so it goes first and the
    // port closes after both.
    commander_.reset();
    router_.reset();
    port_.Close();
    SetReceiverCommanderTimesForTest({});
    PendingReceiverCommand = kNoPendingReceiverCommand;
    PortRegistryTest::TearDown();
  }
  void MakeCommander(ReceiverPortReader* reader = nullptr) {
    if (reader == nullptr) {
      reader_ = std::make_unique<ReceiverPortReader>(&port_);
      reader = reader_.get();
    }
    router_ = std::make_unique<ReceiverMessageRouter>(reader);
    commander_ = std::make_unique<ReceiverCommander>(router_.get(), &port_);
  }
  uint32_t LineBaud() const {
    // Asks the master end for the terminal settings, which on a Linux pseudo-terminal are those
    // set on the slave. This checks the line itself, not the rate the port object remembers.
    // cfgetospeed gives a speed constant, not a plain number; another rate or a failed query ends
    // as 0.
    termios tio{};
    tcgetattr(pty_.Master(), &tio);
    return cfgetospeed(&tio) == B57600 ? 57600 : 0;
  }

  testing::PtyPair pty_;
  SerialPort port_;
  std::unique_ptr<ReceiverPortReader> reader_;
  std::unique_ptr<ReceiverMessageRouter> router_;
  std::unique_ptr<ReceiverCommander> commander_;
};

// Code 8 is 57600, the rate the search starts with, so no speed command is due. The expected list
// has 3 dialogue commands and 10 message commands; the almanac line among them is a query, which
// leaves 9 messages enabled.
TEST_F(CommanderTest, ReceiverAt57600AnswersTheFirstQueryAndGetsNoSpeedCommand) {
  testing::ScriptedReceiver receiver(pty_, {.baudCode = 8, .port = 'B'});
  MakeCommander();
  ASSERT_EQ(commander_->Setup(), 1);
  EXPECT_EQ(commander_->State(), kCommanderConfigured);
  EXPECT_EQ(commander_->PortLetter(), 'B');
  EXPECT_EQ(commander_->BaudCode(), 8);
  EXPECT_EQ(SbasInUseFlag.load(), 1);
  Lines expected = Concat({"$PKVRQ,PRT", "$PKVRS,NME,ALL,B,OFF", "$PKVRQ,SBA"}, MessageCommands('B'));
  ASSERT_TRUE(WaitUntil([&] { return receiver.Understood().size() >= expected.size(); }, 2000));
  EXPECT_EQ(receiver.Understood(), expected);
  EXPECT_EQ(receiver.Heard().size(), expected.size()) << "every command at the receiver's rate";
  rf::ReceiverDialogue dialogue = receiver.Dialogue();
  EXPECT_EQ(dialogue.almanacRequests, 1);
  EXPECT_EQ(dialogue.enabled,
            (std::vector<std::string>{"SNV", "SNW", "POS", "PBN", "MCA", "ZDA", "OBI", "A2D", "ION"}));
}

// Code 5 is 9600. The queries at 57600 and 4800 arrive at a rate the receiver does not use, so
// they appear in Heard but not in Understood. After the speed command with code 8 both ends move
// to 57600, where a second port query comes before the SBAS query.
TEST_F(CommanderTest, ReceiverAt9600IsFoundAtTheThirdRateAndFollowedTo57600) {
  testing::ScriptedReceiver receiver(pty_, {.baudCode = 5, .port = 'C'});
  MakeCommander();
  ASSERT_EQ(commander_->Setup(), 1);
  EXPECT_EQ(commander_->BaudCode(), 8) << "learned again after the switch";
  EXPECT_EQ(port_.GetBaud(), 57600u);
  EXPECT_EQ(LineBaud(), 57600u);
  EXPECT_EQ(receiver.Dialogue().baudCode, 8);
  Lines expected = Concat({"$PKVRQ,PRT", "$PKVRS,NME,ALL,C,OFF", "$PKVRS,SPD,C,8", "$PKVRQ,PRT", "$PKVRQ,SBA"},
                          MessageCommands('C'));
  ASSERT_TRUE(WaitUntil([&] { return receiver.Understood().size() >= expected.size(); }, 2000));
  EXPECT_EQ(receiver.Understood(), expected);
  // Two passes at each rate that went unanswered: 57600, then 4800.
  EXPECT_EQ(BaudsOf(receiver.Heard(), "$PKVRQ,PRT"), (std::vector<uint32_t>{57600, 57600, 4800, 4800, 9600, 57600}));
}

// A receiver at any speed of the table is found by the search, at that
// speed, and followed to the link speed.
class CommanderSpeedTest : public CommanderTest, public ::testing::WithParamInterface<int> {};

// How many queries are needed depends on the place of the rate in the search, so the test does not
// compare an exact list: it asks that the receiver's own rate is among those heard and that both
// ends finish at the link speed.
TEST_P(CommanderSpeedTest, ReceiverAtEachTableSpeedIsFound) {
  const int code = GetParam();
  testing::ScriptedReceiver receiver(pty_, {.baudCode = code, .port = 'A'});
  MakeCommander();
  ASSERT_EQ(commander_->Setup(), 1);
  EXPECT_EQ(commander_->BaudCode(), kReceiverLinkBaudCode);
  EXPECT_EQ(port_.GetBaud(), 57600u);
  const std::vector<uint32_t> queries = BaudsOf(receiver.Heard(), "$PKVRQ,PRT");
  ASSERT_FALSE(queries.empty());
  // The query the receiver answered went out at its own speed.
  std::vector<std::string> understood = receiver.Understood();
  ASSERT_FALSE(understood.empty());
  EXPECT_EQ(understood.front(), "$PKVRQ,PRT");
  EXPECT_NE(std::find(queries.begin(), queries.end(), ReceiverBaudTable[size_t(code)]), queries.end());
  if (code != kReceiverLinkBaudCode) {
    EXPECT_EQ(receiver.Dialogue().baudCode, kReceiverLinkBaudCode);
  }
}

// Range stops before its upper end, so the codes run from 0 to kReceiverBaudCodes - 1. GoogleTest
// wants unique names without punctuation, which the rate in digits provides.
INSTANTIATE_TEST_SUITE_P(Speeds, CommanderSpeedTest, ::testing::Range(0, kReceiverBaudCodes),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(ReceiverBaudTable[size_t(info.param)]);
                         });

TEST_F(CommanderTest, ChatterMakesTheQueryGoOutFourTimesAPassForThreePasses) {
  // The receiver streams GGA and never answers the port query.
  testing::ScriptedReceiver receiver(pty_, {.baudCode = 8, .unansweredPortQueries = 1000, .chatterEveryMs = 5});
  MakeCommander();
  // Setup would go on through the remaining rates, so it runs on its own thread while the test
  // watches what the receiver hears and stops it from outside.
  std::thread setup([&] { EXPECT_EQ(commander_->Setup(), 0); });
  bool movedOn = WaitUntil(
      [&] {
        auto bauds = BaudsOf(receiver.Heard(), "$PKVRQ,PRT");
        // A query at another rate shows that the passes at 57600 are over, so the count below is
        // final.
        return !bauds.empty() && bauds.back() != 57600;
      },
      5000);
  router_->Stop();
  commander_->Stop();
  // Joined before the ASSERT: leaving the test with the thread still joinable would end the
  // program through std::terminate.
  setup.join();
  ASSERT_TRUE(movedOn);
  // The first pass writes the query once; the chatter then brings two more passes of four. A
  // silent line gets just two passes of one query at each rate.
  auto bauds = BaudsOf(receiver.Heard(), "$PKVRQ,PRT");
  EXPECT_EQ(std::count(bauds.begin(), bauds.end(), 57600u), 9) << "1 + 4 + 4 writes";
}

TEST_F(CommanderTest, AReceiverBusyWithOtherSentencesIsAnsweredInTheSecondPass) {
  // The first query stays unanswered while other sentences keep coming at 40 ms intervals, well
  // inside the 150 ms reply time-out. The second pass adds four queries, so 1 + 4 = 5 stand before
  // the all-off command.
  testing::ScriptedReceiver receiver(pty_, {.baudCode = 8, .unansweredPortQueries = 1, .chatterEveryMs = 40});
  MakeCommander();
  ASSERT_EQ(commander_->Setup(), 1);
  auto understood = receiver.Understood();
  // Guards the iterator range below. No wait is needed, since the SBAS reply that Setup depends on
  // comes after these six commands.
  ASSERT_GE(understood.size(), 6u);
  EXPECT_EQ(Lines(understood.begin(), understood.begin() + 6),
            (Lines{"$PKVRQ,PRT", "$PKVRQ,PRT", "$PKVRQ,PRT", "$PKVRQ,PRT", "$PKVRQ,PRT", "$PKVRS,NME,ALL,A,OFF"}));
}

// Reads nothing and notes the line's rate at each attempt: a line without a
// receiver, without the reader's 5-second wait per attempt.
class SilentReader : public ReceiverPortReader {
 public:
  explicit SilentReader(SerialPort* port) : port_(port) {}
  int Read(uint8_t*, int) override { return 0; }
  bool IsClosed() override { return false; }
  bool HasInput() override { return false; }
  // One wait per reply wait: nothing comes within it.
  bool WaitForInput(uint32_t ms) override {
    bauds.push_back(port_->GetBaud());
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
  }
  std::vector<uint32_t> bauds;

 private:
  SerialPort* port_;
};

TEST_F(CommanderTest, WithoutAReceiverTheSearchTriesTenRatesTwiceAndFails) {
  // The pause after a write is cut to 1 ms, as no receiver has to hear the command; the reply
  // time-out stays at 150 ms. Twenty attempts take about 20 x 151 ms, or 3 s, inside the 5 s limit
  // below.
  SetReceiverCommanderTimesForTest({1, 150});
  SilentReader reader(&port_);
  MakeCommander(&reader);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(commander_->Setup(), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(commander_->State(), kCommanderSettingUp);
  EXPECT_EQ(reader.bauds, (std::vector<uint32_t>{57600, 57600, 4800, 4800, 9600, 9600, 38400, 38400, 19200,  19200,
                                                 2400,  2400,  1200, 1200, 600,  600,  300,   300,   115200, 115200}));
  // A pseudo-terminal passes bytes on whatever the rate is, so the queries of all ten rates arrive
  // readable. One query with its line end is 12 bytes, twenty make 240.
  std::string sent = pty_.Receive(20 * 12, 200);
  std::string queries;
  for (int i = 0; i < 20; ++i) queries += "$PKVRQ,PRT\r\n";
  EXPECT_EQ(sent, queries);
  EXPECT_EQ(commander_->SendAllOff(), 0) << "nothing to turn off";
  EXPECT_EQ(pty_.Receive(1, 50), "");
}

TEST_F(CommanderTest, ASilentLineEndsEachReplyWaitAtTheCommandersTimeOut) {
  // Nobody on the line: 20 queries, each waiting for its reply no longer
  // than the commander's own time-out (not the port reader's 5 s).
  SetReceiverCommanderTimesForTest({10, 100});
  MakeCommander();
  Clock::time_point start = Clock::now();
  EXPECT_EQ(commander_->Setup(), 0);
  const auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(20 * 100)) << "every wait lasts its time-out";
  // Two waits at the port reader's 5 s would already reach this limit, while twenty at the
  // commander's 100 ms need little more than 2 s.
  EXPECT_LT(took, std::chrono::seconds(10));
  std::string queries;
  for (int i = 0; i < 20; ++i) queries += "$PKVRQ,PRT\r\n";
  EXPECT_EQ(pty_.Receive(queries.size(), 200), queries);
}

TEST_F(CommanderTest, NoSbasReplyFailsTheSetUp) {
  testing::ScriptedReceiver receiver(pty_, {.baudCode = 8, .sbasReply = ""});
  MakeCommander();
  EXPECT_EQ(commander_->Setup(), 0);
  EXPECT_EQ(commander_->State(), kCommanderSettingUp);
  // The SBAS query goes out twice before the set-up gives up, and no message command follows, as
  // those wait for the SBAS reply.
  EXPECT_EQ(receiver.Understood(), (Lines{"$PKVRQ,PRT", "$PKVRS,NME,ALL,A,OFF", "$PKVRQ,SBA", "$PKVRQ,SBA"}));
}

TEST_F(CommanderTest, AllOffAndTheObservationResetGoOutOnlyOnceConfigured) {
  testing::ScriptedReceiver receiver(pty_, {.baudCode = 8, .port = 'B'});
  MakeCommander();
  RequestObservationIndicatorReset();  // queued before the set-up
  // Before the set-up the tick returns 0 and leaves the request pending. Setup does not consume it
  // either, so it goes out at the first tick of the configured commander.
  EXPECT_EQ(commander_->OnIdleTick(), 0);
  ASSERT_EQ(commander_->Setup(), 1);
  EXPECT_EQ(PendingReceiverCommand.load(), kPendingObservationReset);
  GetReceiverDecodeState().indicator.indicator = 12.5;
  GetReceiverDecodeState().indicator.companion = 7;

  EXPECT_EQ(commander_->OnIdleTick(), 1);
  EXPECT_EQ(commander_->OnIdleTick(), 0) << "sent once";
  EXPECT_EQ(PendingReceiverCommand.load(), kNoPendingReceiverCommand);
  ObservationIndicatorValues values = GetObservationIndicatorValues();
  EXPECT_EQ(values.indicator, 0.0);
  EXPECT_EQ(values.companion, 0u);
  EXPECT_EQ(values.skipNext, 1u);
  EXPECT_EQ(commander_->SendAllOff(), 1);
  // 13 commands from the set-up, then the observation reset and the all-off, make 15.
  ASSERT_TRUE(WaitUntil([&] { return receiver.Understood().size() >= 15; }, 2000));
  Lines understood = receiver.Understood();
  Lines tail(understood.end() - 2, understood.end());
  EXPECT_EQ(tail, (Lines{"$PKVRS,OBI,RST", "$PKVRS,NME,ALL,B,OFF"}));
  EXPECT_TRUE(receiver.Dialogue().enabled.empty());
}

TEST_F(CommanderTest, StopDuringTheSetUpEndsTheLinkThreadAtOnce) {
  SetReceiverCommanderTimesForTest({});  // the real waits
  testing::ScriptedReceiver receiver(pty_, {.baudCode = 4, .noiseAtOtherRates = false});
  // Frees the device that the fixture opened, since the link thread opens it for itself.
  port_.Close();
  ReceiverLinkThread link;
  std::atomic<uint32_t> result{99};
  std::thread thread([&] { result = link.Run(); });
  // Waits for a first query so that the stop falls into the running set-up. Code 4 is not 57600,
  // the first rate tried, so that query gets no answer.
  bool asked = WaitUntil([&] { return !receiver.Heard().empty(); }, 5000);
  Clock::time_point start = Clock::now();
  link.Stop();
  thread.join();
  EXPECT_TRUE(asked);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000)) << "not the 1 s reply wait";
  EXPECT_EQ(result.load(), kLinkSetupFailed);
}

// ---- the reply handlers ----------------------------------------------------

class NoInput : public ReceiverPortReader {
 public:
  int Read(uint8_t*, int) override { return 0; }
  bool IsClosed() override { return false; }
  bool HasInput() override { return false; }
};

// Drives the reply handlers without a line: frames go to the router or straight to the commander.
// Members are built in the order of declaration, so each one stands before the objects that take
// its address.
class ReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetReceiverDecoders();
    SbasInUseFlag = 0;
  }
  static ReceiverFrame Frame(const std::string& text) { return {text.c_str(), text.size()}; }

  NoInput reader_;
  ReceiverMessageRouter router_{&reader_};
  SerialPort port_;  // closed: nothing is written here
  ReceiverCommander commander_{&router_, &port_};
};

TEST_F(ReplyTest, PortReplyGivesTheLetterAndTheBaudCode) {
  struct Case {
    const char* body;
    char letter;
    int code;
  };
  const Case cases[] = {
      {"PKVRR,PRT,B,5,8,N,1", 'B', 5}, {"PKVRR,PRT,C,12", 'C', 12},
      {"PKVRR,PRT", 'A', 8},       // too short: nothing learned
      {"PKVRR,PRT,,7,8", 'A', 8},  // no letter, and a comma where the code stands
      {"PKVRR,PRT,D,x", 'D', 8},   // no number: the code stays
  };
  for (const Case& c : cases) {
    // A new commander for each case starts with letter A and code 8, so a reply that teaches
    // nothing leaves these visible. In "$PKVRR,PRT,,7,8" the missing letter moves the fields one
    // place to the left, and a comma stands where the first case has its 5.
    ReceiverCommander commander(&router_, &port_);
    std::string frame = rf::Sentence(c.body);
    EXPECT_EQ(commander.OnPortReply(Frame(frame)), 0);
    EXPECT_EQ(commander.PortLetter(), c.letter) << c.body;
    EXPECT_EQ(commander.BaudCode(), c.code) << c.body;
  }
}

TEST_F(ReplyTest, SbasReplySetsTheFlagAndUnregistersOnAModeReport) {
  struct Case {
    const char* body;
    uint8_t before;
    uint8_t after;
    bool staysRegistered;
  };
  const Case cases[] = {
      {"PKVRR,SBA,AUT,Y", 0, 1, false}, {"PKVRR,SBA,AUT,N,120", 1, 0, false},
      {"PKVRR,SBA,MAN,N", 1, 0, false}, {"PKVRR,SBA,MAN,120,Y", 0, 1, false},
      {"PKVRR,SBA,OFF", 1, 0, false},   {"PKVRR,SBA,DAT,Y", 0, 0, true},
      {"PKVRR,SBA", 1, 1, true},
  };
  const std::string probe = rf::Sentence("PKVRR,SBA,AUT,Y");
  for (const Case& c : cases) {
    // Router and commander are new for each case because a mode report removes the handler.
    // Building the commander is what registers it.
    NoInput reader;
    ReceiverMessageRouter router(&reader);
    ReceiverCommander commander(&router, &port_);
    SbasInUseFlag = c.before;
    std::string frame = rf::Sentence(c.body);
    router.Dispatch(kReceiverSba, Frame(frame));
    EXPECT_EQ(SbasInUseFlag.load(), c.after) << c.body;
    // A later report reaches the handler only while it is registered.
    SbasInUseFlag = 0;
    // The probe sets the flag to 1 if it is handled. After AUT, MAN or OFF the flag stays 0; after
    // DAT or the cut-short reply it becomes 1.
    router.Dispatch(kReceiverSba, Frame(probe));
    EXPECT_EQ(SbasInUseFlag.load() == 1, c.staysRegistered) << c.body;
  }
}

TEST_F(ReplyTest, TimeAndDateSetsTheReceiverTimeAndTheGpsClock) {
  rf::EpochState state;  // GPS week 2300, 302400 s
  state.gpsSeconds = 302410.0;
  std::string zda = rf::Zda(state);
  router_.Dispatch(kReceiverZda, Frame(zda));
  EXPECT_EQ(GetReceiverDecodeState().time.week, 2300);
  EXPECT_EQ(GetReceiverDecodeState().time.seconds, 302410);
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  EXPECT_EQ(week, 2300);
  EXPECT_NEAR(seconds, 302410, 1);

  // 2007-01-07 00:00:00 UTC is the start of GPS week 1409; GPS time is
  // 18 s ahead with the default leap seconds.
  ResetReceiverDecoders();
  // Called directly to see the return value, 1 for an accepted date. GPS weeks count from
  // 1980-01-06; 2007-01-07 is 9863 days later, and 9863 / 7 = 1409 without remainder, so the 18 s
  // are the whole time of week.
  EXPECT_EQ(commander_.OnTimeAndDate(Frame(rf::Sentence("GPZDA,000000.00,07,01,2007,00,00"))), 1);
  EXPECT_EQ(GetReceiverDecodeState().time.week, 1409);
  EXPECT_EQ(GetReceiverDecodeState().time.seconds, 18);
}

TEST_F(ReplyTest, TimeAndDateWithoutAValidDateLeavesTheClockAlone) {
  const char* bodies[] = {
      "GPZDA,120000.00,15,06,2006,00,00",  // a receiver without a valid date
      "GPZDA,,,,,,",                       // no fix of time yet
      "GPZDA,120000.00,15,13,2026,00,00",  // month 13
      "GPZDA,250000.00,15,06,2026,00,00",  // hour 25
      "GPZDA,120000.00,00,06,2026,00,00",  // day 0
      "GPZDA,1200",                        // cut short
  };
  // An earlier test may have set the clock, so it is cleared first. It is not cleared between the
  // cases: a body that set it would also fail those after it.
  ResetGpsClock(1);
  for (const char* body : bodies) {
    std::string frame = rf::Sentence(body);
    EXPECT_EQ(commander_.OnTimeAndDate(Frame(frame)), 0) << body;
    EXPECT_EQ(GetReceiverDecodeState().time.week, 0) << body;
    EXPECT_FALSE(IsGpsClockSet()) << body;
  }
}

}  // namespace
}  // namespace ostrel
