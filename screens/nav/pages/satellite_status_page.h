// SatelliteStatusPage (page 0): whether the receiver can be trusted, on the
// whole screen, drawn by the page itself (no child widgets):
//  - a north-up sky plot (horizon and 45 degree circles around (119, 91),
//    "N", "W", "S", "E" on the horizon) with each tracked satellite's number
//    at its azimuth and elevation: white on blue when the satellite is
//    usable and heard, blue on white otherwise; SBAS satellites by their
//    SBAS number (PRN + 87), white on red while their channel tracks. A
//    number whose box would cover a direction letter or a number placed
//    before it (satellites close together in the sky: a geostationary SBAS
//    satellite beside a GPS one) moves to the nearest free place, so that
//    every number stays readable;
//  - one signal bar per satellite at x = 11, 27, ... (four grid lines from
//    y 180 to 228), filled blue when an ephemeris (for SBAS: current GEO
//    navigation data) is held, outlined otherwise, with the number written
//    downwards under it;
//  - the fix mode ("2D", "3D", "R" in reference-station mode) at the top
//    right;
//  - the power box: "Power External", or "Power" with the battery gauge
//    (green from 10.0 %, red below).
//
// Keys: MENU opens the context menu (type 1); the page keys are the base's.
// The periodic tick redraws the page, except the first one after the first
// receiver fix: that one centres the map's position view on the fix (when
// the page holds the focus and no reference station records) instead.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "comm/receiver/state/sbas_data_table.h"
#include "platform/gui/base/gui_types.h"
#include "screens/nav/pages/nav_page_screen.h"

namespace ostrel {

namespace gui {
class GuiDisplay;
}

// Heights by signal level 0..13; a bar of level L is entry L x
// kSignalBarScale pixels high (truncated): 4 L for 1..12, 50 for 13.
inline constexpr std::array<int16_t, 14> kSignalBarHeights = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 25};
inline constexpr double kSignalBarScale = 2.006289308176101;
inline constexpr int kMaxSignalBarLevel = 13;
// The bar height in pixels of a level (levels above 13 count as 13).
int SignalBarPixels(int level);

// 1 when every field of the record lies in the range the SBAS GEO
// navigation message (type 9 of RTCA DO-229) can express, else 0.
int IsSbasGeoNavDataValid(const SbasDataRecord& record);
// 1 when the GEO navigation data of SBAS satellite prn (33..64) is valid and
// at most 360 s old by the GPS clock, else 0.
int IsSbasDataCurrent(int prn);

class SatelliteStatusPage : public NavPageScreen {
 public:
  // Layout of the page.
  static constexpr int kSkyX = 119;
  static constexpr int kSkyY = 91;
  static constexpr int kHorizonRadius = 75;
  static constexpr int kFirstBarX = 11;
  static constexpr int kBarStep = 16;
  static constexpr int kBarWidth = 9;
  static constexpr int kBarBase = 228;
  static constexpr int kMaxSnapshotEntries = 12;
  static constexpr int kGaugeRight = 215;
  static constexpr int kGaugeTop = 282;
  static constexpr int kGaugeBottom = 302;

  SatelliteStatusPage();

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  bool FirstFixPending() const { return firstFixPending_ != 0; }
  bool OnExternalPower() const { return onExternalPower_ != 0; }
  int GaugeLeft() const { return gaugeLeft_; }

 private:
  // `taken`: what the sky plot shows already (the direction letters).
  void DrawSatellites(gui::GuiDisplay& display, std::vector<gui::GuiRect> taken);
  void DrawFixMode(gui::GuiDisplay& display);
  void OnPeriodicTick();

  uint8_t firstFixPending_ = 0;
  uint8_t onExternalPower_ = 0;
  int16_t gaugeLeft_ = 0;
};

}  // namespace ostrel
