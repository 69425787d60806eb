// The frame reader and the router, over a scripted byte source.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "comm/receiver/messages/receiver_message_router.h"
#include "desktop/gnss/receiver_frames.h"

namespace ostrel {
namespace {

namespace rf = receiver_frames;

// Serves a fixed byte stream; an empty source reads nothing at once, and
// reports itself closed once drained when asked to.
class ScriptedReader : public ReceiverPortReader {
 public:
  explicit ScriptedReader(std::string bytes, bool closeWhenDrained = false)
      : bytes_(std::move(bytes)), closeWhenDrained_(closeWhenDrained) {}
  // Never waits: a drained source gives a short count, down to 0, where a real port would wait for
  // more bytes.
  int Read(uint8_t* buffer, int n) override {
    int got = 0;
    while (got < n && at_ < bytes_.size()) buffer[got++] = static_cast<uint8_t>(bytes_[at_++]);
    return got;
  }
  // Without closeWhenDrained the source stays open when empty, so a read then ends only by its
  // timeout.
  bool IsClosed() override { return closeWhenDrained_ && at_ >= bytes_.size(); }
  bool HasInput() override { return at_ < bytes_.size(); }

 private:
  std::string bytes_;
  size_t at_ = 0;
  bool closeWhenDrained_;
};

// Every frame of the stream; the source closes once drained, so the last
// read ends at once instead of after the frame timeout.
std::vector<std::pair<int, std::string>> ReadAll(const std::string& stream) {
  ScriptedReader reader(stream, true);
  ReceiverMessageRouter router(&reader);
  std::vector<std::pair<int, std::string>> frames;
  for (;;) {
    const char* data = nullptr;
    size_t length = 0;
    int type = router.ReadFrame(&data, &length, kReceiverFrameTimeoutMs);
    // The list ends at the first kReceiverNone; a frame still in the stream behind it would not be
    // listed.
    if (type == kReceiverNone) break;
    EXPECT_EQ(data[length], '\0') << "a NUL follows the LF";
    // Built with the length, so that a NUL within binary data does not end the copy.
    frames.emplace_back(type, std::string(data, length));
  }
  return frames;
}

using Frames = std::vector<std::pair<int, std::string>>;

TEST(ReceiverFrameReader, ReadsFramesOfEveryKind) {
  std::string gga = rf::Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  std::string mca = rf::BinaryFrame("MCA", std::string(36, '$'));  // '$' inside binary data is data
  std::string unknown = rf::Sentence("PKVRR,XYZ,1");
  // ReadFrame looks at framing alone: this frame is handed out although its last byte, 'c' (0x63),
  // is not the XOR of 'a' and 'b' (0x03).
  std::string tim = "$PKVRR,TIM,abc\r\n";
  EXPECT_EQ(ReadAll("noise\r\n" + gga + mca + unknown + tim),
            (Frames{{kReceiverGga, gga}, {kReceiverMca, mca}, {kReceiverAny, unknown}, {kReceiverTim, tim}}));
}

TEST(ReceiverFrameReader, BrokenFramesAreDropped) {
  std::string zda = rf::Sentence("GPZDA,201530.00,04,07,2002,00,00");
  std::string mca = rf::BinaryFrame("MCA", "x");
  struct Case {
    const char* what;
    std::string stream;
    Frames expected;
  };
  // Where a good ZDA follows the broken frame, it shows whether the reader finds its way back. A
  // binary frame is taken by its length, so the X stands exactly where the CR (offset 48 of 50) or
  // the LF (offset 49) belongs.
  const Case cases[] = {
      {"a '$' inside a text frame starts a new one", "$GPGGA,1235" + zda, {{kReceiverZda, zda}}},
      {"a '$' inside the header starts a new one", "$PKV" + zda, {{kReceiverZda, zda}}},
      {"LF without CR: lost with the next frame's start", "$GPZDA,1*00\n" + zda, {{kReceiverZda, zda}}},
      {"neither P nor G after the '$'", "$XGPZDA,1\r\n" + zda, {{kReceiverZda, zda}}},
      {"binary frame without its CR", mca.substr(0, mca.size() - 2) + "X\n" + zda, {}},
      {"binary frame without its LF", mca.substr(0, mca.size() - 1) + "X" + zda, {}},
      {"truncated binary frame", mca.substr(0, 30), {}},
      {"over-long text frame", "$GPGSV," + std::string(600, 'A') + "\r\n" + zda, {{kReceiverZda, zda}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.stream), c.expected) << c.what;
}

// A line that goes quiet in the middle of a frame: the frame read before it
// is kept, the partial one is dropped.
TEST(ReceiverFrameReader, APartialFrameIsDroppedWhenTheLineGoesQuiet) {
  std::string zda = rf::Sentence("GPZDA,201530.00,04,07,2002,00,00");
  std::string mca = rf::BinaryFrame("MCA", "x");
  // The source stays open, so the 50 ms timeout has to end the second read. Only 12 + 9 = 21 of
  // the binary frame's 50 bytes come; its length is not reached, and the '$' of "$GPGGA,12" counts
  // as data and starts no new frame.
  ScriptedReader reader(zda + mca.substr(0, 12) + "$GPGGA,12");
  ReceiverMessageRouter router(&reader);
  const char* data = nullptr;
  size_t length = 0;
  ASSERT_EQ(router.ReadFrame(&data, &length, 50), kReceiverZda);
  EXPECT_EQ(std::string(data, length), zda);
  EXPECT_EQ(router.ReadFrame(&data, &length, 50), kReceiverNone);
}

TEST(ReceiverFrameReader, TextFrameFillingTheBufferExactlyIsKept) {
  // 509 bytes of header and text, then CR, LF and the NUL: 512 in all.
  std::string longest = "$GPGSV," + std::string(509 - 7, 'B') + "\r\n";
  // One byte more makes 513 with the NUL, and the whole frame is dropped, not shortened.
  std::string tooLong = "$GPGSV," + std::string(510 - 7, 'B') + "\r\n";
  EXPECT_EQ(ReadAll(longest), (Frames{{kReceiverGsv, longest}}));
  EXPECT_EQ(ReadAll(tooLong), Frames{});
}

// Counts what each of its slots sees; returns what the test asks.
class CountingListener : public ReceiverMessageListener {
 public:
  // The result is what every slot returns to the router: 0 lets the handlers after it see the
  // frame, 1 consumes it.
  explicit CountingListener(uint8_t result = 0) : result_(result) {}
  uint8_t OnGga(ReceiverMessageRouter&, const ReceiverFrame&) override { return Count(kReceiverGga); }
  uint8_t OnZda(ReceiverMessageRouter&, const ReceiverFrame&) override { return Count(kReceiverZda); }
  uint8_t OnAnyFrame(ReceiverMessageRouter&, const ReceiverFrame&) override { return Count(kReceiverAny); }
  uint8_t OnIdle(ReceiverMessageRouter&, const ReceiverFrame&) override { return Count(kReceiverIdle); }
  // Indexed by message type; the size leaves room for kReceiverIdle itself as an index.
  std::array<int, kReceiverIdle + 1> seen{};

 private:
  uint8_t Count(int type) {
    ++seen[type];
    return result_;
  }
  uint8_t result_;
};

TEST(ReceiverRouter, AFifthHandlerOfATypeIsRefused) {
  ScriptedReader reader("");
  ReceiverMessageRouter router(&reader);
  CountingListener listeners[5];
  // Four handlers fill a type. Each returns 0 here, so one dispatch reaches all four.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(router.Register(kReceiverGga, &listeners[i], ReceiverSlotOf(kReceiverGga)));
  EXPECT_FALSE(router.Register(kReceiverGga, &listeners[4], ReceiverSlotOf(kReceiverGga)));
  // Nothing is registered under 28, so this refusal is for the type number and not for a full
  // list.
  EXPECT_FALSE(router.Register(28, &listeners[4], ReceiverSlotOf(kReceiverGga)));
  // Dispatch does no validation of its own: an empty frame reaches the handlers.
  router.Dispatch(kReceiverGga, ReceiverFrame{"", 0});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(listeners[i].seen[kReceiverGga], 1) << i;
  EXPECT_EQ(listeners[4].seen[kReceiverGga], 0);

  router.Unregister(kReceiverGga, &listeners[1], ReceiverSlotOf(kReceiverGga));
  EXPECT_TRUE(router.Register(kReceiverGga, &listeners[4], ReceiverSlotOf(kReceiverGga))) << "the freed slot";
  // Unregister needs the listener and the slot to match; with the ZDA slot it leaves the GGA
  // registration in place, as the next dispatch shows.
  router.Unregister(kReceiverGga, &listeners[4], ReceiverSlotOf(kReceiverZda));  // no such pair
  router.Dispatch(kReceiverGga, ReceiverFrame{"", 0});
  // Listener 1 stays at its count from the first dispatch, while listener 4 gets its first frame.
  EXPECT_EQ(listeners[1].seen[kReceiverGga], 1);
  EXPECT_EQ(listeners[4].seen[kReceiverGga], 1);
}

TEST(ReceiverRouter, RunRoutesValidFramesOnly) {
  std::string gga = rf::Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  std::string zda = rf::Sentence("GPZDA,201530.00,04,07,2002,00,00");
  std::string badZda = zda;
  // Offset 10 is the '5' of 201530; the sentence keeps its old checksum and so no longer passes.
  badZda[10] = '9';
  std::string unknown = rf::Sentence("PKVRR,XYZ,1");
  ScriptedReader reader(gga + zda + badZda + unknown + gga, true);
  ReceiverMessageRouter router(&reader);
  CountingListener consumer(1);
  CountingListener later;
  CountingListener everyFrame;
  // Handlers of a type run in the order they were registered, so consumer has to come before later
  // for the frame to be held back from it.
  router.Register(kReceiverGga, &consumer, ReceiverSlotOf(kReceiverGga));
  router.Register(kReceiverGga, &later, ReceiverSlotOf(kReceiverGga));
  router.Register(kReceiverZda, &later, ReceiverSlotOf(kReceiverZda));
  router.Register(kReceiverAny, &everyFrame, ReceiverSlotOf(kReceiverAny));
  router.Register(kReceiverIdle, &everyFrame, ReceiverSlotOf(kReceiverIdle));
  // Returns because the source reports itself closed once its five frames are read.
  router.Run();
  EXPECT_EQ(consumer.seen[kReceiverGga], 2);
  EXPECT_EQ(later.seen[kReceiverGga], 0) << "the first handler consumed the frame";
  EXPECT_EQ(later.seen[kReceiverZda], 1) << "the damaged ZDA is dropped";
  // The three are GGA, ZDA and GGA. Both GGA frames count although consumer took them: consuming
  // stops the later handlers of the type, not those registered for any frame.
  EXPECT_EQ(everyFrame.seen[kReceiverAny], 3) << "every valid frame of a listed type, not the unknown one";
  EXPECT_GE(everyFrame.seen[kReceiverIdle], 4) << "an idle tick before each read";
}

TEST(ReceiverRouter, StopEndsTheLoopBeforeTheNextFrame) {
  ScriptedReader reader(rf::Sentence("GPZDA,1"));
  ReceiverMessageRouter router(&reader);
  // A stop made before Run still holds: Run does not clear it, and not even one idle tick is sent.
  router.Stop();
  CountingListener listener;
  router.Register(kReceiverIdle, &listener, ReceiverSlotOf(kReceiverIdle));
  router.Run();
  EXPECT_EQ(listener.seen[kReceiverIdle], 0);
  const char* data = nullptr;
  size_t length = 99;
  // A whole frame is waiting in the source, so it is the stop that makes the read fail. The
  // length, preset to 99, must come back as 0.
  EXPECT_EQ(router.ReadFrame(&data, &length, 1000), kReceiverNone);
  EXPECT_EQ(length, 0u);
}

}  // namespace
}  // namespace ostrel
