// Frame validation, against frames written by the fixture writers.
#include "comm/receiver/messages/receiver_checksums.h"

#include <gtest/gtest.h>

#include <string>

#include "comm/receiver/messages/receiver_message_types.h"
#include "desktop/gnss/receiver_frames.h"

namespace ostrel {
namespace {

namespace rf = receiver_frames;

// Passing the string's own size keeps a NUL inside a frame from cutting it short.
bool Check(ReceiverFrameValidator validator, const std::string& frame) { return validator(frame.data(), frame.size()); }

// Works on its own copy, so the caller's frame stays whole for other cases. Flipping the lowest
// bit is certain to change the byte; `at` must lie within the frame.
std::string FlipByte(std::string frame, size_t at) {
  frame[at] = static_cast<char>(frame[at] ^ 0x01);
  return frame;
}

const char kGga[] = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";

// The two FF bytes in pbn form a word that overflows 16 bits when added to the nonzero word before
// it, so the sum is right only if the carry is dropped.
TEST(ReceiverChecksums, FrameValidationTable) {
  std::string mca = rf::BinaryFrame("MCA", std::string(36, '\x5A'));
  std::string pbn = rf::BinaryFrame("PBN", std::string("\x12\x34\xFF\xFF\x80\x01", 6));
  struct Case {
    const char* what;
    ReceiverFrameValidator validator;
    std::string frame;
    bool accepted;
  };
  // The flipped offsets each hit a chosen part: 10 turns the '5' of 123519 into '4', 20 and 30
  // fall in the binary data, and size - 4 is the first of the two sum bytes ahead of CR LF (65 in
  // a frame of 69). The TIM frames pass their length, 14, because their check byte may be a NUL:
  // 11 bytes through the second comma, the check byte, CR and LF.
  const Case cases[] = {
      {"good NMEA", CheckTextChecksum, rf::Sentence(kGga), true},
      {"known reference sentence", CheckTextChecksum, std::string("$") + kGga + "*47\r\n", true},
      {"bad text checksum", CheckTextChecksum, FlipByte(rf::Sentence(kGga), 10), false},
      {"lower-case hex", CheckTextChecksum, "$GPRMC,1,A*3b\r\n", false},
      {"upper-case hex", CheckTextChecksum, "$GPRMC,1,A*3B\r\n", true},
      {"upper-case of the same", CheckTextChecksum, rf::Sentence("GPRMC,1,A"), true},
      {"no '*': no check", CheckTextChecksum, rf::Sentence("PKVRR,ACK,NME", rf::Hex::kNone), true},
      {"too short to hold a sentence", CheckTextChecksum, "$\r\n", false},
      {"good XOR binary", CheckBinaryXor, mca, true},
      {"bad XOR binary", CheckBinaryXor, FlipByte(mca, 20), false},
      {"XOR frame without CR LF", CheckBinaryXor, mca.substr(0, mca.size() - 1) + "\r", false},
      {"XOR of nothing is 0", CheckBinaryXor, std::string("$PKVRR,TIM,\0\r\n", 14), true},
      {"XOR of nothing is not 1", CheckBinaryXor, std::string("$PKVRR,TIM,\1\r\n", 14), false},
      {"good sum binary (carries dropped)", CheckBinarySum, pbn, true},
      {"bad sum binary", CheckBinarySum, FlipByte(pbn, 30), false},
      {"sum high byte wrong", CheckBinarySum, FlipByte(pbn, pbn.size() - 4), false},
      {"truncated sum frame", CheckBinarySum, "$\r\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.validator, c.frame), c.accepted) << c.what;
}

TEST(ReceiverChecksums, BinaryFramesHaveTheTabledLengths) {
  struct Case {
    int type;
    const char* name;
    size_t frameLength;
  };
  for (Case c : {Case{kReceiverMca, "MCA", 50}, Case{kReceiverMpc, "MPC", 108}, Case{kReceiverMbn, "MBN", 55},
                 Case{kReceiverPbn, "PBN", 69}, Case{kReceiverSnv, "SNV", 145}, Case{kReceiverSng, "SNG", 95},
                 Case{kReceiverSnw, "SNW", 83}, Case{kReceiverIon, "ION", 89}}) {
    const ReceiverMessageTypeRow& row = ReceiverMessageTypeTable(c.type);
    // Four bytes are fewer than any of these types carries; the writer still has to produce the
    // full frame length.
    std::string frame = rf::BinaryFrame(c.name, "data");
    EXPECT_EQ(frame.size(), c.frameLength) << c.name;
    // The row's payload length leaves out 12 bytes of the frame: for MCA, 38 + 12 = 50.
    EXPECT_EQ(static_cast<size_t>(row.payloadLength) + 12, c.frameLength) << c.name;
    EXPECT_TRUE(row.validator(frame.data(), frame.size())) << c.name;
  }
}

TEST(ReceiverChecksums, HeadersMatchTheirRows) {
  EXPECT_EQ(MatchReceiverHeader("$GPGGA"), kReceiverGga);
  EXPECT_EQ(MatchReceiverHeader("$GPZDA"), kReceiverZda);
  EXPECT_EQ(MatchReceiverHeader("$PKVRR,TIM"), kReceiverTim);
  EXPECT_EQ(MatchReceiverHeader("$PKVRR,A2D"), kReceiverA2d);
  EXPECT_EQ(MatchReceiverHeader("$PKVRR,XYZ"), kReceiverAny) << "unknown proprietary response";
  // The talker is part of the match: GGA from GN is not taken for the listed GPGGA.
  EXPECT_EQ(MatchReceiverHeader("$GNGGA"), kReceiverAny);
  EXPECT_EQ(ReceiverMessageTypeTable(kReceiverTim).validator, &CheckBinaryXor) << "a text frame with the XOR check";
  EXPECT_EQ(ReceiverMessageTypeTable(kReceiverTim).payloadLength, kReceiverTextLength);
  // A type outside the table still yields a row, recognisable by its null header.
  EXPECT_EQ(ReceiverMessageTypeTable(99).header, nullptr);
}

}  // namespace
}  // namespace ostrel
