// HeadingRosePage (page 7): under the destination caption six user-chosen
// navigation values in two columns of three (RosePageFields, walked left
// top, right top, left middle, right middle, left bottom, right bottom)
// and, across the bottom of the screen, a heading-up tape at 2.4 pixels a
// degree with a red dotted lubber line at x = 119: ticks every 10 degrees,
// N/E/S/W in green and the tens every 30 degrees. On the row above the tape
// the destination (by its waypoint's symbol), the sun and the moon are
// marked at their bearings relative to the course. The page paints all of
// it itself at every periodic tick. MENU opens the context menu (type 6),
// whose "Customize" (program message 16384) starts the walk.
#pragma once
#include "navigation/fix/position_fix.h"
#include "navigation/format/unit_format_tables.h"
#include "screens/nav/pages/customize_walk.h"
#include "screens/nav/pages/sun_moon_marks.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/screen/short_caption.h"

namespace ostrel {

class DataFieldBox;

namespace gui {
class GuiDisplay;
}

class HeadingRosePage : public NavPageScreen {
 public:
  static constexpr int kFieldCount = 6;
  static constexpr int kMarkerRow = 211;
  static constexpr int kTapeTop = 225, kTapeBottom = 279;
  static constexpr int kLubberX = 119;

  HeadingRosePage();

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  DataFieldBox* FieldBox(int field) const { return walk_.Box(field); }
  const CustomizeWalk& Walk() const { return walk_; }
  const char* CaptionText() const { return caption_; }

  // The x of an angle (radians) on the tape: angle + pi, less the magnetic
  // variation at the last drawn fix when `magnetic` is set and the north
  // reference is magnetic, brought into [0, 2 pi), at 2.4 pixels a degree
  // with 0 at x = 119.
  int TapeX(float angle, bool magnetic) const;
  // The same with the variation (radians) to subtract given.
  static int TapeXOf(double angle, double variation);

 private:
  void FormatValues();
  void DrawMarkers(gui::GuiDisplay& d, float r);
  void DrawTape(gui::GuiDisplay& d, float r);
  void DrawSymbol(gui::GuiDisplay& d, int cx, int cy, char glyph);

  char values_[kFieldCount][kFieldTextSize] = {};
  char caption_[ShortCaption::kTextSize] = {};
  CustomizeWalk walk_;
  PositionFix fix_{};
  uint8_t fixValid_ = 0;
  SunMoonMarks sunMoon_;
};

}  // namespace ostrel
