// The port ring: one writer, two independent read cursors, overwrite of the
// oldest bytes for a reader that falls a whole ring behind.
#include "comm/serial/ring_buffer.h"

#include <gtest/gtest.h>

#include <string>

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
    // 7 is odd, so i * 7 alone would repeat after 256 bytes, and a read shifted by 256 would look
    // right. The added i / 256 changes each block: byte 0 is 0, byte 256 is 1.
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
    // With 2805 puts the ring has been lapped twice, and the expected text starts at byte 2805 -
    // 1399 = 1406.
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
  // B has 9 old bytes unread and 14 new ones follow, 23 in all, but a ring of 16 holds 15. The
  // substring starts at 9 + 14 - 15 = 8, so B gets the last old byte and the 14 new ones.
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

  // A has not read the 'x', so its backlog is now six bytes and B's is five; DiscardBoth has to
  // empty cursors that stand at different places.
  PutSequence(ring, 5);
  ring.DiscardBoth();
  EXPECT_TRUE(ring.IsEmptyA());
  EXPECT_TRUE(ring.IsEmptyB());
  ring.Put('y');
  EXPECT_EQ(DrainA(ring), "y");
  EXPECT_EQ(DrainB(ring), "y");
}

}  // namespace
}  // namespace ostrel
