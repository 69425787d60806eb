// The receiver's byte source over a real port: reads served from what one
// system read took, an epoch read with one system read, an epoch that comes
// in pieces read in two, a burst cut short that holds no wait back, a wait
// for input that a byte ends, a stop that ends a read or a pause in progress.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "comm/receiver/messages/receiver_message_router.h"
#include "comm/receiver/messages/receiver_message_types.h"
#include "comm/receiver/messages/receiver_port_reader.h"
#include "comm/serial/serial_port.h"
#include "desktop/gnss/receiver_frames.h"
#include "tests/comm/port_registry_fixture.h"
#include "tests/support/pty_pair.h"

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;

class ReceiverPortReaderTest : public testing::PortRegistryTest {
 protected:
  void SetUp() override {
    PortRegistryTest::SetUp();
    ASSERT_TRUE(pty_.Ok());
    WriteRegistry({{"GPS2:", "Drivers\\BuiltIn\\GPS", pty_.SlavePath()}});
    port_.Open("GPS2:");
    ASSERT_TRUE(port_.IsOpen());
    port_.SetEventMask(serial::kEventRxChar);
  }
  void TearDown() override {
    port_.Close();
    PortRegistryTest::TearDown();
  }

  // Returns once the port's driver holds n unread bytes (all that was sent
  // has come through the terminal).
  void WaitUntilQueued(uint32_t n) {
    uint32_t errors = 0;
    uint32_t queued = 0;
    while (port_.ClearError(errors, queued) && queued < n) std::this_thread::yield();
  }

  // The read system calls this thread has made, as the kernel counts them
  // (not yet the one read of the count itself, which the next count holds).
  static long ThreadReads() {
    const int fd = open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[512];
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    const char* at = std::strstr(text, "syscr:");
    return at != nullptr ? std::strtol(at + 6, nullptr, 10) : -1;
  }
  // The reads between two counts, less the first count's own.
  static long ReadsSince(long before) { return ThreadReads() - before - 1; }

  // Returns once the port's driver holds no unread byte (the reader took
  // them all).
  void WaitUntilTaken() {
    uint32_t errors = 0;
    uint32_t queued = 1;
    while (port_.ClearError(errors, queued) && queued > 0) std::this_thread::yield();
  }

  std::string Read(ReceiverPortReader& reader, int n) {
    std::string out(static_cast<size_t>(n), '\0');
    int got = reader.Read(reinterpret_cast<uint8_t*>(out.data()), n);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
  }

  testing::PtyPair pty_;
  SerialPort port_;
};

TEST_F(ReceiverPortReaderTest, ReadsComeInOrderInAnySize) {
  ReceiverPortReader reader(&port_);
  std::string sent;
  for (int i = 0; i < 300; ++i) sent.push_back(static_cast<char>('A' + i % 26));
  ASSERT_TRUE(pty_.Send(sent));
  std::string got = Read(reader, 1);
  got += Read(reader, 99);
  got += Read(reader, 200);
  EXPECT_EQ(got, sent);
  EXPECT_FALSE(reader.HasInput());
}

// A request larger than what has come waits for the rest: a binary payload
// sent in two pieces is one read.
TEST_F(ReceiverPortReaderTest, AReadWaitsForTheRestOfItsBytes) {
  ReceiverPortReader reader(&port_);
  ASSERT_TRUE(pty_.Send("first half "));
  std::thread sender([this] {
    // The second piece goes once the reader has taken the first.
    WaitUntilTaken();
    pty_.Send("second half");
  });
  uint8_t buffer[22];
  int got = reader.Read(buffer, 22);
  sender.join();
  EXPECT_EQ(got, 22);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 22), "first half second half");
}

// The set-up purges the line after each change of speed: bytes the reader
// took before that are gone as well.
TEST_F(ReceiverPortReaderTest, APurgeOfThePortDropsWhatTheReaderHolds) {
  ReceiverPortReader reader(&port_);
  ASSERT_TRUE(pty_.Send("$OLD,SPEED\r\n"));
  EXPECT_EQ(Read(reader, 4), "$OLD");
  port_.Purge(serial::kPurgeRxClear);
  EXPECT_FALSE(reader.HasInput());
  ASSERT_TRUE(pty_.Send("$NEW\r\n"));
  EXPECT_EQ(Read(reader, 6), "$NEW\r\n");
}

