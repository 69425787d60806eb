// The PC link end to end over a pseudo-terminal: a scripted PC sends
// sentences with checksums computed here and checks every reply, the
// acknowledgement handshake with its retries, and the ports served.
#include "comm/pclink/pc_link_dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "comm/nmea/nmea_output.h"
#include "comm/pclink/pc_link_sender.h"
#include "frame/settings/settings_store.h"
#include "platform/win/registry.h"
#include "tests/comm/pc_link_fixture.h"
#include "tests/comm/pc_sentence_text.h"

namespace ostrel {
namespace {

using testing::AckOf;
using testing::HasStandardChecksum;
using testing::Line;
using testing::PcSentence;
using testing::StartsWith;

class PcLinkDispatchTest : public testing::PcLinkTest {
 protected:
  // The next line, which must start with prefix and carry a good checksum.
  std::string Expect(const std::string& prefix) {
    std::optional<std::string> line = peer_.ReadLine();
    if (!line) {
      ADD_FAILURE() << "no reply, expected " << prefix;
      return {};
    }
    EXPECT_TRUE(StartsWith(*line, prefix)) << *line << " expected " << prefix;
    EXPECT_TRUE(HasStandardChecksum(*line)) << *line;
    return *line;
  }
  // A memory request proves that nothing else was sent before its reply.
  void ExpectNothingBeforeMemoryReport(bool acknowledged) {
    peer_.SendSentence("PZTLCMD,MEM");
    if (acknowledged) {
      EXPECT_EQ(Expect("$PZTLCSM,"), AckOf("PZTLCMD,MEM"));
    }
    Expect("$PZTLMEM,-1,");
  }
};

TEST_F(PcLinkDispatchTest, VersionForBothChecksumConventions) {
  for (bool withDollar : {false, true}) {
    peer_.SendSentence("PZTLCMD,VER", withDollar);
    EXPECT_EQ(Expect("$PZTLVER,"), Line("PZTLVER,119,VER 1 44,Plenvo"));
  }
}

TEST_F(PcLinkDispatchTest, DroppedSentencesGetNoReply) {
  std::string wrong = PcSentence("PZTLCMD,VER");
  wrong[wrong.size() - 3] = wrong[wrong.size() - 3] == 'A' ? 'B' : 'A';
  peer_.Send(wrong);
  peer_.Send("$PZTL*2C\r\n");
  peer_.SendSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  peer_.SendSentence("PZTLCMD,XYZ");
  peer_.SendSentence("GPXYZ,1,2");
  peer_.SendSentence("PZTLCSM,41");
  ExpectNothingBeforeMemoryReport(false);
}

TEST_F(PcLinkDispatchTest, ControlCharactersDiscardTheSentence) {
  for (char control : {'\0', '\x07'}) {
    std::string sentence = PcSentence("PZTLCMD,VER");
    sentence.insert(6, 1, control);
    peer_.Send(sentence);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ExpectNothingBeforeMemoryReport(false);
  }
}

TEST_F(PcLinkDispatchTest, HandshakeAcknowledgesEverySentence) {
  HandshakeOn();
  ExpectNothingBeforeMemoryReport(true);
  // An unlisted word and a GPGGA sentence: only the CMD is acknowledged.
  peer_.SendSentence("PZTLCMD,XYZ");
  EXPECT_EQ(Expect("$PZTLCSM,"), AckOf("PZTLCMD,XYZ"));
  peer_.SendSentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  ExpectNothingBeforeMemoryReport(true);
  // HANDOFF is still acknowledged, then nothing is.
  peer_.SendSentence("PZTLCMD,HANDOFF");
  Expect("$PZTLCSM,");
  ExpectNothingBeforeMemoryReport(false);
}

TEST_F(PcLinkDispatchTest, WrongChecksumWithHandshakeGetsTheDevicesValue) {
  HandshakeOn();
  peer_.Send("$PZTLCMD,VER*00\r\n");
  // The device's own value: the XOR from the '$' to the '*'.
  EXPECT_EQ(Expect("$PZTLCSM,"), AckOf("$PZTLCMD,VER"));
  ExpectNothingBeforeMemoryReport(true);
}

TEST_F(PcLinkDispatchTest, UnacknowledgedSentenceIsSentFiveTimes) {
  root_.WriteFile("DaVadero/A.TXT", "hello");
  HandshakeOn();
  peer_.SendSentence("PZTLCMD,FIL,FIRST,");
  Expect("$PZTLCSM,");
  std::string first = Expect("$PZTLFIL,FIRST,OK,1,A.TXT,");
  for (int retry = 1; retry < 5; ++retry) EXPECT_EQ(Expect("$PZTLFIL,"), first) << retry;
  ExpectNothingBeforeMemoryReport(true);
}

TEST_F(PcLinkDispatchTest, AcknowledgedSentenceIsSentOnce) {
  root_.WriteFile("DaVadero/A.TXT", "hello");
  HandshakeOn();
  peer_.SendSentence("PZTLCMD,FIL,FIRST,");
  Expect("$PZTLCSM,");
  std::string first = Expect("$PZTLFIL,FIRST,OK,1,A.TXT,");
  // Wrong digits make the device send it again at once.
  peer_.SendSentence("PZTLCSM,00");
  EXPECT_EQ(Expect("$PZTLFIL,"), first);
  peer_.Acknowledge(first);
  ExpectNothingBeforeMemoryReport(true);
}

TEST_F(PcLinkDispatchTest, CommandDuringTheAcknowledgementWaitIsQueued) {
  root_.WriteFile("DaVadero/A.TXT", "hello");
  HandshakeOn();
  peer_.SendSentence("PZTLCMD,FIL,FIRST,");
  Expect("$PZTLCSM,");
  std::string first = Expect("$PZTLFIL,FIRST,OK,1,A.TXT,");
  peer_.SendSentence("PZTLCMD,VER");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  peer_.Acknowledge(first);
  EXPECT_EQ(Expect("$PZTLCSM,"), AckOf("PZTLCMD,VER"));
  Expect("$PZTLVER,119,");
}

TEST_F(PcLinkDispatchTest, StopEndsAnAcknowledgementWait) {
  root_.WriteFile("DaVadero/A.TXT", "hello");
  StopWorker();
  GetPcLinkTiming().ackPollMs = 400;
  StartWorker();
  HandshakeOn();
  peer_.SendSentence("PZTLCMD,FIL,FIRST,");
  Expect("$PZTLCSM,");
  Expect("$PZTLFIL,");
  worker_->StopRunnable();
  EXPECT_TRUE(worker_->Wait(1000)) << "the wait of 5 x 13 x 400 ms must not delay the stop";
  worker_.reset();
}

TEST_F(PcLinkDispatchTest, EndReplyAndNmeaSwitch) {
  peer_.SendSentence("PZTLCMD,TON");
  EXPECT_EQ(NextLine(), "$PZTLCMD,END*3B");
  peer_.SendSentence("PZTLCMD,NMEAON");
  ExpectNothingBeforeMemoryReport(false);
  std::array<uint8_t, 12> ports = ReadSetting(setting::PcLinkPortSettings);
  int32_t set = 0;
  std::memcpy(&set, ports.data(), sizeof set);
  EXPECT_EQ(set, 3);
  peer_.SendSentence("PZTLCMD,NMEAOFF");
  ExpectNothingBeforeMemoryReport(false);
  ports = ReadSetting(setting::PcLinkPortSettings);
  std::memcpy(&set, ports.data(), sizeof set);
  EXPECT_EQ(set, 0);
}

// Without a sentence set the NMEA output's worker sleeps without ticking;
// NMEAON wakes it, and its sentences come at its period (no fix yet: on the
// factory's slow line satellites and status, one of them a tick).
TEST_F(PcLinkDispatchTest, NmeaOnWakesTheSleepingOutput) {
  StartNmeaOutput();
  EXPECT_FALSE(NmeaOutputTickHasWork());
  peer_.SendSentence("PZTLCMD,NMEAON");
  bool sent = false;
  for (int i = 0; i < 40 && !sent; ++i) {
    std::optional<std::string> line = peer_.ReadLine(60000);
    if (!line) break;
    sent = StartsWith(*line, "$GPGSV") || StartsWith(*line, "$PZTLST");
  }
  StopNmeaOutput();
  EXPECT_TRUE(sent) << "the output's sentences reach the PC";
}

TEST_F(PcLinkDispatchTest, UnknownCodesAreIgnored) {
  HandshakeOn();
  peer_.SendSentence("PZTLXYZ,1,2");
  peer_.SendSentence("PZTLLAN,1");
  peer_.SendSentence("PMLR,1");
  ExpectNothingBeforeMemoryReport(true);
}

// Two ports: the registry says which the PC link serves.
class PcLinkServedPortsTest : public testing::PortRegistryTest {
 protected:
  void TearDown() override {
    if (worker_) {
      worker_->StopRunnable();
      EXPECT_TRUE(worker_->Wait(5000));
      worker_.reset();
    }
    SerialPortHub::CloseAll();
    ResetPcLinkTiming();
    ResetAllPcLinkStates();
    PortRegistryTest::TearDown();
  }
  void Open() {
    WriteRegistry({{"COM1:", "Drivers\\BuiltIn\\Serial", pc_.SlavePath()},
                   {"COM2:", "Drivers\\BuiltIn\\Serial", other_.SlavePath()}});
  }
  void Start() {
    DiscoverSerialPorts();
    SerialPortHub::OpenAll();
    ResetAllPcLinkStates();
    GetPcLinkTiming().passSleepMs = 2;
    GetPcLinkInputWorker().Rearm();
    worker_ = std::make_unique<WorkerThread>(&GetPcLinkInputWorker());
  }
  // Whether a version request on the port is answered (asked a few times:
  // the worker purges a port when it starts serving it).
  bool Answers(testing::PtyPair& pty, int tries) {
    testing::PcPeer peer(pty);
    for (int i = 0; i < tries; ++i) {
      peer.SendSentence("PZTLCMD,VER");
      if (peer.ReadLine(100).has_value()) return true;
    }
    return false;
  }

