// The receiver emulator as a user meets it: --help tells what it reads and
// writes and its options, and exits 0; the defaults it states are the ones
// it runs with (it moves by default: the speed and course it states are
// those of its RMC, and it starts where it says); a wrong option gives the
// usage and exit 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/program/emulator_line.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {
namespace receiver_emulator_help {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// NMEA's ddmm.mmmm as degrees.
double Degrees(const std::string& field, int degreeDigits) {
  return std::atof(field.substr(0, size_t(degreeDigits)).c_str()) +
         std::atof(field.substr(size_t(degreeDigits)).c_str()) / 60.0;
}

TEST(ReceiverEmulatorHelp, TellsWhatItReadsWritesAndDoesByDefault) {
  // Its standard output into a file (the text has blank lines).
  TestRoot root;
  const std::filesystem::path out = root.Path() / "help.txt";
  ChildProcess help({"/bin/sh", "-c", "exec \"$0\" --help > \"$1\"", kEmulator, out.string()});
  EXPECT_EQ(help.WaitFor(10000), 0);
  std::ifstream file(out);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The help is wrapped to the terminal's width: a sentence may go on over
  // a line's end and the next line's indent.
  const std::string flowing = std::regex_replace(text, std::regex("\\s+"), " ");
  for (const char* said : {"Reads:", "Writes:", "registry.txt", "receiver_emulators.txt", "elevation data",
                           "--root DIR", "--speed M/S", "--course DEG", "--sats N", "--noise SEED", "--help"})
    EXPECT_NE(flowing.find(said), std::string::npos) << said << " in:\n" << text;

  // "By default it moves: S m/s on course C degrees, from LAT N LON E."
  std::smatch m;
  ASSERT_TRUE(std::regex_search(flowing, m,
                                std::regex(R"(By default it moves: ([0-9.]+) m/s on course ([0-9.]+) degrees, from )"
                                           R"(([0-9.]+) N ([0-9.]+) E)")))
      << text;
  const double speed = std::stod(m[1]), course = std::stod(m[2]), lat = std::stod(m[3]), lon = std::stod(m[4]);
  EXPECT_GT(speed, 0.0);

  // Run with nothing but what a test needs, it does what it said.
  ChildProcess emulator({kEmulator, "--baud", "9600", "--epoch-ms", "50"});
  const std::string path = emulator.ReadLine(kEmulatorStartMs);
  ASSERT_FALSE(path.empty());
  EmulatorLine line(path);
  ASSERT_TRUE(line.Ok());
  const std::string sent = line.ReadUntil("$GPRMC", 60000) + line.ReadUntil("$PKVRR,POS", 60000);
  const std::vector<std::string> rmc = SentenceFields(sent, "$GPRMC,");
  ASSERT_GE(rmc.size(), 9u) << sent;
  EXPECT_NEAR(std::atof(rmc[7].c_str()), speed * 3600.0 / 1852.0, 0.05) << "knots: " << rmc[7];
  EXPECT_NEAR(std::atof(rmc[8].c_str()), course, 0.05) << rmc[8];
  EXPECT_NEAR(Degrees(rmc[3], 2), lat, 1e-3) << rmc[3];
  EXPECT_NEAR(Degrees(rmc[5], 3), lon, 1e-3) << rmc[5];

  ChildProcess wrong({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kEmulator, "--speed"});
  const std::string usage = Joined(wrong.Lines(10000));
  EXPECT_EQ(wrong.WaitFor(10000), 2);
  EXPECT_NE(usage.find("usage: receiver_emulator"), std::string::npos) << usage;
  EXPECT_NE(usage.find("--help"), std::string::npos) << usage;
}

}  // namespace receiver_emulator_help
}  // namespace ostrel::testing
