// The observation indicator and the A2D values.
#include "comm/receiver/state/receiver_decode_state.h"
#include "tests/support/receiver_decode_test_fixture.h"

namespace ostrel::decode_test {
namespace {

// The sentence is accepted with a checksum and without one. The two values differ, so the second
// check cannot pass on what the first sentence left behind.
TEST_F(DecoderTest, ObservationIndicatorStoresItsValue) {
  Feed(rf::Obi("123519.00", "12.34"));
  EXPECT_DOUBLE_EQ(GetObservationIndicatorValues().indicator, 12.34);
  Feed(rf::Obi("000000.00", "9876.5", rf::Hex::kNone));
  EXPECT_DOUBLE_EQ(GetObservationIndicatorValues().indicator, 9876.5);
}

// The skip request is used up by the next sentence: 2.00 is dropped, the mark returns to 0, and
// 3.00 is stored as usual.
TEST_F(DecoderTest, ObservationIndicatorAfterAResetIsSkippedOnce) {
  Feed(rf::Obi("123519.00", "1.00"));
  SetObservationIndicatorSkipNext();
  Feed(rf::Obi("123520.00", "2.00"));
  EXPECT_DOUBLE_EQ(GetObservationIndicatorValues().indicator, 1.0);
  EXPECT_EQ(GetObservationIndicatorValues().skipNext, 0u);
  Feed(rf::Obi("123521.00", "3.00"));
  EXPECT_DOUBLE_EQ(GetObservationIndicatorValues().indicator, 3.0);
}

TEST_F(DecoderTest, GarbledStatusSentencesChangeNothing) {
  // Stores known nonzero values first, so a garbled sentence that overwrote or cleared them would
  // show.
  Feed(rf::Obi("123519.00", "5.50") + rf::A2d('3', '7'));
  const std::vector<uint8_t> before = StoreFingerprint();
  // Most rows have no checksum, so their fields alone must give them away. The last one is well
  // formed except for its final checksum digit.
  const std::string frames[] = {
      rf::Sentence("PKVRR,OBI,123519.00", rf::Hex::kNone),       // no value
      rf::Sentence("PKVRR,OBI,123519.00,", rf::Hex::kNone),      // empty value
      rf::Sentence("PKVRR,OBI,993519.00,7.0", rf::Hex::kNone),   // hour 99
      rf::Sentence("PKVRR,OBI,123519.00;7.0", rf::Hex::kNone),   // wrong separator
      rf::Sentence("PKVRR,OBI,123519.00,7x0", rf::Hex::kNone),   // garbage in the value
      rf::Sentence("PKVRR,A2D,x,1", rf::Hex::kNone),
      rf::Sentence("PKVRR,A2D,1", rf::Hex::kNone),
      "$PKVRR,A2D\r\n",
      rf::A2d('1', '2').replace(rf::A2d('1', '2').size() - 3, 1, "0"),  // checksum fails
  };
  for (const std::string& frame : frames) {
    Feed(frame);
    // Compared with the same starting state after each frame, so the first failure names the frame
    // that made the change.
    EXPECT_EQ(StoreFingerprint(), before) << frame;
  }
  const ObservationIndicatorValues values = GetObservationIndicatorValues();
  // The values from the opening sentences are still in place: 5.50, then 3 and 7 in the order in
  // which they were sent.
  EXPECT_DOUBLE_EQ(values.indicator, 5.5);
  EXPECT_EQ(values.firstA2d, 3u);
  EXPECT_EQ(values.secondA2d, 7u);
}

}  // namespace
}  // namespace ostrel::decode_test