  testing::PtyPair pc_;
  testing::PtyPair other_;
  std::unique_ptr<WorkerThread> worker_;
};

TEST_F(PcLinkServedPortsTest, ByDefaultOnlyThePcPort) {
  Open();
  Start();
  EXPECT_EQ(PcLinkServedPorts(), std::vector<int16_t>{0});
  EXPECT_TRUE(Answers(pc_, 30));
  EXPECT_FALSE(Answers(other_, 3));
}

// The program's own timing: between passes the worker sleeps without a time
// limit, and a request that comes ends the sleep.
TEST_F(PcLinkServedPortsTest, WithoutAPassTimeTheWorkerWakesForARequest) {
  Open();
  Start();
  ResetPcLinkTiming();
  ASSERT_EQ(GetPcLinkTiming().passSleepMs, kPcLinkSleepUntilInput);
  EXPECT_TRUE(Answers(pc_, 30));
  EXPECT_TRUE(Answers(pc_, 1)) << "asleep after the answer, woken by the next request";
}

TEST_F(PcLinkServedPortsTest, TheRegistryNamesThePorts) {
  Open();
  ASSERT_TRUE(win::WriteRegistryString(kPcLinkRegistryKey, kPcLinkPortsValue, "com2: ; COM9:"));
  Start();
  EXPECT_EQ(PcLinkServedPorts(), std::vector<int16_t>{1});
  EXPECT_TRUE(Answers(other_, 30));
  EXPECT_FALSE(Answers(pc_, 3));
}

TEST_F(PcLinkServedPortsTest, TheReceiverPortIsNeverServed) {
  WriteRegistry({{"COM1:", "Drivers\\BuiltIn\\Serial", pc_.SlavePath()},
                 {"GPS2:", "Drivers\\BuiltIn\\GPS", other_.SlavePath()}});
  ASSERT_TRUE(win::WriteRegistryString(kPcLinkRegistryKey, kPcLinkPortsValue, "GPS2:;COM1:"));
  Start();
  EXPECT_EQ(PcLinkServedPorts(), std::vector<int16_t>{0});
  EXPECT_FALSE(Answers(other_, 3));
}

}  // namespace
}  // namespace ostrel
