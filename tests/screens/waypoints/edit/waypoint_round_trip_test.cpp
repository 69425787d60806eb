// A waypoint marked through the real mark screen with an elevation or a
// longitude typed at the ends of what the entries take, downloaded by a
// scripted PC over the PC link, deleted, and uploaded again as the PC got
// it: the sentence carries the entered value, the upload is taken (no
// "$PZTLCMD,UNABLE"), and the waypoint then downloads as the same sentence.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "screens/waypoints/edit/waypoint_creation.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "tests/comm/pc_link_fixture.h"
#include "tests/screens/waypoints/waypoint_fixture.h"

namespace ostrel::waypoint_round_trip {

using testing::operator+;
using Field = WaypointForm::Field;
using Steps = std::vector<testing::Step>;

// The ElevationUnits choices.
enum Units : int32_t { kMetres = 0, kFeet = 1, kSurveyFeet = 2 };

struct Entered {
  const char* name;
  int32_t units;
  const char* elevation;  // the sign ('-' or blank) and five digits, in the units
  const char* longitude;  // degrees and minutes as typed on the longitude line, or none
  bool west;              // the hemisphere letter stepped from E to W
  const char* sentLongitude;
  const char* sentAltitude;
};

std::ostream& operator<<(std::ostream& out, const Entered& c) { return out << c.name; }

// The fields of a "$PZTL..." line between the first comma and the '*'.
std::vector<std::string> FieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  const size_t star = line.find('*');
  std::stringstream body(line.substr(0, star).substr(line.find(',') + 1));
  for (std::string field; std::getline(body, field, ',');) fields.push_back(field);
  return fields;
}

class WaypointRoundTrip : public testing::PcLinkTest, public ::testing::WithParamInterface<Entered> {
 protected:
  // Marks the waypoint at the fix with the entered name, longitude and
  // elevation, and saves it.
  void Mark(const Entered& c) {
    // A 3D fix at 47 30.000 N, 8 15.000 E, 520 m above the ellipsoid.
    kit_.SetFix(47.5, 8.25, 520.0f, 3, true);
    WriteSetting(setting::ElevationUnits, c.units);
    kit_.desktop_->Add(new WaypointMarkScreen("Mark", nullptr), true);
    auto* mark = kit_.TopAs<WaypointMarkScreen>();
    ASSERT_NE(mark, nullptr);
    mark->FocusField(Field::kName);
    kit_.Play(Steps{testing::kEnter} + testing::Typed(c.name) + Steps{testing::kEnter});
    ASSERT_EQ(mark->FocusedField(), Field::kLocation);
    if (c.longitude != nullptr) {
      Steps steps = Steps{testing::kEnter, testing::kEnter} + testing::Typed(c.longitude);
      if (c.west) steps = steps + Steps{testing::Key(gui::kKeyUp)};
      kit_.Play(steps + Steps{testing::kEnter});
    } else {
      mark->FocusField(Field::kElevation);
    }
    ASSERT_EQ(mark->FocusedField(), Field::kElevation);
    const std::string elevation(c.elevation);
    Steps steps{testing::kEnter};
    if (elevation[0] == '-') steps = steps + testing::Typed("-");
    kit_.Play(steps + Steps{testing::Key(gui::kKeyRight)} + testing::Typed(elevation.substr(1)) +
              Steps{testing::kEnter});
    ASSERT_EQ(mark->FocusedField(), Field::kMessage) << "the elevation was taken";
    mark->FocusField(Field::kSave);
    kit_.Play({testing::kEnter});
    ASSERT_GE(FindWaypointByName(c.name), 0);
  }

  // The PC's WAYPOINTS request: the WPL lines up to the end reply.
  std::vector<std::string> Download() {
    std::vector<std::string> lines;
    if (!peer_.SendSentence("PZTLCMD,WAYPOINTS")) return lines;
    while (std::optional<std::string> line = peer_.ReadLine()) {
      if (line->rfind("$PZTLCMD,END", 0) == 0) break;
      lines.push_back(*line);
    }
    return lines;
  }

  // Sends the sentence, then a version request: the lines that came before
  // the version reply (an unable reply, when the sentence was refused).
  std::vector<std::string> Send(const std::string& body) {
    std::vector<std::string> replies;
    if (!peer_.SendSentence(body) || !peer_.SendSentence("PZTLCMD,VER")) return {"(not sent)"};
    while (std::optional<std::string> line = peer_.ReadLine()) {
      if (line->rfind("$PZTLVER,", 0) == 0) return replies;
      replies.push_back(*line);
    }
    replies.push_back("(no version reply)");
    return replies;
  }

  testing::WaypointKit kit_;
};

TEST_P(WaypointRoundTrip, TheDownloadedSentenceUploadsAndDownloadsTheSame) {
  const Entered c = GetParam();
  Mark(c);
  if (HasFatalFailure()) return;

  const std::vector<std::string> sent = Download();
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<std::string> fields = FieldsOf(sent[0]);
  ASSERT_GE(fields.size(), 7u) << sent[0];
  EXPECT_EQ(fields[0] + "," + fields[1], "4730.000,N") << sent[0];
  EXPECT_EQ(fields[2] + "," + fields[3], c.sentLongitude) << sent[0];
  EXPECT_EQ(fields[4] + "," + fields[5], std::string(c.sentAltitude) + ",M") << sent[0];
  EXPECT_EQ(fields[6], c.name) << sent[0];

  EXPECT_EQ(Send(std::string("PZTLDWP,") + c.name), std::vector<std::string>{});
  ASSERT_LT(FindWaypointByName(c.name), 0) << "deleted by the PC";
  // The line as the PC got it, without its '$' and checksum.
  const std::string body = sent[0].substr(1, sent[0].find('*') - 1);
  EXPECT_EQ(Send(body), std::vector<std::string>{}) << "taken without an unable reply: " << body;
  EXPECT_GE(FindWaypointByName(c.name), 0) << "stored again";
  EXPECT_EQ(Download(), sent) << "what the PC gets is what it gave";
}

INSTANTIATE_TEST_SUITE_P(
    EntryEdges, WaypointRoundTrip,
    ::testing::Values(Entered{"LOW", kMetres, "-00200", nullptr, false, "00815.000,E", "-000200"},
                      Entered{"LOWFT", kFeet, "-00656", nullptr, false, "00815.000,E", "-000200"},
                      Entered{"INSIDE", kMetres, "-00199", nullptr, false, "00815.000,E", "-000199"},
                      Entered{"UNDER", kMetres, " 17499", nullptr, false, "00815.000,E", "0017499"},
                      Entered{"HIGH", kMetres, " 17500", nullptr, false, "00815.000,E", "0017500"},
                      Entered{"HIGHER", kMetres, " 20000", nullptr, false, "00815.000,E", "0020000"},
                      Entered{"TOP", kMetres, " 60960", nullptr, false, "00815.000,E", "0060960"},
                      Entered{"TOPFT", kFeet, " 99999", nullptr, false, "00815.000,E", "0030480"},
                      Entered{"TOPUSFT", kSurveyFeet, " 99999", nullptr, false, "00815.000,E", "0030480"},
                      Entered{"DATEW", kMetres, " 00100", "18000000", true, "18000.000,W", "0000100"},
                      Entered{"DATEE", kMetres, " 00100", "18000000", false, "18000.000,E", "0000100"},
                      Entered{"NEARW", kMetres, " 00100", "17959999", true, "17959.999,W", "0000100"}),
    [](const ::testing::TestParamInfo<Entered>& info) { return std::string(info.param.name); });

}  // namespace ostrel::waypoint_round_trip
