// Random and mutated frames through the router and the decoders (fixed seed):
// nothing crashes, a frame that fails its checks changes no store, and
// whatever is stored stays within range.
#include <cmath>
#include <random>

#include "comm/receiver/decode/receiver_decode_position.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "tests/support/receiver_decode_test_fixture.h"
#include "tests/support/maths_constants.h"

namespace ostrel::decode_test {
namespace {

constexpr int kRounds = 2500;
using testing::kPi;

// Valid frames for Mutate to damage. Several types appear without a checksum, where a changed byte
// has to be caught by the field checks alone.
std::vector<std::string> BaseFrames(const rf::EpochState& s) {
  std::string pos = rf::Pos(s);
  // Drops the '$' and everything from '*' on, then frames the same body again without a checksum.
  std::string posPlain = rf::Sentence(pos.substr(1, pos.find('*') - 1), rf::Hex::kNone);
  rf::AlmanacFields alm;
  rf::EphemerisFields snv;
  rf::SbasMessageFields snw;
  return {pos,
          posPlain,
          rf::Mca(s.satellites[0], 4, 1, s.gpsSeconds),
          rf::Pbn(s),
          rf::Alm(alm),
          rf::Alm(alm, rf::Hex::kNone),
          rf::Snv(snv),
          rf::Snw(snw),
          rf::SbaData("1,2,ABCDEF"),
          rf::Ion(std::string(74, '\x11')),
          rf::Obi("123519.00", "12.50", rf::Hex::kNone),
          rf::A2d('4', '2', rf::Hex::kNone)};
}

// Makes one to three changes: a flipped bit, a random byte, a character that matters to the
// parser, or a deletion. The result can still be valid, as a change may write the character
// already there or undo an earlier one.
std::string Mutate(std::string frame, std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 3);
  const int mutations = 1 + static_cast<int>(random() % 3);
  // The length is tested again before every change because a deletion shortens the frame, and the
  // modulus below must never be 0.
  for (int m = 0; m < mutations && frame.size() > 3; ++m) {
    // In a frame of 20 bytes the position runs from 1 to 17, while CR and LF sit at 18 and 19.
    const size_t at = 1 + random() % (frame.size() - 3);  // keep '$' and CR LF
    switch (kind(random)) {
      case 0: frame[at] = static_cast<char>(frame[at] ^ (1 << (random() % 8))); break;
      case 1: frame[at] = static_cast<char>(random() & 0xFF); break;
      // The modulus 7 matches the seven characters and so never picks the string's terminating
      // zero.
      case 2: frame[at] = ",.-*0A9"[random() % 7]; break;
      default: frame.erase(at, 1); break;
    }
  }
  return frame;
}

std::string RandomFrame(std::mt19937& random) {
  static const char* const kHeaders[] = {"$PKVRR,POS,", "$PKVRR,MCA,", "$PKVRR,PBN,", "$GPALM,", "$PKVRR,SNV,",
                                         "$PKVRR,SNW,", "$PKVRR,OBI,", "$PKVRR,A2D,", "$PKVRR,SBA,DAT,"};
  // The modulus must equal the number of headers above.
  std::string frame = kHeaders[random() % 9];
  const size_t length = random() % 150;
  // Any byte may turn up here, '$', CR and LF included, so the router may see more than one frame
  // in the result.
  for (size_t i = 0; i < length; ++i) frame.push_back(static_cast<char>(random() & 0xFF));
  return frame + "\r\n";
}

// The frame as the router would take it, whole and alone: its type checks
// it and finds it wanting.
bool FailsItsChecks(const std::string& frame) {
  // False means only that no claim is made about the frame, not that it is valid. A second '$'
  // could start another frame whose content rightly changes a store.
  if (frame.size() < 12 || frame.find('$', 1) != std::string::npos) return false;
  // "$GPALM" has 6 characters and headers such as "$PKVRR,POS" have 10.
  const size_t headerLength = frame[1] == 'G' ? 6 : 10;
  const int type = MatchReceiverHeader(std::string_view(frame).substr(0, headerLength));
  const ReceiverMessageTypeRow& row = ReceiverMessageTypeTable(type);
  if (row.validator == nullptr || type == kReceiverAny) return false;
  if (row.payloadLength == kReceiverTextLength) {
    // A text frame ends at its first CR or LF, so an earlier one would hand the validator a
    // different, shorter frame.
    if (frame.find_first_of("\r\n") != frame.size() - 2) return false;
  } else if (frame.size() != 12 + static_cast<size_t>(row.payloadLength)) {
    return false;
  }
  return !row.validator(frame.data(), frame.size());
}

// Holds after any frame, accepted or refused. The fix is looked at only once there is one; its
// angles are in radians.
void ExpectStoresInRange(const std::string& frame) {
  PositionFix fix{};
  FixHeader header{};
  if (GetCurrentFix(fix, header) != 0) {
    EXPECT_TRUE(std::isfinite(fix.latitude) && std::fabs(fix.latitude) <= kPi / 2) << frame;
    EXPECT_TRUE(std::isfinite(fix.longitude) && std::fabs(fix.longitude) <= kPi) << frame;
    EXPECT_LE(fix.satellitesUsed, 14) << frame;
  }
  const SatelliteSnapshot snapshot = GetSatelliteSnapshot();
  EXPECT_TRUE(snapshot.count >= 0 && snapshot.count <= kSnapshotEntries) << frame;
  EXPECT_LE(GetSbasSatelliteList().count, kSbasListEntries) << frame;
  const int16_t count = GetReceiverEpochRecord().epoch.count;
  EXPECT_TRUE(count >= 0 && count <= kEpochMeasurements) << frame;
  for (const AlmanacRecord& r : GetAlmanacRecords()) EXPECT_TRUE(std::isfinite(r.meanMotion)) << frame;
}

TEST_F(DecoderTest, MutatedAndRandomFramesAreHandledSafely) {
  // The fixed seed gives the same generator output on each run. Mutate also draws through
  // uniform_int_distribution, whose results may differ between standard libraries, so a round
  // number is comparable only within one of them.
  std::mt19937 random(20261214);
  rf::EpochState s;
  ASSERT_TRUE(SetReceiverTime(s.gpsWeek, s.gpsSeconds));
  const std::vector<std::string> base = BaseFrames(s);
  std::string opening = rf::Pos(s);  // leaves an epoch open for the binary messages
  // The left counts are 5, 4, 3 and 2, so the receiver still owes measurements and the epoch is
  // not complete.
  for (size_t i = 0; i < 4; ++i) opening += rf::Mca(s.satellites[i], static_cast<int>(5 - i), int(i) + 1, s.gpsSeconds);
  int refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Every fifth round sends a random frame, and the other four send a mutated one.
    const std::string frame = round % 5 == 4 ? RandomFrame(random) : Mutate(base[random() % base.size()], random);
    // Fed before the fingerprint is taken, because the opening frames change the stores
    // themselves.
    if (round % 3 == 0) Feed(opening);
    const std::vector<uint8_t> before = StoreFingerprint();
    Feed(frame);
    if (FailsItsChecks(frame)) {
      ++refused;
      EXPECT_EQ(StoreFingerprint(), before) << "round " << round;
    }
    ExpectStoresInRange(frame);
    // The stores carry over from round to round, so failures after the first could be mere echoes
    // of it.
    if (HasFailure()) break;
  }
  // More than 625 of the 2500 rounds must be refused, or the fingerprint comparison above would
  // prove little.
  EXPECT_GT(refused, kRounds / 4) << "the mutations reach the validators";
}

