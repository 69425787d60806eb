// Where the receiver emulator stands and what it reports of its course:
// without --height, on the ground of the device root's elevation data where
// they cover its place (the demonstration town, whose heights follow
// DemoHeight, above the geoid: the receiver's height above the ellipsoid is
// that plus the geoid's height there, which the program takes off again;
// the geoid's height is PROJ's EGM96 grid's, which the program's 10-degree
// model, the one the emulator adds, follows within about five metres there:
// a geoid left out would be 46 m),
// else at its default height; with --height, there. Standing
// (--speed 0) it reports no course in RMC and POS, unless --course gives
// the course it last moved on; moving, it reports its course.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/demo/demo_map_writer.h"
#include "tests/geodesy/proj_pipeline.h"
#include "tests/program/emulator_line.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {
namespace receiver_emulator_place {

struct Case {
  const char* name;
  bool demoRoot;
  std::vector<std::string> args;
  double height;
  double within;        // metres
  const char* course;   // "": none
};

TEST(ReceiverEmulatorPlace, HeightAndCourseAsAUserWouldHaveThem) {
  const test::ProjPipeline egm96("+proj=vgridshift +grids=egm96_15.gtx +multiplier=1");
  ASSERT_TRUE(egm96.valid()) << "PROJ's EGM96 grid (proj-data)";
  const double geoid = egm96.Forward(16.0 * kDeg, 45.0 * kDeg, 0.0).xyz.z;
  const double ground = demo::DemoHeight(demo::DemoLonLat{16.0, 45.0}) + geoid;
  const Case cases[] = {
      {"on the town's ground", true, {"--speed", "0"}, ground, 6.0, ""},
      {"given a height", true, {"--speed", "0", "--height", "123.5", "--course", "84.4"}, 123.5, 2.0, "84.4"},
      {"without elevation data", false, {"--speed", "2", "--course", "90"}, 545.4, 2.0, "90.0"},
  };
  for (const Case& c : cases) {
    TestRoot root;
    if (c.demoRoot) {
      ChildProcess make({kMakeDemoRoot, root.Path().string()});
      ASSERT_EQ(make.Wait(), 0) << c.name;
    }
    std::vector<std::string> args = {kEmulator, "--baud", "9600", "--lat", "45", "--lon", "16", "--epoch-ms", "50"};
    if (c.demoRoot) args.insert(args.end(), {"--root", root.Path().string()});
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess emulator(args);
    const std::string path = emulator.ReadLine(kEmulatorStartMs);
    ASSERT_FALSE(path.empty()) << c.name;
    EmulatorLine line(path);
    ASSERT_TRUE(line.Ok());
    const std::string sent = line.ReadUntil("$PKVRR,PBN", 60000) + line.ReadUntil("$GPZDA", 60000);
    const std::vector<std::string> gga = SentenceFields(sent, "$GPGGA,");
    const std::vector<std::string> rmc = SentenceFields(sent, "$GPRMC,");
    const std::vector<std::string> pos = SentenceFields(sent, "$PKVRR,POS,");
    ASSERT_GE(gga.size(), 10u) << c.name << ": " << sent;
    ASSERT_GE(rmc.size(), 9u) << c.name;
    ASSERT_GE(pos.size(), 12u) << c.name;
    EXPECT_NEAR(std::atof(gga[9].c_str()), c.height, c.within) << c.name;
    EXPECT_NEAR(std::atof(pos[9].c_str()), c.height, c.within) << c.name;
    EXPECT_EQ(rmc[8], c.course) << c.name;
    EXPECT_EQ(pos[11].empty(), std::string(c.course).empty()) << c.name << ": " << pos[11];
  }
}

}  // namespace receiver_emulator_place
}  // namespace ostrel::testing
