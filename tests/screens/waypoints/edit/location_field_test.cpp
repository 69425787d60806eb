// The two-line location input of the waypoint forms through the real kit:
// the UTM hemisphere question before the entry, the position read back
// (checked against GeoConvert), a tap acting as ENTER, and a bad text
// sending the user round again, and lines that keep the form the grid
// writes them in while the other line is entered and after ESC.
#include "screens/waypoints/edit/location_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "geodesy/grids/grid_types.h"
#include "tests/screens/waypoints/waypoint_fixture.h"
#include "tests/support/tool_filter.h"
#include "ui/base/program_messages.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {
namespace {

using testing::kDeg;
using testing::kEnter;
using testing::kEsc;
using testing::Key;
using testing::Note;
using testing::Step;
using testing::Typed;
using testing::operator+;

// A form holding one location field: ENTER on the field starts its entry,
// as the waypoint forms do; the field's end-of-edit messages are kept.
class LocationForm : public TitledScreen {
 public:
  LocationForm(double latitude, double longitude, bool editable) : TitledScreen("Form", false) {
    field = new LocationField(gui::GuiRect(10, 60, 229, 120), latitude, longitude, editable, 1, gui::kFrameSunk);
    Add(field, false);
  }
  int Message(const gui::GuiMessage& message) override {
    if (message.type == gui::kMsgKeyDown && message.parameter == gui::kKeyEnter && !gui::IsTypedCharacter(message)) {
      ++enters;
      field->BeginEdit();
      return 0;
    }
    if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
      keys.push_back(message.parameter);
      return 0;
    }
    if (message.type == kMsgFieldEdited && message.source == field) ++edited;
    return TitledScreen::Message(message);
  }
  LocationField* field;
  int enters = 0;
  int edited = 0;
  std::vector<int> keys;
};

class LocationFieldTest : public testing::WaypointScreenTest {
 protected:
  LocationForm* OpenForm(double latDeg, double lonDeg, bool editable = true) {
    auto* form = new LocationForm(latDeg * kDeg, lonDeg * kDeg, editable);
    desktop_->Add(form, true);
    desktop_->SetFocus(form->field);
    return form;
  }
};

TEST_F(LocationFieldTest, UtmAsksTheHemisphereFirstAndReadsTheLinesBack) {
  WriteSetting(setting::PrimaryGridType, int32_t{1});
  WriteSetting(setting::UtmHemisphere, int32_t{0});
  LocationForm* form = OpenForm(45.0, 9.0);
  EXPECT_EQ(form->field->GetColor(gui::GuiWidget::kColorNormalBack), gui::kColorBlue) << "highlighted with the focus";
  Play(std::vector<Step>{kEnter, Note("UTM hemi"), Key(gui::kKeyDown), kEnter} + Typed("32500000") +
       std::vector<Step>{kEnter} + Typed("4000000") + std::vector<Step>{kEnter});
  EXPECT_TRUE(Noted("UTM hemi"));
  EXPECT_EQ(ReadSetting(setting::UtmHemisphere), 1) << "South";
  EXPECT_EQ(form->edited, 1) << "the form hears of the new position once";
  const std::vector<std::string> out = testing::RunFilter("GeoConvert -p 9", {"32s 500000 4000000"});
  ASSERT_EQ(out.size(), 1u);
  double lat = NAN, lon = NAN;
  std::sscanf(out[0].c_str(), "%lf %lf", &lat, &lon);
  EXPECT_NEAR(form->field->Latitude(), lat * kDeg, 1e-9);
  EXPECT_NEAR(form->field->Longitude(), lon * kDeg, 1e-9);
  EXPECT_EQ(desktop_->Focus(), form->field) << "the field has the focus back";
  EXPECT_EQ(form->field->GetColor(gui::GuiWidget::kColorNormalBack), gui::kColorBlue);
}