// The position sentence is the one broken part of an otherwise complete epoch. Without a checksum,
// only the field checks stand between the damage and a fix.
TEST_F(DecoderTest, GarbledPositionSentenceWithoutChecksumNeverMakesAFix) {
  std::mt19937 random(7);
  rf::EpochState s;
  ASSERT_TRUE(SetReceiverTime(s.gpsWeek, s.gpsSeconds));
  const std::string pos = rf::Pos(s);
  const std::string plain = rf::Sentence(pos.substr(1, pos.find('*') - 1), rf::Hex::kNone);
  std::string rest;
  const int count = static_cast<int>(s.satellites.size());
  for (int i = 0; i < count; ++i) rest += rf::Mca(s.satellites[size_t(i)], count - 1 - i, i + 1, s.gpsSeconds);
  rest += rf::Pbn(s);
  int garbled = 0;
  for (int round = 0; round < 600; ++round) {
    const std::string frame = Mutate(plain, random);
    // Skips frames that a new '$' or an early line end would split, since the router would not see
    // them as one sentence.
    if (frame.find_first_of("$\r\n", 1) != frame.size() - 2) continue;
    PositionSentence sentence{};
    const ReceiverFrame view{frame.data(), frame.size()};
    // A mutation that still reads as a valid position may rightly lead to a fix, so only
    // unreadable ones are fed.
    if (ReadPositionSentence(view, sentence)) continue;
    ++garbled;
    // Must come before the fingerprint, or the measurements below could complete an epoch that an
    // earlier round had opened.
    GetReceiverDecodeState().epochState = kEpochIdle;  // no epoch left open by an earlier round
    const std::vector<uint8_t> before = StoreFingerprint();
    Feed(frame + rest);
    EXPECT_EQ(StoreFingerprint(), before) << frame;
    if (HasFailure()) break;
  }
  // Guards against a run in which nearly all of the 600 mutations are skipped.
  EXPECT_GT(garbled, 100);
}

