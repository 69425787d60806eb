// The conversion of raw-data files to RINEX on files the recorder writes
// from epochs the test feeds: a measurement the receiver did not make (0,
// as a receiver without raw measurements leaves code, carrier and Doppler)
// is no observation.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop/export/raw_rinex.h"
#include "tests/gis/raw_session_fixture.h"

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
