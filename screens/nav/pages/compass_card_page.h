// CompassCardPage (page 2): under the destination caption four user-chosen
// navigation values (CompassCardPageFields: walked top left, bottom left,
// top right, bottom right) and, below them, a heading-up compass card: a
// white disc centred at (119, 234) of radius 63 with the card's ticks and
// its twelve labels turned so that the direction of travel points up, a red
// and yellow needle whose red half points to the destination (to north
// without one), a dotted lubber line and a black hub; the moon, the sun and
// the destination are marked around the disc at their bearings.
//
// The periodic tick redraws the fields (the rows above 144) and the card
// (the rows from 144) apart, so the page never flickers as a whole. The
// card's labels are drawn once into bitmaps whose white is transparent, and
// made again on every focus gain so that a new language shows. MENU opens
// the context menu (type 3), whose "Customize" (program message 16384)
// starts the walk over the fields. The opening flag is kept; every caller
// passes 0.
#pragma once
#include <array>

#include "navigation/fix/position_fix.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/guidance/nav_solution.h"
#include "platform/gui/core/display.h"
#include "screens/nav/pages/customize_walk.h"
#include "screens/nav/pages/sun_moon_marks.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/screen/short_caption.h"

namespace ostrel {

class DataFieldBox;

class CompassCardPage : public NavPageScreen {
 public:
  static constexpr int kFieldCount = 4;
  static constexpr int kLabelCount = 12;
  static constexpr int kCentreX = 119, kCentreY = 234, kRadius = 63;
  static constexpr int kMarkerX = 111, kMarkerY = 222, kMarkerRadius = 79;
  static constexpr int kMarkerTop = 144, kMarkerBottom = 297;
  static constexpr int kFieldsBottom = 143;

  explicit CompassCardPage(int openedBy);
  ~CompassCardPage() override;

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  int OpenedBy() const { return openedBy_; }
  DataFieldBox* FieldBox(int field) const { return walk_.Box(field); }
  const CustomizeWalk& Walk() const { return walk_; }
  const char* CaptionText() const { return caption_; }
  const gui::GuiBitmap& CardLabel(int i) const { return labels_[size_t(i)]; }
  int Heading() const { return heading_; }
  int Variation() const { return variation_; }
  int NeedleBearing() const { return needleBearing_; }
  int DestinationBearing() const { return destinationBearing_; }
  int Destination() const { return destination_; }

  // Reads the fix, velocity, solution and destination and works out the
  // heading, the needle's and the destination's bearings, the variation and
  // (when due) the sun and moon.
  void Update();
  // The partial redraws of the periodic tick, only while the page is on
  // top: the fields above row 144, and the card from row 144 down.
  void RedrawFields();
  void RedrawCard();

  // The screen angle (whole degrees counter-clockwise from +x, 0..359) of a
  // bearing in degrees on a card whose heading points up.
  static int ScreenAngle(int heading, int bearing);
  // A 16.16 value rounded half away from zero.
  static int RoundFixed(int64_t value);
  // The point at a radius and screen angle around (cx, cy), by the 16.16
  // sine table.
  static gui::GuiPoint PointAt(int cx, int cy, int radius, int angle);
  // A needle table point (along, across; y up) turned to the screen angle
  // and moved to the card's centre; `opposite` turns it by 180 degrees.
  static gui::GuiPoint NeedlePoint(int along, int across, int angle, bool opposite);

 private:
  void FormatValues();
  void MakeCardLabels();
  void FreeCardLabels();
  void UpdateHeading(int h);
  void DrawCard(gui::GuiDisplay& d);
  void DrawNeedle(gui::GuiDisplay& d, int angle);
  void DrawMarkers(gui::GuiDisplay& d);
  void DrawLubber(gui::GuiDisplay& d);
  void DrawMarker(gui::GuiDisplay& d, gui::GuiPoint at, char glyph);
  bool IsCurrent() const;

  int openedBy_;
  char values_[kFieldCount][kFieldTextSize] = {};
  char caption_[ShortCaption::kTextSize] = {};
  CustomizeWalk walk_;
  PositionFix fix_{};
  NavSolution nav_{};
  uint8_t fixValid_ = 0, navValid_ = 0, velocityValid_ = 0;
  int destination_ = -1;
  int16_t heading_ = 0;
  int16_t variation_ = 0;
  int16_t needleBearing_ = 0, destinationBearing_ = 0;
  SunMoonMarks sunMoon_;
  std::array<gui::GuiBitmap, kLabelCount> labels_;
  bool fieldsOnly_ = false;
};

}  // namespace ostrel
