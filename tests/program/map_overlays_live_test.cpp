// End to end on the demonstration town Korvenik (docs/demo_map_set.md): the
// real program, headless, on a fresh demonstration root whose first start
// typed a position in.
//
// - Street names: at the town centre the map page zoomed in to 0.20 mi
//   writes the residential streets' names along them (Sunce Ln 300 m north
//   of the centre, Kamen Ln 300 m south), one level further out (0.40 mi)
//   the streets are drawn without names.
// - The simulator: switched on from the setup menu ("Simulate", "User",
//   heading 090 at 100 mph) in a block south-east of the centre, it lays out
//   its demonstration route (SIM001 at the start, SIM002 4.8 km north, SIM003
//   west of that) and makes it the active route: the map shows the active
//   leg north from the start in its red, orange and yellow band. The track
//   points it logs on its way east are the dashed track trail behind the
//   position marker, which the map keeps in the middle as it follows the
//   position: a dashed line west of the marker along its row, growing with
//   the distance driven, and none ahead of it.
// The shots are judged by content: texts found with the map's own font,
// colours of the map's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/language/ui_language.h"
#include "mapview/canvas/drawing_state.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "tests/program/live_program.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"
#include "tests/support/shown_text.h"

namespace ostrel {
namespace map_overlays_live {

// The map window (above the scale bar) and the position marker in it.
constexpr int kMapBottom = 240;
using testing::kMarkerX;
using testing::kMarkerY;
using testing::kScalePanel;
// Metres a pixel at the 0.20 mi level: the 58-pixel scale bar covers the
// level's scale (500) x 0.67 m.
constexpr double kMetresPerPixel = 500 * 0.67 / 58;

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kOrange = 0xFFA500,
                   kYellow = 0xFFFF00;
using testing::kTrackMode;

struct MapShot {
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[size_t(y) * 240 + size_t(x)]; }
};

// A map label: the text's glyph pixels in black over their white halo,
// the glyphs drawn once more one pixel right and down (every such pixel
// that is no glyph pixel itself is white); whatever else lies in the text's
// box is the map. The top row of the first place in the area where it
// stands, or -1.
int LabelTop(const MapShot& shot, const gui::GuiRect& area, const char* text, const gui::GuiFont* font) {
  gui::GuiDisplay scratch;
  scratch.FillRect(scratch.ScreenRect(), gui::kColorWhite);
  scratch.DrawText(0, 0, text, gui::GuiBrush{gui::kColorBlack, gui::kColorWhite, 0}, font);
  const int w = scratch.TextWidth(text, font) + 1, h = scratch.TextHeight(font) + 1;
  auto ink = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w - 1 && y < h - 1 && scratch.GetPixel(x, y) == gui::kColorBlack;
  };
  std::vector<std::pair<int, int>> glyph, halo;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (ink(x, y)) {
        glyph.emplace_back(x, y);
      } else if (ink(x - 1, y - 1)) {
        halo.emplace_back(x, y);
      }
    }
  }
  if (glyph.empty()) return -1;
  for (int oy = std::max<int>(area.top, 0); oy + h <= std::min<int>(area.bottom + 1, kMapBottom); ++oy) {
    for (int ox = std::max<int>(area.left, 0); ox + w <= std::min<int>(area.right + 1, 240); ++ox) {
      bool match = true;
      for (size_t i = 0; i < glyph.size() && match; ++i) match = shot.At(ox + glyph[i].first, oy + glyph[i].second) == kBlack;
      for (size_t i = 0; i < halo.size() && match; ++i) match = shot.At(ox + halo[i].first, oy + halo[i].second) == kWhite;
      if (match) return oy;
    }
  }
  return -1;
}

class MapOverlaysLive : public testing::DemoRootProgram {
 protected:
  MapShot Read(const std::string& name) { return MapShot{DemoRootProgram::Shot(name)}; }
  static bool ShowsScale(const MapShot& shot, const char* text) {
    ApplyLanguageFonts();
    return testing::ShowsTextIn(shot.px, kScalePanel, text, DefaultMapTextFont());
  }
};