// Each refused row differs from the first in one respect: latitude 91 degrees, longitude 181
// degrees, 384.4 in a field where 84.4 passes, text in a field that must be empty, one field too
// few, one too many, hour 25, and an empty mode. The last row has no coordinates and is still
// accepted.
TEST(PositionSentence, RangeChecks) {
  struct Case {
    const char* body;
    bool accepted;
  };
  const Case cases[] = {
      {"PKVRR,POS,0,05,123519.00,4807.038000,N,01131.000000,E,+545.400,,84.400,5.400,+0.000,1.8,0.9,1.5,1.0", true},
      {"PKVRR,POS,0,05,123519.00,9107.038000,N,01131.000000,E,+545.400,,84.400,5.400,+0.000,1.8,0.9,1.5,1.0", false},
      {"PKVRR,POS,0,05,123519.00,4807.038000,N,18131.000000,E,+545.400,,84.400,5.400,+0.000,1.8,0.9,1.5,1.0", false},
      {"PKVRR,POS,0,05,123519.00,4807.038000,N,01131.000000,E,+545.400,,384.400,5.400,+0.000,1.8,0.9,1.5,1.0", false},
      {"PKVRR,POS,0,05,123519.00,4807.038000,N,01131.000000,E,+545.400,1,84.400,5.400,+0.000,1.8,0.9,1.5,1.0", false},
      {"PKVRR,POS,0,05,123519.00,4807.038000,N,01131.000000,E,+545.400,,84.400,5.400,+0.000,1.8,0.9,1.5", false},
      {"PKVRR,POS,0,05,123519.00,4807.038000,N,01131.000000,E,+545.400,,84.400,5.400,+0.000,1.8,0.9,1.5,1.0,9", false},
      {"PKVRR,POS,0,05,253519.00,4807.038000,N,01131.000000,E,+545.400,,84.400,5.400,+0.000,1.8,0.9,1.5,1.0", false},
      {"PKVRR,POS,,05,123519.00,4807.038000,N,01131.000000,E,+545.400,,84.400,5.400,+0.000,1.8,0.9,1.5,1.0", false},
      {"PKVRR,POS,0,00,123519.00,,,,,,,,,,0.0,0.0,0.0,0.0", true},
  };
  for (const Case& c : cases) {
    const std::string frame = rf::Sentence(c.body, rf::Hex::kNone);
    PositionSentence sentence{};
    EXPECT_EQ(ReadPositionSentence({frame.data(), frame.size()}, sentence), c.accepted) << c.body;
  }
}

}  // namespace
}  // namespace ostrel::decode_test
