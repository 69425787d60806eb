// The conversion of raw-data files to RINEX on files the recorder writes
// from epochs the test feeds: a measurement the receiver did not make (0,
// as a receiver without raw measurements leaves code, carrier and Doppler)
// is no observation.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/export/raw_rinex.h"
#include "tests/gis/raw_session_fixture.h"
#include "tests/support/raw_file_bytes.h"
#include "tests/support/rinex_layout.h"

namespace ostrel::testing {
namespace {

// One satellite's measurements as the receiver gives them (0: not made) and
// its observation line as RINEX must hold it ("" when left out).
struct Measured {
  int prn;
  double code, carrier, doppler;
  int signal;
  std::string line;
};

class RawRinexTest : public RawSessionTest {};

TEST_F(RawRinexTest, MeasurementsNotMadeAreBlankAndASatelliteWithNoneIsLeftOut) {
  // Each value 16 columns (F14.3 and two flags), the signal last.
  const std::string none(16, ' ');
  const std::vector<Measured> cases = {
      {3, 21000123.456, 110000123.25, 0.0, 45, "G03  21000123.456 7 110000123.250 7" + none + "        45.000"},
      {6, 0.0, 0.0, 0.0, 38, "G06" + none + none + none + "        38.000"},
      {9, 0.0, 0.0, 0.0, 0, ""},
      {17, 0.0, -5.5, 0.0, 41, "G17" + none + "        -5.500 6" + none + "        41.000"},
  };
  EnterReferenceStationMode();
  for (int32_t second : {0, 1}) {
    FeedEpoch(int32_t(kSessionSeconds) + second, std::vector<int>{3, 6, 9, 17});
    {
      CriticalSectionGuard lock(ReceiverDataLock());
      ReceiverMeasurementEpoch& e = GetReceiverEpochRecord().epoch;
      for (size_t i = 0; i < cases.size(); ++i) {
        e.code[i] = cases[i].code;
        e.carrier[i] = cases[i].carrier;
        e.range[i] = cases[i].doppler;
        e.signal[i] = uint8_t(cases[i].signal);
      }
    }
    RecordingStep();
  }
  StopRawRecording();
  const std::vector<std::string> files = RawFiles();
  ASSERT_EQ(files.size(), 1u);

  const desktop::RinexConversion rinex = desktop::ConvertRawToRinex(Get(files[0]), "20240207 120000 UTC");
  ASSERT_TRUE(rinex.ok) << rinex.error;
  EXPECT_EQ(rinex.epochs, 2u);
  EXPECT_EQ(rinex.satellites, (std::vector<std::string>{"G03", "G06", "G17"}));
  std::vector<std::string> epochs, observations;
  std::istringstream lines(rinex.observation.substr(rinex.observation.find("END OF HEADER")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) (line.rfind("> ", 0) == 0 ? epochs : observations).push_back(line);
  ASSERT_EQ(epochs.size(), 2u);
  for (const std::string& epoch : epochs) EXPECT_EQ(epoch.substr(epoch.size() - 3), "  3") << epoch;
  std::vector<std::string> expected;
  for (int epoch = 0; epoch < 2; ++epoch)
    for (const Measured& m : cases)
      if (!m.line.empty()) expected.push_back(m.line);
  EXPECT_EQ(observations, expected);
}

}  // namespace
}  // namespace ostrel::testing

// Files put together record by record: what the raw file holds, damaged or
// not, never breaks the RINEX layout, and a damaged ephemeris copy is
// outvoted by the others.
namespace ostrel::testing::raw_rinex_fields {
namespace {

constexpr char kRunDate[] = "20240207 120000 UTC";
constexpr uint32_t kMs = 302400000;  // 2024-02-07 12:00 of week 2300

std::vector<RawMeasurement> FourSatellites() {
  return {{3, 21000123.456, 110000123.25, -1234.5, 45},
          {6, 22000123.456, 115000123.25, 2345.25, 42},
          {9, 23000123.456, 120000123.25, 345.0, 39},
          {17, 24000123.456, 125000123.25, -45.75, 44}};
}

desktop::RinexConversion Convert(const RawFileBytes& file) { return desktop::ConvertRawToRinex(file.Bytes(), kRunDate); }

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(RawRinexHeaderWeek, AWeekBeyondAnyDateIsRefusedAndEveryOtherConverts) {
  const struct {
    uint32_t week;
    bool ok;
  } cases[] = {{0, true}, {2300, true}, {30000, true}, {30001, false}, {0x7FFFFFFF, false}, {0x80000000, false},
               {0xFFFFFFFF, false}};
  for (const auto& c : cases) {
    RawFileBytes file(c.week);
    file.Epoch(kMs, int(c.week & 0x7FF), FourSatellites());
    file.Epoch(kMs + 1000, int(c.week & 0x7FF), FourSatellites());
    const desktop::RinexConversion r = Convert(file);
    EXPECT_EQ(r.ok, c.ok) << c.week << ": " << r.error;
    if (!c.ok) {
      EXPECT_NE(r.error.find("GPS week " + std::to_string(c.week)), std::string::npos) << r.error;
      continue;
    }
    EXPECT_EQ(RinexObservationLayoutFault(r.observation), "") << c.week << "\n" << r.observation;
  }
}

TEST(RawRinexHeaderWeek, AnEpochIsDatedWithinHalfAWeekCycleOfTheHeadersWeek) {
  // The epoch keeps 11 bits of its week: with the header's week 2300, low
  // bits of 1700 are week 1700 (2012), 600 weeks before, not 3748 (2051).
  const struct {
    int week;
    const char* date;
  } cases[] = {{2300, "> 2024 02 07"}, {2300 + 1023, "> 2043 09 16"}, {2300 - 1024, "> 2004 06 23"},
               {1700, "> 2012 08 08"}, {2300 + 2, "> 2024 02 21"}};
  for (const auto& c : cases) {
    RawFileBytes file(2300);
    file.Epoch(kMs, c.week & 0x7FF, FourSatellites());
    const desktop::RinexConversion r = Convert(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.observation.find(c.date), std::string::npos) << c.week << "\n" << r.observation.substr(r.observation.find("\n> "), 36);
  }
}

TEST(RawRinexLayout, TextsAndValuesFromTheFileNeverBreakAColumn) {
  // Line breaks in the header's site and version, and in a site comment's
  // name and description; a code range of 1e10 m and others that fit no
  // F14.3 field; an antenna height of 1e300; epochs 1,000 weeks apart (an
  // interval beyond F10.3); ionosphere parameters beyond D12.4.
  RawFileBytes file(2300, "SI\rTE\nA", "1.0\r\n9");
  std::vector<RawMeasurement> damaged = FourSatellites();
  damaged[0].code = 1e10;
  damaged[1].code = -1e9;
  damaged[2].code = std::nan("");
  damaged[3].code = 9999999999.999;  // the largest that fits
  file.Epoch(kMs, 2300 & 0x7FF, damaged);
  file.Comment(302400.5, "%FTR=0,BA\rSE,the\nroof\r\n%ANT=1e300,0,1e300,,\r\n");
  file.Epoch(kMs, (2300 + 1000) & 0x7FF, FourSatellites());
  file.Comment(302401.5, "%FTR=1,RO\nVER,on the\rmove\r\n%ANT=1.5,0,1.2,,\r\n");
  file.Ionosphere({1e200, 2e-8, -6e-8, 1.2e-7, 98304.0, -32768.0, -131072.0, 262144.0});
  const desktop::RinexConversion r = Convert(file);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(RinexObservationLayoutFault(r.observation), "") << r.observation;
  EXPECT_EQ(r.observation.find("INTERVAL"), std::string::npos) << "1,000 weeks fit no F10.3";
  EXPECT_NE(r.observation.find("SI TE A"), std::string::npos) << r.observation;
  EXPECT_NE(r.observation.find("S369999999999.999 7"), std::string::npos) << r.observation;
  EXPECT_NE(r.observation.find("BA SE"), std::string::npos) << r.observation;
  EXPECT_NE(r.observation.find("on the move"), std::string::npos) << r.observation;
  EXPECT_FALSE(r.ionosphere);
  EXPECT_EQ(r.navigation, "");
  const std::string told = Joined(r.warnings);
  EXPECT_NE(told.find("3 measurements beyond the range of the observation fields"), std::string::npos) << told;
  EXPECT_NE(told.find("ionosphere parameters that fit no field"), std::string::npos) << told;
}

// The navigation file's ephemeris of G05 (its eight lines), empty when none.
std::string EphemerisOf(const std::string& navigation, const std::string& satellite) {
  const size_t at = navigation.find("\n" + satellite + " ");
  if (at == std::string::npos) return {};
  size_t end = at + 1;
  for (int line = 0; line < 8 && end != std::string::npos; ++line) end = navigation.find('\n', end) + 1;
  return navigation.substr(at + 1, end - at - 1);
}

TEST(RawRinexEphemerides, TheCopyTheOthersConfirmIsTakenAndADisagreementIsTold) {
  // Bits of the block: af0 (byte 26), M0 (38), the issue of data (30) and
  // the transmission time (2), which may move on between good copies.
  constexpr int kAf0Bit = 26 * 8 + 20, kM0Bit = 38 * 8 + 50, kIssueBit = 30 * 8 + 3, kSubframeBit = 2 * 8 + 1;
  const struct Case {
    const char* name;
    std::vector<int> flips;  // a copy each: -1 whole, else the bit flipped
    bool taken;              // G05's good ephemeris in the file
    std::string told;        // in the warnings ("" none)
  } cases[] = {
      {"one copy", {-1}, true, ""},
      {"all agree", {-1, -1, -1, -1}, true, ""},
      {"the last of five damaged", {-1, -1, -1, -1, kAf0Bit}, true,
       "G05 issue of data 23: 1 of 5 copies of its ephemeris disagree with the other 4; the 4 copies that agree taken"},
      {"the first of three damaged", {kM0Bit, -1, -1}, true, "G05 issue of data 23: 1 of 3 copies"},
      {"two damaged alike of five", {-1, kAf0Bit, -1, kAf0Bit, -1}, true, "G05 issue of data 23: 2 of 5 copies"},
      {"its issue number damaged", {-1, -1, kIssueBit, -1}, true,
       "G05 issues of data 23, 31 for one time of ephemeris: 1 of 4 copies"},
      {"the transmission time moved on", {-1, kSubframeBit, -1}, true, ""},
      {"a tie", {-1, kAf0Bit}, false, "G05 issue of data 23: the 2 copies of its ephemeris disagree"},
      {"a tie of issue numbers", {-1, kIssueBit}, false, "G05 issues of data 23, 31 for one time of ephemeris: the 2 copies"},
  };
  RawFileBytes good(2300);
  good.Epoch(kMs, 2300 & 0x7FF, FourSatellites());
  good.Ephemeris(SampleEphemeris(5));
  good.Ephemeris(SampleEphemeris(9));
  const desktop::RinexConversion reference = Convert(good);
  ASSERT_TRUE(reference.ok) << reference.error;
  const std::string goodG05 = EphemerisOf(reference.navigation, "G05");
  ASSERT_FALSE(goodG05.empty()) << reference.navigation;
  EXPECT_EQ(RinexNavigationLayoutFault(reference.navigation), "") << reference.navigation;

  for (const Case& c : cases) {
    RawFileBytes file(2300);
    file.Epoch(kMs, 2300 & 0x7FF, FourSatellites());
    for (int flip : c.flips) {
      file.Ephemeris(SampleEphemeris(5), flip);
      file.Ephemeris(SampleEphemeris(9));
    }
    const desktop::RinexConversion r = Convert(file);
    ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
    EXPECT_EQ(RinexNavigationLayoutFault(r.navigation), "") << c.name << "\n" << r.navigation;
    EXPECT_EQ(EphemerisOf(r.navigation, "G09"), EphemerisOf(reference.navigation, "G09")) << c.name;
    EXPECT_EQ(r.ephemerides, c.taken ? 2u : 1u) << c.name;
    if (c.taken) {
      EXPECT_EQ(EphemerisOf(r.navigation, "G05"), goodG05) << c.name;
    } else {
      EXPECT_EQ(r.navigation.find("\nG05 "), std::string::npos) << c.name << ": left out\n" << r.navigation;
    }
    const std::string told = Joined(r.warnings);
    if (c.told.empty()) {
      EXPECT_EQ(told, "") << c.name;
    } else {
      EXPECT_NE(told.find(c.told), std::string::npos) << c.name << ": " << told;
      EXPECT_EQ(told.find("G09"), std::string::npos) << c.name << ": " << told;
    }
  }
}

TEST(RawRinexEphemerides, AValueBeyondItsFieldLeavesTheEphemerisOutAndIsTold) {
  RawFileBytes file(2300);
  file.Epoch(kMs, 2300 & 0x7FF, FourSatellites());
  EphemerisBlockFields huge = SampleEphemeris(5);
  huge.m0 = 1e300;
  file.Ephemeris(huge);
  file.Ephemeris(SampleEphemeris(9));
  const desktop::RinexConversion r = Convert(file);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.ephemerides, 1u);
  EXPECT_EQ(RinexNavigationLayoutFault(r.navigation), "") << r.navigation;
  EXPECT_EQ(r.navigation.find("\nG05 "), std::string::npos) << r.navigation;
  EXPECT_NE(Joined(r.warnings).find("G05 issue of data 23: an ephemeris value fits no field"), std::string::npos)
      << Joined(r.warnings);
}

}  // namespace
}  // namespace ostrel::testing::raw_rinex_fields