TEST_F(MapOverlaysLive, StreetNamesShowAlongTheStreetsAtTheLabelLevel) {
  // The town centre; NAV shows the map page at the start-up view, three
  // steps in give 0.40 mi, a fourth 0.20 mi.
  ASSERT_EQ(Run(testing::FirstStartScript("4500000", "01600000", "00787") +
                "key 0x6A\nwait 1500\nkey 0x6B\nwait 1000\nkey 0x6B\nwait 1000\nkey 0x6B\nwait 1000\nshot far\n"
                "key 0x6B\nwait 1500\nshot near\nquit\n"),
            0);
  const MapShot far = Read("far"), near = Read("near");
  ASSERT_TRUE(ShowsScale(far, "0.40mi"));
  ASSERT_TRUE(ShowsScale(near, "0.20mi"));
  // Street names are written in the map's 11-pixel Arial.
  const gui::GuiFont* font = gui::BuiltInFont(gui::BuiltInFontId::kArial11);
  const int h = int(font->height);
  const gui::GuiRect window(0, 0, 239, kMapBottom - 1);

  struct Street {
    const char* name;
    double north;  // metres north of the centre
  };
  for (const Street& street : {Street{"Sunce Ln", 300}, Street{"Kamen Ln", -300}}) {
    SCOPED_TRACE(street.name);
    // The name written along its street: the text's middle on the street's
    // row.
    const int row = kMarkerY - int(std::lround(street.north / kMetresPerPixel));
    const int top = LabelTop(near, gui::GuiRect(0, row - h - 4, 239, row + h + 4), street.name, font);
    ASSERT_GE(top, 0) << "the name shows near row " << row;
    EXPECT_NEAR(top + h / 2, row, 4);
    // One level out the streets are there, their names are not.
    EXPECT_EQ(LabelTop(far, window, street.name, font), -1);
  }
  int yellow = 0;
  for (int y = 0; y < kMapBottom; ++y)
    for (int x = 0; x < 240; ++x) yellow += far.At(x, y) == kYellow;
  EXPECT_GT(yellow, 500) << "the residential streets are drawn at 0.40 mi";
}

// Whether the black run of row y over columns x0..x1 stands alone, as a dash
// of a line one pixel wide does: no black touches it from the rows above and
// below (diagonals too). A glyph's stroke goes on above or below its row,
// the top of an "o" meets its sides diagonally.
bool StandsAlone(const MapShot& shot, int y, int x0, int x1) {
  for (const int row : {y - 1, y + 1}) {
    if (row < 0 || row >= kMapBottom) continue;
    for (int x = std::max(x0 - 1, 0); x <= std::min(x1 + 1, 239); ++x)
      if (shot.At(x, row) == kBlack) return false;
  }
  return true;
}

// The longest stretch of one row within columns x0..x1 along which the
// trail's dashes follow each other: black runs of at most three pixels
// that stand alone (a line one pixel wide; the letters of a label, black
// too, are strokes that go on into the rows around), at most six pixels
// apart (a solid line or a street's casing is no such stretch); rows top to
// bottom.
int DashedSpan(const MapShot& shot, int top, int bottom, int x0, int x1) {
  int longest = 0;
  for (int y = top; y <= bottom; ++y) {
    int first = -1, lastStart = -1, run = 0;
    for (int x = x0; x <= x1 + 1; ++x) {
      const bool black = x <= x1 && shot.At(x, y) == kBlack;
      if (black) {
        ++run;
        continue;
      }
      if (run > 0) {
        const int start = x - run;
        const bool dash = run <= 3 && StandsAlone(shot, y, start, x - 1);
        if (!dash || (lastStart >= 0 && start - lastStart > 6)) first = -1;
        if (dash) {
          if (first < 0) first = start;
          lastStart = start;
          longest = std::max(longest, x - first);
        } else {
          lastStart = -1;
        }
      } else if (lastStart >= 0 && x - lastStart > 6) {
        first = -1;
        lastStart = -1;
      }
      run = 0;
    }
  }
  return longest;
}

