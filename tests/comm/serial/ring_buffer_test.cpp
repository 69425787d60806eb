// The port ring: one writer, two independent read cursors, overwrite of the
// oldest bytes for a reader that falls a whole ring behind.
#include "comm/serial/ring_buffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <string>
#include <vector>

#include "comm/serial/input_signal.h"

namespace ostrel {
namespace {

std::string DrainA(RingBuffer& ring) {
  std::string out;
  uint8_t b = 0;
  while (ring.GetA(b)) out.push_back(static_cast<char>(b));
  return out;
}

std::string DrainB(RingBuffer& ring) {
  std::string out;
  uint8_t b = 0;
  while (ring.GetB(b)) out.push_back(static_cast<char>(b));
  return out;
}

std::string PutSequence(RingBuffer& ring, int n) {
  std::string put;
  for (int i = 0; i < n; ++i) {
    auto byte = static_cast<uint8_t>(i * 7 + i / 256);
    ring.Put(byte);
    put.push_back(static_cast<char>(byte));
  }
  return put;
}

TEST(RingBuffer, HoldsAllButOneByteOfItsSize) {
  RingBuffer ring(kHubRingSize);
  std::string put = PutSequence(ring, 1399);
  EXPECT_EQ(DrainA(ring), put);
  EXPECT_EQ(DrainB(ring), put);
}

TEST(RingBuffer, AFullRingKeepsTheNewestBytes) {
  struct Case {
    int puts;
    size_t kept;
  };
  for (Case c : {Case{1400, 1399}, Case{1401, 1399}, Case{2 * 1400 + 5, 1399}}) {
    RingBuffer ring(kHubRingSize);
    std::string put = PutSequence(ring, c.puts);
    std::string newest = put.substr(put.size() - c.kept);
    EXPECT_EQ(DrainA(ring), newest) << c.puts << " puts";
    EXPECT_EQ(DrainB(ring), newest) << c.puts << " puts";
  }
}

TEST(RingBuffer, CursorsAreIndependent) {
  RingBuffer ring(16);
  std::string put = PutSequence(ring, 10);
  EXPECT_EQ(DrainA(ring), put);
  EXPECT_TRUE(ring.IsEmptyA());
  EXPECT_FALSE(ring.IsEmptyB());
  uint8_t b = 0;
  ASSERT_EQ(ring.GetB(b), 1);
  EXPECT_EQ(b, static_cast<uint8_t>(put[0]));
  // A lagging B loses only its own oldest bytes when the writer laps it.
  std::string more = PutSequence(ring, 14);
  EXPECT_EQ(DrainA(ring), more);
  EXPECT_EQ(DrainB(ring), (put.substr(1) + more).substr(put.size() - 1 + more.size() - 15));
}

TEST(RingBuffer, EmptyCursorLeavesTheOutputAlone) {
  RingBuffer ring(8);
  uint8_t out = 0xA5;
  EXPECT_EQ(ring.GetB(out), 0);
  EXPECT_EQ(ring.GetA(out), 0);
  EXPECT_EQ(out, 0xA5);
}

TEST(RingBuffer, DiscardDropsOneCursorsBacklogOnly) {
  RingBuffer ring(32);
  std::string put = PutSequence(ring, 20);
  ring.DiscardB();
  EXPECT_TRUE(ring.IsEmptyB());
  EXPECT_EQ(DrainA(ring), put);
  ring.Put('x');
  EXPECT_EQ(DrainB(ring), "x");

  PutSequence(ring, 5);
  ring.DiscardBoth();
  EXPECT_TRUE(ring.IsEmptyA());
  EXPECT_TRUE(ring.IsEmptyB());
  ring.Put('y');
  EXPECT_EQ(DrainA(ring), "y");
  EXPECT_EQ(DrainB(ring), "y");
}

// A block put in one go leaves the ring as the same bytes put one by one,
// also when it laps a cursor or is longer than the ring.
TEST(RingBuffer, ABlockPutIsTheSameAsItsBytesPutInTurn) {
  struct Case {
    int before;   // bytes already in, not read
    int readA;    // of which cursor A has read so many
    int block;
  };
  for (Case c : {Case{0, 0, 1}, Case{0, 0, 15}, Case{0, 0, 16}, Case{5, 5, 12}, Case{5, 2, 12},
                 Case{10, 3, 40}, Case{3, 0, 100}}) {
    RingBuffer single(16);
    RingBuffer block(16);
    std::string first = PutSequence(single, c.before);
    block.Put(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    uint8_t b = 0;
    for (int i = 0; i < c.readA; ++i) {
      single.GetA(b);
      block.GetA(b);
    }
    std::string bytes;
    for (int i = 0; i < c.block; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
    for (char ch : bytes) single.Put(static_cast<uint8_t>(ch));
    block.Put(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::string what = std::to_string(c.before) + "/" + std::to_string(c.readA) + "/" + std::to_string(c.block);
    EXPECT_EQ(DrainA(block), DrainA(single)) << what;
    EXPECT_EQ(DrainB(block), DrainB(single)) << what;
  }
}

TEST(RingBuffer, APutWakesAWaiterOfItsSignal) {
  InputSignal signal;
  RingBuffer ring(32);
  ring.SetSignal(&signal);
  std::thread writer([&ring] {
    const uint8_t bytes[] = {'o', 'k'};
    ring.Put(bytes, sizeof bytes);
  });
  // Without the notification the wait would sleep the whole minute.
  const auto start = InputSignal::Clock::now();
  bool ready = signal.WaitUntil(start + std::chrono::minutes(1), [&ring] { return !ring.IsEmptyA(); });
  writer.join();
  EXPECT_TRUE(ready);
  EXPECT_LT(InputSignal::Clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(DrainA(ring), "ok");
}

TEST(InputSignal, AWaitEndsAtItsDeadlineWithTheTestsLastAnswer) {
  InputSignal signal;
  EXPECT_FALSE(signal.WaitUntil(InputSignal::Clock::now() + std::chrono::milliseconds(5), [] { return false; }));
  EXPECT_TRUE(signal.WaitUntil(InputSignal::Clock::now(), [] { return true; }));
}

}  // namespace
}  // namespace ostrel