TEST_F(LocationFieldTest, ATapActsAsEnter) {
  LocationForm* form = OpenForm(46.0, 7.0);
  const gui::GuiRect line = form->field->Line(1)->Rect();
  const gui::GuiRect margin = form->field->Rect();
  for (gui::GuiPoint p : {gui::GuiPoint{int16_t(margin.right - 3), int16_t(margin.bottom - 3)},
                          gui::GuiPoint{int16_t(line.left + 5), int16_t(line.top + 5)}}) {
    desktop_->SetFocus(form->field);
    PushTap(p.x, p.y);
    RunLoop();
    EXPECT_EQ(form->enters, 1) << "the form's ENTER, " << p.x << "," << p.y;
    EXPECT_TRUE(form->field->Line(1)->IsEditing());
    EXPECT_EQ(desktop_->Focus(), form->field->Line(1));
    Play({kEnter, kEnter});  // both lines as they are
    EXPECT_EQ(form->edited, 1);
    form->enters = form->edited = 0;
  }
}

TEST_F(LocationFieldTest, ABadTextStartsTheEntryAgainAndAReadOnlyFieldNeverStarts) {
  LocationForm* form = OpenForm(46.0, 7.0);
  Play(std::vector<Step>{kEnter, kEnter} + Typed("199") + std::vector<Step>{kEnter, Note("Location"), kEnter});
  EXPECT_TRUE(Noted("Location")) << "\"Invalid$Location$Input\"";
  EXPECT_EQ(form->edited, 0);
  EXPECT_TRUE(form->field->Line(1)->IsEditing()) << "round again from line 1";
  EXPECT_NEAR(form->field->Latitude(), 46.0 * kDeg, 1e-12) << "the position stays";

  // The secondary format's grid (UTM by default) on the same position.
  form->field->Refresh(2);
  EXPECT_EQ(std::string(form->field->Line(1)->Text()).substr(0, 3), "32 ") << form->field->Line(1)->Text();

  LocationForm* readOnly = OpenForm(46.0, 7.0, false);
  Play({kEnter, Key(gui::kKeyDown), Key(gui::kKeyMark)});
  EXPECT_FALSE(readOnly->field->Line(1)->IsEditing());
  EXPECT_EQ(desktop_->Focus(), readOnly->field);
  EXPECT_EQ(readOnly->keys, (std::vector<int>{gui::kKeyDown, gui::kKeyMark})) << "the form's keys go to the form";
}

TEST_F(LocationFieldTest, TheLinesKeepTheFormTheGridWritesThemIn) {
  // Positions whose lines have leading zeros, in the grids that write them:
  // line 1 waits with its text while line 2 is edited, and both show the
  // position again after line 2's ESC.
  const struct {
    int32_t grid;
    double latitude, longitude;
  } cases[] = {{grid_type::kLatLon, 5.0, 16.0},
               {grid_type::kLatLon, -5.5, -7.25},
               {grid_type::kUtm, 5.0, -171.0},
               {grid_type::kMgrs, 5.0, -171.0},
               {grid_type::kUsng, 5.0, -171.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    WriteSetting(setting::PrimaryGridType, c.grid);
    WriteSetting(setting::UtmHemisphere, int32_t{0});
    LocationForm* form = OpenForm(c.latitude, c.longitude);
    ASSERT_NE(form->field->Line(2), nullptr);
    const std::string line1 = form->field->Line(1)->Text();
    const std::string line2 = form->field->Line(2)->Text();
    std::vector<Step> keys{kEnter};
    if (c.grid == grid_type::kUtm) keys.insert(keys.end(), {Note("UTM hemi"), kEnter});
    keys.push_back(kEnter);
    Play(keys);
    ASSERT_TRUE(form->field->Line(2)->IsEditing());
    EXPECT_EQ(form->field->Line(1)->Text(), line1) << "line 1 while line 2 is edited";
    Play({kEsc});
    EXPECT_EQ(form->edited, 1);
    EXPECT_EQ(form->field->Line(1)->Text(), line1);
    EXPECT_EQ(form->field->Line(2)->Text(), line2);
    form->Destroy();
  }
}

}  // namespace
}  // namespace ostrel
