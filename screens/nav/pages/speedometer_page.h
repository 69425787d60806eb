// SpeedometerPage (page 8): under the destination caption four user-chosen
// navigation values (SpeedometerPageFields: walked top left, top right,
// bottom left, bottom right), then SpeedometerDial, a semicircular
// speedometer with an automatic range, and at the bottom the trip odometer
// ("Trip Odometer", "%07.2f" and the distance unit's glyph, held to
// 9999.9). MENU opens the context menu (type 5), whose "Customize" (program
// message 16384) starts the walk over the fields. The periodic tick formats
// the values and draws the page again.
//
// The dial: a grey rim, the red needle at the speed, a red band from the
// zero end out to the second speed value, a green hub, ten ticks every 20
// degrees and five labels of the range in use, and the unit ("KT", "MPH",
// "KPH") at the top right. Speeds are handled in units per hour x 180. The
// range follows the higher of the two speeds at once on the way up and falls
// back by 1/64 of its level at each periodic tick on the way down, so the
// scale steps down gradually; a speed past the full scale of the range in use (which
// the slow fall allows) holds the needle and the band at the scale's end.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "navigation/format/unit_format_tables.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_window.h"
#include "screens/nav/pages/customize_walk.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/screen/short_caption.h"

namespace ostrel {

class DataFieldBox;

// The full scales of the seven ranges, in units per hour x 180 (9, 45, 90,
// 180, 360, 720 and 1440 units per hour), and their five labels.
inline constexpr std::array<int32_t, 7> SpeedRanges = {1620, 8100, 16200, 32400, 64800, 129600, 259200};
extern const char SpeedRangeLabels[7][5][4];

// Half away from zero.
int RoundToNearest(float value);

class SpeedometerDial : public gui::GuiWindow {
 public:
  static constexpr int kTickCount = 10;
  static constexpr int kLabelCount = 5;

  struct Tick {
    int16_t x1, y1, x2, y2;  // outer end, inner end
  };

  // The dial in the rectangle, with a sunk frame; its client area is 2
  // pixels inside the frame's.
  explicit SpeedometerDial(const gui::GuiRect& rect);

  void Draw() override;
  // One step of the dial, at each periodic tick (the kit may paint the dial
  // more than once a tick): reads the velocity and the speed unit and moves
  // the range, the needle and the band.
  void Update();

  int32_t RangeValue() const { return rangeValue_; }
  // The range and needle angle (radians, pi at the zero end) of the last
  // step.
  int Range() const { return range_; }
  double NeedleAngle() const { return needleAngle_; }
  const Tick& TickLine(int i) const { return ticks_[size_t(i)]; }
  gui::GuiPoint LabelPoint(int j) const { return labelPoints_[size_t(j)]; }

  // Speeds (m/s) in the unit of the row as units per hour x 180, truncated
  // and held to 0..259200; a non-number counts as 0.
  static int32_t ScaledSpeed(float factor, float speed);
  // The unit's name by the SpeedUnits setting.
  static const char* UnitName(int32_t speedUnits);

 protected:
  gui::GuiRect BaseClient() const override;

 private:
  void DrawLabel(gui::GuiDisplay& d, gui::GuiPoint centre, const char* text);

  int32_t rangeValue_ = 0;
  int32_t units_ = 0;
  bool velocityValid_ = false;
  int range_ = 0;
  double needleAngle_ = 0;
  float bandStart_ = 180.0f;
  std::array<Tick, kTickCount> ticks_{};
  std::array<gui::GuiPoint, kLabelCount> labelPoints_{};
};

class SpeedometerPage : public NavPageScreen {
 public:
  static constexpr int kFieldCount = 4;

  SpeedometerPage();
  ~SpeedometerPage() override;

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  DataFieldBox* FieldBox(int field) const { return walk_.Box(field); }
  const CustomizeWalk& Walk() const { return walk_; }
  const char* CaptionText() const { return caption_; }
  DataFieldBox* OdometerBox() const { return odometer_.get(); }
  const char* OdometerText() const { return odometerText_; }
  SpeedometerDial* Dial() const { return dial_; }

  // The odometer text and the four values.
  void UpdateValues();

 private:
  char values_[kFieldCount][kFieldTextSize] = {};
  char caption_[ShortCaption::kTextSize] = {};
  char odometerText_[kFieldTextSize] = {};
  CustomizeWalk walk_;
  // Its prompts belong to the page; the box itself is not on the page, so
  // its frame never shows.
  std::unique_ptr<DataFieldBox> odometer_;
  SpeedometerDial* dial_ = nullptr;
};

}  // namespace ostrel