// How far west of column x1 the trail reaches on the rows top to bottom:
// its dashes (black runs of at most three pixels) followed from the first
// within 15 pixels of x1, each next one at most 16 pixels further west, so
// that a street it crosses or a label drawn over it does not cut it (a
// solid line is no dash). The span in pixels, 0 without a trail.
int TrailSpanWestOf(const MapShot& shot, int top, int bottom, int x1) {
  int longest = 0;
  for (int y = top; y <= bottom; ++y) {
    int reached = -1;
    for (int x = x1, run = 0; x >= -1; --x) {
      if (x >= 0 && shot.At(x, y) == kBlack) {
        ++run;
        continue;
      }
      const int dash = x + 1;  // the run's western pixel
      if (run > 0 && run <= 3) {
        const int from = reached < 0 ? x1 : reached;
        if (from - dash > (reached < 0 ? 15 : 16)) break;
        reached = dash;
      }
      run = 0;
      if (reached >= 0 ? reached - x > 16 : x1 - x > 15) break;
    }
    if (reached >= 0) longest = std::max(longest, x1 - reached);
  }
  return longest;
}

// Rows on which the active leg's band (red, orange, its dotted middle,
// orange, red from left to right) crosses columns left..right.
int ActiveLegRows(const MapShot& shot, int top, int bottom, int left, int right) {
  int rows = 0;
  for (int y = top; y <= bottom; ++y) {
    bool band = false;
    for (int x = left; x + 4 <= right && !band; ++x)
      band = shot.At(x, y) == kRed && shot.At(x + 1, y) == kOrange && shot.At(x + 3, y) == kOrange &&
             shot.At(x + 4, y) == kRed;
    rows += band;
  }
  return rows;
}

TEST_F(MapOverlaysLive, TheSimulatorsRouteAndTrackShowOnTheMap) {
  // A block 450 m east and 450 m south of the centre: 44 59.757 N,
  // 016 00.342 E.
  ASSERT_EQ(Run(testing::FirstStartScript("4459757", "01600342", "00787") + "quit\n"), 0);
  // A track point every 0.01 mi: the automatic mode keeps turning points
  // only, and a run due east has none.
  ASSERT_TRUE(testing::PatchMemoryDatSetting(MemoryDat(), kTrackMode, int32_t{3}));

  // The simulator on heading 090 at 100 mph: the map page at its level;
  // two steps in give 0.20 mi. After seventeen periodic steps of driving east
  // (twelve seconds; the simulator moves once a step, so a busy machine
  // drives as far) one step out and in again. Each shot waits for the map
  // drawn whole: on a busy machine the last zoom's render may still run.
  std::string drive;
  for (int i = 0; i < 17; ++i) drive += "until 5000 step\n";
  ASSERT_EQ(Run(testing::kLaterStart + testing::StartSimulatorScript("090", "100") +
                "key 0x6B\nwait 700\nkey 0x6B\nwait 1000\nuntil 10000 map-drawn\nshot start\n" + drive +
                "key 0x6D\nwait 700\nkey 0x6B\nwait 1500\nuntil 10000 map-drawn\nshot trail\nquit\n"),
            0);
  const MapShot start = Read("start"), trail = Read("trail");
  ASSERT_TRUE(ShowsScale(start, "0.20mi"));
  ASSERT_TRUE(ShowsScale(trail, "0.20mi"));

  // The active leg, SIM001 to SIM002, runs north from the start, a little
  // west of the marker soon after the start: its band on the rows above
  // the marker, none below it.
  EXPECT_GT(ActiveLegRows(start, 5, kMarkerY - 20, kMarkerX - 80, kMarkerX + 15), (kMarkerY - 25) * 8 / 10);
  EXPECT_EQ(ActiveLegRows(start, kMarkerY + 20, kMapBottom - 1, 0, 239), 0);

  // The map follows the position: the trail is a dashed line behind the
  // marker (west of it, the way it came) along its row, longer by the
  // distance driven since the first shot (about 90 pixels at 100 mph), and
  // there is none ahead of it. Streets and contour labels lie across it.
  const int before = TrailSpanWestOf(start, kMarkerY - 6, kMarkerY + 6, kMarkerX - 10);
  const int after = TrailSpanWestOf(trail, kMarkerY - 6, kMarkerY + 6, kMarkerX - 10);
  EXPECT_GE(after, 60);
  EXPECT_GE(after, before + 40) << before;
  EXPECT_LT(DashedSpan(trail, kMarkerY - 6, kMarkerY + 6, kMarkerX + 12, 239), 15);
  // The same look finds the trail behind the marker: it tells the trail
  // from the letters, it is not blind to it.
  EXPECT_GE(DashedSpan(trail, kMarkerY - 6, kMarkerY + 6, 0, kMarkerX - 10), 15);
}

}  // namespace map_overlays_live
}  // namespace ostrel