// A receiver epoch of 14 satellites (its sentences and binary frames, about
// 1 KB) is framed from one system read. A read that took less than the
// block emptied the line: the next frame's look for input and its wait ask
// the line nothing until its received-character event says bytes came.
TEST_F(ReceiverPortReaderTest, AnEpochCostsOneReadAndTheLineIsNotReadAgainUntilBytesCome) {
  namespace rf = ostrel::receiver_frames;
  rf::EpochState state;
  state.satellites.clear();
  for (int i = 0; i < 14; ++i) state.satellites.push_back({i + 1, 10 + 5 * i, 25 * i, 30 + i});
  const std::string epoch = rf::Epoch(state);
  ASSERT_LT(epoch.size(), kReceiverReadBlockSize);
  ReceiverPortReader reader(&port_);
  ReceiverMessageRouter router(&reader);
  // A wait on the quiet line first takes the wake-up that arming the mask
  // left (the link thread's first wait does so too).
  EXPECT_FALSE(reader.WaitForInput(0));
  ASSERT_TRUE(pty_.Send(epoch));
  WaitUntilQueued(uint32_t(epoch.size()));

  const long before = ThreadReads();
  ASSERT_GE(before, 0) << "the kernel counts this thread's reads";
  size_t framed = 0;
  int frames = 0;
  while (framed < epoch.size()) {
    const char* frame = nullptr;
    size_t length = 0;
    ASSERT_NE(router.ReadFrame(&frame, &length, 60000), kReceiverNone) << "frame " << frames;
    framed += length;
    ++frames;
  }
  EXPECT_EQ(frames, 19);
  // What the router asks before it waits for the next frame's first byte.
  EXPECT_FALSE(reader.HasInput());
  EXPECT_FALSE(reader.WaitForInput(0));
  EXPECT_EQ(ReadsSince(before), 1) << "one read for the epoch, none that finds the line empty";

  // The next epoch's bytes end the wait and are read.
  ASSERT_TRUE(pty_.Send("$NEXT"));
  EXPECT_TRUE(reader.WaitForInput(60000));
  EXPECT_EQ(Read(reader, 5), "$NEXT");
  EXPECT_EQ(ReadsSince(before), 2 + 1) << "one more read, and the count's own";
}

// The frames of an epoch as the router hands them out, until `bytes` have
// come; empty when a frame failed.
std::vector<std::string> FramesOf(ReceiverMessageRouter& router, size_t bytes) {
  std::vector<std::string> frames;
  for (size_t framed = 0; framed < bytes;) {
    const char* frame = nullptr;
    size_t length = 0;
    if (router.ReadFrame(&frame, &length, 60000) == kReceiverNone) return {};
    frames.emplace_back(frame, length);
    framed += length;
  }
  return frames;
}

// A line that hands an epoch over in pieces (a UART's driver pushing what
// its FIFO gathered) wakes a reader that watches it once a piece; each
// piece here ends inside a frame and goes once the reader has taken the one
// before it (the first, whenever the reader gets to it; the others, within
// 5 ms, while the reader holds off). The reader takes the first piece (and
// the second, should it be there already), pauses for the rest of the
// burst and takes all the others in one more read; the frames come out
// whole and in order, whatever the cuts.
TEST_F(ReceiverPortReaderTest, AnEpochInPiecesIsTakenInThreeReadsAtMostAndWhole) {
  namespace rf = ostrel::receiver_frames;
  rf::EpochState state;
  state.satellites.clear();
  for (int i = 0; i < 14; ++i) state.satellites.push_back({i + 1, 10 + 5 * i, 25 * i, 30 + i});
  const std::string epoch = rf::Epoch(state);
  for (const int pieces : {2, 8}) {
    SCOPED_TRACE(pieces);
    // Cut points inside frames: never just after an LF.
    std::vector<size_t> cuts = {0};
    for (int k = 1; k < pieces; ++k) {
      size_t cut = epoch.size() * size_t(k) / size_t(pieces);
      while (epoch[cut - 1] == '\n') ++cut;
      cuts.push_back(cut);
    }
    cuts.push_back(epoch.size());
    // Long enough that every piece comes within it on a loaded machine.
    ReceiverPortReader reader(&port_, 1000);
    ReceiverMessageRouter router(&reader);
    EXPECT_FALSE(reader.WaitForInput(0));  // the wake-up arming the mask left
    const long before = ThreadReads();
    ASSERT_GE(before, 0);
    // The first piece waits for the reader; the others follow each within
    // 5 ms of the one before it being taken (the reader takes each at once
    // when it watches the line).
    ASSERT_TRUE(pty_.Send(std::string_view(epoch).substr(0, cuts[1])));
    WaitUntilQueued(uint32_t(cuts[1]));
    std::thread sender([&] {
      WaitUntilTaken();
      for (size_t k = 1; k + 1 < cuts.size(); ++k) {
        pty_.Send(std::string_view(epoch).substr(cuts[k], cuts[k + 1] - cuts[k]));
        const auto limit = Clock::now() + std::chrono::milliseconds(5);
        bool arrived = false;
        uint32_t errors = 0, queued = 0;
        while (port_.ClearError(errors, queued) && (!arrived || queued > 0) && Clock::now() < limit) {
          arrived = arrived || queued > 0;
          std::this_thread::yield();
        }
      }
    });
    const std::vector<std::string> frames = FramesOf(router, epoch.size());
    const long reads = ReadsSince(before);
    sender.join();
    std::string framed;
    for (const std::string& frame : frames) framed += frame;
    EXPECT_EQ(frames.size(), 19u);
    EXPECT_EQ(framed, epoch);
    EXPECT_LE(reads, std::min(pieces, 3)) << "the first piece (or two), then the rest of the burst";
  }
}

// A burst whose end never comes holds nothing back: what came is handed out
// at once, and the wait after it ends within the pause (not the wait's own
// minute) with nothing read; the next burst then ends a wait on the line.
TEST_F(ReceiverPortReaderTest, ABurstCutShortHoldsTheNextWaitForOnePauseOnly) {
  ReceiverPortReader reader(&port_);
  EXPECT_FALSE(reader.WaitForInput(0));
  ASSERT_TRUE(pty_.Send("$PKVRR,POS,0,05,1159"));
  EXPECT_TRUE(reader.WaitForInput(60000));
  EXPECT_EQ(Read(reader, 20), "$PKVRR,POS,0,05,1159");
  const auto start = Clock::now();
  EXPECT_FALSE(reader.WaitForInput(60000));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  std::thread sender([this] { pty_.Send("$NEXT\r\n"); });
  EXPECT_TRUE(reader.WaitForInput(60000));
  sender.join();
  EXPECT_EQ(Read(reader, 7), "$NEXT\r\n");
}

// The link's stop clears the event mask: it ends a burst pause at once, and
// a pause that would begin after it does not begin.
TEST_F(ReceiverPortReaderTest, AStopEndsTheBurstPause) {
  for (const bool stopFirst : {false, true}) {
    SCOPED_TRACE(stopFirst);
    port_.SetEventMask(serial::kEventRxChar);
    ReceiverPortReader reader(&port_, 600000);
    ASSERT_TRUE(pty_.Send("$PKVRR,PO"));
    EXPECT_TRUE(reader.WaitForInput(60000));
    EXPECT_EQ(Read(reader, 9), "$PKVRR,PO");
    if (stopFirst) port_.SetEventMask(0);
    std::thread stopper([&] {
      if (!stopFirst) port_.SetEventMask(0);
    });
    const auto start = Clock::now();
    uint8_t buffer[4];
    EXPECT_EQ(reader.Read(buffer, 4), 0);
    stopper.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  }
}

TEST_F(ReceiverPortReaderTest, AWaitForInputEndsWithTheFirstByte) {
  ReceiverPortReader reader(&port_);
  EXPECT_FALSE(reader.WaitForInput(20)) << "a quiet line";
  std::thread sender([this] { pty_.Send("$"); });
  const auto start = Clock::now();
  // Far longer than the test may take: only the byte can end it in time.
  EXPECT_TRUE(reader.WaitForInput(60000));
  sender.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(Read(reader, 1), "$");
}

TEST_F(ReceiverPortReaderTest, AClearedEventMaskEndsAReadWithWhatItHas) {
  ReceiverPortReader reader(&port_);
  ASSERT_TRUE(pty_.Send("abc"));
  std::thread stopper([this] {
    WaitUntilTaken();  // the read has begun
    port_.SetEventMask(0);
  });
  const auto start = Clock::now();
  uint8_t buffer[10];
  int got = reader.Read(buffer, 10);
  stopper.join();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kReceiverReadTimeoutMs));
  EXPECT_EQ(got, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
}

}  // namespace
}  // namespace ostrel
