// Street names along their streets: segments fitted to their text, crossing
// or touching names settled (fewer accepted segments win, ties go to the
// name the screen shows better or else alternate within a placement, a
// name's placements the screen shows whole are tried first),
// names kept off placed labels and unreadable names dropped, and the text
// drawn character by character along x up to 45 degrees and rotated,
// reading upwards, on steeper segments whichever way they lean (never
// letters strung down the line), clipped at the view's edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "mapview/canvas/map_text.h"
#include "mapview/render/label_room.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/render/street_labeler.h"
#include "mapview/view/map_label_state.h"
#include "tests/mapview/label_fixture.h"

namespace ostrel {
namespace {

using testing::LabelTest;

int64_t Length(const LabelSegment& s) { return std::abs(s.X2 - s.X1) + std::abs(s.Y2 - s.Y1); }

TEST_F(LabelTest, SegmentsAreFittedToTheirTextAboutTheMidpoint) {
  StreetLabeler& streets = GetStreetLabeler();
  const int32_t width = MeasureTextWidth("Elm St", 6);
  ASSERT_GT(width, 20);
  ASSERT_LT(width, 40);
  ASSERT_EQ(streets.AddSegment({100, 100}, {140, 100}, "Elm St"), 1);
  const LabelSegment& s = streets.Name(0).Segments[0];
  EXPECT_NEAR(s.X2 - s.X1, width, 1);
  EXPECT_NEAR((s.X1 + s.X2) / 2.0, 120, 1);
  EXPECT_EQ(s.Y1, 100);
  // A steep segment is fitted to the text written upwards along it.
  ASSERT_EQ(streets.AddSegment({200, 100}, {202, 200}, "Oak"), 1);
  const LabelSegment& steep = streets.Name(1).Segments[0];
  EXPECT_NEAR(std::abs(steep.Y2 - steep.Y1), MeasureTextWidth("Oak", 3), 1);
  // Nothing is left of a segment without length, nor of one whose text
  // has no width.
  EXPECT_EQ(streets.AddSegment({50, 50}, {50, 50}, "Pine"), 0);
  EXPECT_EQ(streets.AddSegment({50, 50}, {90, 50}, ""), 0);
  EXPECT_EQ(streets.NamesUsed(), 2u);
  EXPECT_EQ(streets.FindNameSlot("Elm St"), 0);
  EXPECT_EQ(streets.FindNameSlot("Pine"), -1);
}

TEST_F(LabelTest, ANameHoldsSixteenSegmentsAndTheLabelerNinetySixNames) {
  StreetLabeler& streets = GetStreetLabeler();
  for (int k = 0; k < 16; ++k) ASSERT_EQ(streets.AddSegment({10, 10 + k * 20}, {60, 10 + k * 20}, "Elm"), 1);
  EXPECT_EQ(streets.AddSegment({100, 10}, {150, 10}, "Elm"), 0);
  for (int k = 1; k < 96; ++k) ASSERT_EQ(streets.AddSegment({200, 10}, {250, 10}, std::to_string(k).c_str()), 1);
  EXPECT_FALSE(streets.HasRoom());
  EXPECT_EQ(streets.AddSegment({200, 10}, {250, 10}, "New"), 0);
}

TEST_F(LabelTest, CrossingStreetsKeepTheNameWithFewerAcceptedSegments) {
  StreetLabeler& streets = GetStreetLabeler();
  // Elm has a second segment far away, accepted first; its crossing segment
  // then loses to Oak, which has none yet.
  ASSERT_EQ(streets.AddSegment({20, 300}, {80, 300}, "Elm"), 1);
  ASSERT_EQ(streets.AddSegment({100, 100}, {160, 100}, "Elm"), 1);
  ASSERT_EQ(streets.AddSegment({130, 70}, {130, 130}, "Oak"), 1);
  streets.Place(GetLabelManager());
  ASSERT_EQ(streets.NamesUsed(), 2u);
  EXPECT_EQ(streets.Name(0).SegmentCount, 1u);
  EXPECT_EQ(streets.Name(0).Segments[0].Y1, 300);
  EXPECT_EQ(streets.Name(0).Accepted, 1u);
  EXPECT_EQ(streets.Name(1).SegmentCount, 1u);
  EXPECT_EQ(streets.Name(1).Accepted, 1u);
}

// Three pairs of crossing streets, each a full tie (no segment accepted
// yet, one candidate each, shown alike): the ties alternate within a
// placement, the first pair keeping its first name, the second its second,
// the third its first. Every placement starts the toggle alike, so the same
// candidates settle the same way in every frame.
TEST_F(LabelTest, TiesAlternateWithinAPlacementAndSettleAlikeInEveryFrame) {
  StreetLabeler& streets = GetStreetLabeler();
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    streets.Reset();
    const char* pairs[3][2] = {{"Elm", "Oak"}, {"Ash", "Fir"}, {"Yew", "Bay"}};
    for (int k = 0; k < 3; ++k) {
      const int32_t x = 60 + 110 * k;
      ASSERT_EQ(streets.AddSegment({x, 100}, {x + 60, 100}, pairs[k][0]), 1);
      ASSERT_EQ(streets.AddSegment({x + 30, 70}, {x + 30, 130}, pairs[k][1]), 1);
    }
    streets.Place(GetLabelManager());
    std::string kept;
    for (uint32_t k = 0; k < streets.NamesUsed(); ++k) kept += std::string(streets.Name(k).Text) + " ";
    EXPECT_EQ(kept, "Elm Fir Yew ");
  }
}

// The part of the image the screen shows, and two placements of one name a
// few pixels apart on one line (so they conflict, and the tie between them
// is full): across the screen's left or top edge and, beside it, inside the
// screen or wholly outside it. In every frame, whichever way the tie toggle
// stands and whichever was offered first, the name the screen shows whole
// stays, and a name the screen does not show at all stays rather than a
// scrap of one at its edge. Judged by the black pixels drawn inside and
// outside the screen's part.
TEST_F(LabelTest, OfTwoConflictingPlacementsTheOneTheScreenShowsBetterStays) {
  StreetLabeler& streets = GetStreetLabeler();
  const ImageRect screen{100, 100, 299, 299};
  const int32_t w = MeasureTextWidth("Elmwood", 7);
  ASSERT_GT(w, 20);
  struct Placement {
    MapImagePoint first, second;
  };
  // Along x on row 200, or up column 200 (rotated text), from a start
  // coordinate to start + w.
  auto along = [&](bool vertical, int32_t start) {
    return vertical ? Placement{{200, start}, {200, start + w}} : Placement{{start, 200}, {start + w, 200}};
  };
  const int32_t acrossEdge = 100 - w / 2;
  struct Case {
    const char* name;
    bool vertical;
    int32_t preferred;  // start of the placement that must stay
    bool inside;        // it lies inside the screen (else wholly outside)
  } cases[] = {
      {"along x, whole beside a scrap", false, acrossEdge + w + 3, true},
      {"along x, off the screen beside a scrap", false, acrossEdge - w - 3, false},
      {"rotated, whole beside a scrap", true, acrossEdge + w + 3, true},
      {"rotated, off the screen beside a scrap", true, acrossEdge - w - 3, false},
  };
  for (const Case& c : cases) {
    for (int frame = 0; frame < 4; ++frame) {
      SCOPED_TRACE(::testing::Message() << c.name << ", frame " << frame);
      FillSurface(kWhite);
      streets.SetShownRect(screen);
      if (frame % 2 == 1) {
        // The toggle turned: a full tie of two names crossing on the screen.
        streets.Reset();
        ASSERT_EQ(streets.AddSegment({200, 170}, {260, 170}, "Elm"), 1);
        ASSERT_EQ(streets.AddSegment({230, 140}, {230, 200}, "Oak"), 1);
        streets.Place(GetLabelManager());
        ASSERT_EQ(streets.NamesUsed(), 1u);
      }
      streets.Reset();
      const Placement cut = along(c.vertical, acrossEdge), kept = along(c.vertical, c.preferred);
      // Each order with the toggle standing either way.
      const bool keptFirst = frame < 2;
      const Placement& a = keptFirst ? kept : cut;
      const Placement& b = keptFirst ? cut : kept;
      ASSERT_EQ(streets.AddSegment(a.first, a.second, "Elmwood"), 1);
      ASSERT_EQ(streets.AddSegment(b.first, b.second, "Elmwood"), 1);
      streets.Place(GetLabelManager());
      ASSERT_EQ(streets.NamesUsed(), 1u);
      ASSERT_EQ(streets.Name(0).SegmentCount, 1u) << "the two conflict";
      streets.Draw({});
      const int inside = Black(screen.Left, screen.Top, screen.Right, screen.Bottom);
      const int all = AllBlack();
      if (c.inside) {
        EXPECT_GT(inside, 20);
        EXPECT_EQ(all, inside) << "nothing of the name outside the screen";
      } else {
        EXPECT_EQ(inside, 0);
        EXPECT_GT(all, 20);
      }
    }
  }
}

// A name's placements are tried with those the screen shows whole first:
// Elmwood's first candidate lies off the screen, its second crosses Oakfield
// on the screen. Taken in the order given, the off-screen one would be
// accepted first and Elmwood would then lose the crossing to a street with
// none yet; tried first, the crossing is a full tie, which the first name
// takes in every frame. The shown part holds whether the frame's rectangle
// is set before it or after.
TEST_F(LabelTest, ANamesPlacementsTheScreenShowsWholeAreTriedFirst) {
  StreetLabeler& streets = GetStreetLabeler();
  const ImageRect screen{100, 100, 299, 299};
  const int32_t elm = MeasureTextWidth("Elmwood", 7), oak = MeasureTextWidth("Oakfield", 8);
  const int32_t ch = streets.CharHeight();
  std::string onScreen;
  for (int frame = 0; frame < 4; ++frame) {
    FillSurface(kWhite);
    streets.Reset();
    if (frame < 2) streets.SetRect(kMapImageRect);
    streets.SetShownRect(screen);
    if (frame >= 2) streets.SetRect(kMapImageRect);
    ASSERT_EQ(streets.AddSegment({20, 350}, {20 + elm, 350}, "Elmwood"), 1);
    ASSERT_EQ(streets.AddSegment({150, 200}, {150 + elm, 200}, "Elmwood"), 1);
    const int32_t x = 150 + elm / 2;
    ASSERT_EQ(streets.AddSegment({x, 200 - oak / 2}, {x, 200 - oak / 2 + oak}, "Oakfield"), 1);
    ASSERT_EQ(streets.AddSegment({340, 20}, {340, 20 + oak}, "Oakfield"), 1);
    streets.Place(GetLabelManager());
    streets.Draw({});
    // Elmwood's first letters, left of the crossing; Oakfield's last ones,
    // above it (rotated text reads upwards).
    const bool elmShown = Black(150, 200 - ch, 150 + elm / 4, 200 + ch) > 5;
    const bool oakShown = Black(x - ch, 200 - oak / 2, x + ch, 200 - oak / 4) > 5;
    EXPECT_NE(elmShown, oakShown) << "frame " << frame;
    onScreen += elmShown ? "Elmwood " : (oakShown ? "Oakfield " : "none ");
  }
  EXPECT_EQ(onScreen, "Elmwood Elmwood Elmwood Elmwood ");
}

TEST_F(LabelTest, SegmentConflictsByCrossingOverlapAndProximity) {
  const int64_t threshold = 50;  // about 7 pixels
  struct Case {
    const char* what;
    MapImagePoint p1, p2, q1, q2;
    bool conflict;
  } cases[] = {
      {"crossing", {0, 0}, {100, 100}, {0, 100}, {100, 0}, true},
      {"parallel, far", {0, 0}, {100, 0}, {0, 20}, {100, 20}, false},
      {"parallel, near", {0, 0}, {100, 0}, {0, 5}, {100, 5}, true},
      {"collinear, overlapping", {0, 0}, {100, 0}, {50, 0}, {150, 0}, true},
      {"collinear, apart", {0, 0}, {100, 0}, {120, 0}, {150, 0}, false},
      {"collinear, a few pixels apart", {0, 0}, {100, 0}, {104, 0}, {150, 0}, true},
      {"in one column, a few pixels apart", {7, 0}, {7, 48}, {7, 52}, {7, 100}, true},
      {"end near the other's end", {0, 0}, {100, 0}, {104, 3}, {150, 40}, true},
      {"touching at an end", {0, 0}, {100, 0}, {100, 0}, {100, 50}, true},
      {"a point far away", {0, 0}, {100, 0}, {50, 30}, {50, 30}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SegmentsConflict(c.p1, c.p2, c.q1, c.q2, threshold), c.conflict);
    EXPECT_EQ(SegmentsConflict(c.q1, c.q2, c.p1, c.p2, threshold), c.conflict);
  }
  // Side by side, nearer than 15 pixels across.
  const int64_t height = 15 * 15;
  struct Beside {
    const char* what;
    MapImagePoint p1, p2, q1, q2;
    bool beside;
  } besides[] = {
      {"parallel, 10 apart", {0, 0}, {100, 0}, {20, 10}, {140, 10}, true},
      {"parallel, 16 apart", {0, 0}, {100, 0}, {20, 16}, {140, 16}, false},
      {"parallel, 10 apart, one past the other's end", {0, 0}, {100, 0}, {104, 10}, {200, 10}, false},
      {"in a row along one line", {0, 0}, {100, 0}, {104, 0}, {200, 0}, false},
      {"converging at 20 degrees", {0, 0}, {100, 0}, {0, 40}, {100, 4}, true},
      {"across, a T", {0, 0}, {100, 0}, {50, 10}, {50, 100}, false},
      {"upwards, 12 apart", {0, 0}, {0, 100}, {12, 30}, {12, 130}, true},
      {"far away", {0, 0}, {100, 0}, {0, 5000}, {100, 5000}, false},
  };
  for (const Beside& c : besides) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NamesSideBySide(c.p1, c.p2, c.q1, c.q2, height), c.beside);
    EXPECT_EQ(NamesSideBySide(c.q1, c.q2, c.p1, c.p2, height), c.beside);
  }
  const ImageRect box{40, 40, 60, 60};
  EXPECT_TRUE(SegmentHitsRect({50, 0}, {50, 100}, box, 0));
  EXPECT_TRUE(SegmentHitsRect({45, 45}, {200, 200}, box, 0));
  EXPECT_FALSE(SegmentHitsRect({0, 0}, {30, 100}, box, 0));
  EXPECT_FALSE(SegmentHitsRect({70, 0}, {70, 100}, box, 0));
  EXPECT_TRUE(SegmentHitsRect({0, 90}, {90, 0}, box, 0));
}

// Two names on parallel streets closer than a text's height (with its
// halo) would be written over each other: one gives way. A text height and
// more apart, both stay. In English and in Japanese (whose map fonts are of
// other heights), across x and upwards.
TEST_F(LabelTest, NamesOfParallelStreetsCloserThanATextsHeightDoNotBothStay) {
  for (const int language : {kLanguageEnglish, kLanguageJapanese}) {
    SelectLanguageFonts(language);
    SetMapLabelFonts();
    SetTextFont(DefaultMapTextFont());
    StreetLabeler& streets = GetStreetLabeler();
    streets.SetMetrics();
    const int32_t h = streets.CharHeight();
    for (const bool upright : {false, true}) {
      for (const int32_t apart : {h - 3, h, h + 2}) {
        SCOPED_TRACE(::testing::Message() << "language " << language << (upright ? ", upwards" : ", across x")
                                          << ", " << apart << " pixels apart, text height " << h);
        streets.Reset();
        const auto at = [&](int32_t along, int32_t across) {
          return upright ? MapImagePoint{100 + across, 100 + along} : MapImagePoint{100 + along, 100 + across};
        };
        ASSERT_EQ(streets.AddSegment(at(0, 0), at(120, 0), "Hochstrasse"), 1);
        ASSERT_EQ(streets.AddSegment(at(10, apart), at(130, apart), "Lindwurmstrasse"), 1);
        streets.Place(GetLabelManager());
        EXPECT_EQ(streets.NamesUsed(), apart > h ? 2u : 1u);
      }
    }
  }
  SelectLanguageFonts(kLanguageEnglish);
  SetMapLabelFonts();
}

// A name on a segment from 30 to 60 degrees is written level through the
// segment's middle: its letters lie along that row, not along the slope.
// What keeps off a name keeps off its row: a box at the row's end, far from
// the slope, meets the name and room kept there drops it; a box at the
// slope's end, where no letter is, does not. Below 30 and beyond 60
// degrees the name lies along its segment.
TEST_F(LabelTest, ALevelNameKeepsOthersOffItsRowNotOffItsSlope) {
  StreetLabeler& streets = GetStreetLabeler();
  struct Slope {
    int32_t dx, dy;
    bool level;
  } slopes[] = {{100, -100, true}, {100, 70, true}, {70, -100, true}, {100, 40, false}, {40, -100, false}};
  for (const Slope& c : slopes) {
    SCOPED_TRACE(::testing::Message() << "slope " << c.dx << ", " << c.dy);
    streets.Reset();
    ASSERT_EQ(streets.AddSegment({150, 150}, {150 + c.dx, 150 + c.dy}, "Obergraefenthal"), 1);
    const LabelSegment s = streets.Name(0).Segments[0];
    const LabelSegment line = WrittenLine(s);
    if (!c.level) {
      EXPECT_TRUE(line.X1 == s.X1 && line.Y1 == s.Y1 && line.X2 == s.X2 && line.Y2 == s.Y2);
      continue;
    }
    const int32_t middle = (s.Y1 + s.Y2) / 2;
    EXPECT_TRUE(line.X1 == s.X1 && line.X2 == s.X2 && line.Y1 == middle && line.Y2 == middle);
    // The row's right end, at the middle's height; the slope's upper end.
    const int32_t right = std::max(s.X1, s.X2) - 4;
    const ImageRect atRow{right, middle - 2, right + 4, middle + 2};
    const MapImagePoint upper = s.Y1 < s.Y2 ? MapImagePoint{s.X1, s.Y1} : MapImagePoint{s.X2, s.Y2};
    const ImageRect atSlopeEnd{upper.x - 2, upper.y - 2, upper.x + 2, upper.y + 2};
    ASSERT_GT(std::abs(upper.y - middle), streets.CharHeight() + 4) << "the slope's end lies off the row";
    EXPECT_TRUE(MeetsStreetNames(atRow, streets, 1));
    EXPECT_FALSE(MeetsStreetNames(atSlopeEnd, streets, 1));
    // Room kept on the row drops the name; at the slope's end it does not.
    streets.DropAtBoxes(&atSlopeEnd, 1);
    EXPECT_NE(streets.Name(0).Segments[0].State, kSegmentDropped);
    streets.DropAtBoxes(&atRow, 1);
    EXPECT_EQ(streets.Name(0).Segments[0].State, kSegmentDropped);
  }
}

TEST_F(LabelTest, NamesStayOffPlacedLabels) {
  LabelManager& labels = GetLabelManager();
  ASSERT_EQ(labels.Add(Label(kPointLabel, 120, 100, "Mill")), 1);
  labels.Place();
  ASSERT_EQ(labels.Count(), 1u);
  StreetLabeler& streets = GetStreetLabeler();
  const LabelRecord& mill = labels[0];
  // One segment runs through the label's box, one well below it.
  ASSERT_EQ(streets.AddSegment({mill.CentreX - 30, mill.CentreY}, {mill.CentreX + 30, mill.CentreY}, "Elm"), 1);
  ASSERT_EQ(streets.AddSegment({20, 300}, {80, 300}, "Oak"), 1);
  streets.Place(labels);
  ASSERT_EQ(streets.NamesUsed(), 1u);
  EXPECT_STREQ(streets.Name(0).Text, "Oak");
  // Without the switch the name stays.
  streets.Reset();
  streets.SetDropUnderLabels(false);
  ASSERT_EQ(streets.AddSegment({mill.CentreX - 30, mill.CentreY}, {mill.CentreX + 30, mill.CentreY}, "Elm"), 1);
  streets.Place(labels);
  EXPECT_EQ(streets.NamesUsed(), 1u);
}

// A street name running beside a placed label, its line outside the
// label's box but nearer than half its text's height: its letters would
// lie on the label's ("Woodbridge Street" on "Clerkenwell", a street's
// name on a lake's in a real city). Above, below, left and right of the
// box, along x and upwards: near, the name goes; a text's height and more
// away, it stays, and no letter of it lies in the box.
TEST_F(LabelTest, ANameBesideAPlacedLabelKeepsItsLettersOffTheLabel) {
  LabelManager& labels = GetLabelManager();
  ASSERT_EQ(labels.Add(Label(kPointLabel, 190, 190, "Clerkenwell")), 1);
  labels.Place();
  ASSERT_EQ(labels.Count(), 1u);
  const LabelRecord& placed = labels[0];
  const ImageRect box{placed.CentreX - placed.BoxWidth / 2, placed.CentreY - placed.BoxHeight / 2,
                      placed.CentreX - placed.BoxWidth / 2 + placed.BoxWidth,
                      placed.CentreY - placed.BoxHeight / 2 + placed.BoxHeight};
  StreetLabeler& streets = GetStreetLabeler();
  streets.SetMetrics();
  const int32_t h = streets.CharHeight(), w = streets.CharWidth();
  ASSERT_GT(h, 4);
  struct Side {
    const char* what;
    bool upright;  // the name written upwards, beside the box's left or right side
    int sign;      // -1 above or left of the box, +1 below or right
  } sides[] = {{"above", false, -1}, {"below", false, 1}, {"left", true, -1}, {"right", true, 1}};
  for (const Side& side : sides) {
    for (const int32_t off : {3, h / 2, h + 3}) {
      SCOPED_TRACE(::testing::Message() << side.what << ", the line " << off << " pixels from the box, text height " << h);
      streets.Reset();
      MapImagePoint a, b;
      if (!side.upright) {
        const int32_t y = side.sign < 0 ? box.Top - off : box.Bottom + off;
        a = {box.Left - 20, y};
        b = {box.Right + 20, y};
      } else {
        const int32_t x = side.sign < 0 ? box.Left - off : box.Right + off;
        a = {x, box.Bottom + 40};
        b = {x, box.Top - 40};
      }
      ASSERT_EQ(streets.AddSegment(a, b, "Woodbridge Street"), 1);
      streets.Place(labels);
      const bool near = off <= h / 2;
      ASSERT_EQ(streets.NamesUsed(), near ? 0u : 1u);
      if (near) continue;
      SurfacePoint at[32];
      bool rotated = false;
      const int n = streets.LayOut(streets.Name(0).Text, streets.Name(0).Segments[0], at, 32, rotated);
      ASSERT_GT(n, 0);
      ASSERT_EQ(rotated, side.upright);
      for (int i = 0; i < n; ++i) {
        // A letter's cell: along x from its position down, or upwards from
        // it when rotated.
        const ImageRect cell = rotated ? ImageRect{at[i].x, at[i].y - w, at[i].x + h, at[i].y}
                                       : ImageRect{at[i].x, at[i].y, at[i].x + w, at[i].y + h};
        EXPECT_FALSE(cell.Left < box.Right && box.Left < cell.Right && cell.Top < box.Bottom && box.Top < cell.Bottom)
            << "letter " << i << " at " << at[i].x << "," << at[i].y;
      }
    }
  }
}

TEST_F(LabelTest, AnUnreadableDeferredNameLosesItsSegments) {
  StreetLabeler& streets = GetStreetLabeler();
  char part[kLabelTextSize];
  DeferredLabelText deferred;
  deferred.Table = reinterpret_cast<AttributeTable*>(uintptr_t(0x1000));  // no open table
  deferred.RecordId = 7;
  deferred.ObjectType = 13;
  deferred.Length = 10;
  std::memcpy(deferred.Placeholder, "Abcdefghij", 10);
  StoreDeferredText(part, deferred);
  ASSERT_EQ(streets.AddSegment({20, 100}, {140, 100}, part), 1);
  ASSERT_EQ(streets.AddSegment({20, 200}, {140, 200}, part), 1);
  ASSERT_EQ(streets.AddSegment({20, 300}, {140, 300}, "Oak"), 1);
  ASSERT_EQ(streets.NamesUsed(), 2u) << "one deferred name, found by its reference";
  EXPECT_TRUE(streets.DeferredWidth());
  // Fitted to the placeholder's width first.
  EXPECT_NEAR(Length(streets.Name(0).Segments[0]), MeasureTextWidth("Abcdefghij", 10), 1);
  streets.Place(GetLabelManager());
  ASSERT_EQ(streets.NamesUsed(), 1u);
  EXPECT_STREQ(streets.Name(0).Text, "Oak");
  // The second run fits the read names again, two characters wider.
  EXPECT_NEAR(Length(streets.Name(0).Segments[0]), MeasureTextWidth("Oak", 3) + 2 * streets.CharWidth(), 1);
  streets.Draw({});
  EXPECT_GT(Black(0, 280, 200, 320), 5);
  EXPECT_EQ(Black(0, 0, 383, 250), 0);
}

// The black pixels of the map image as offsets from their bounding box's
// top-left corner.
std::set<std::pair<int, int>> BlackShape() {
  const gdi::Pixel black = GetMapCanvas().LogicalPixel(LabelTest::kBlack);
  std::set<std::pair<int, int>> pixels;
  int left = 384, top = 384;
  for (int y = 0; y < 384; ++y) {
    for (int x = 0; x < 384; ++x) {
      if (GetMapCanvas().PixelAt(x, y) != black) continue;
      pixels.insert({x, y});
      left = std::min(left, x);
      top = std::min(top, y);
    }
  }
  std::set<std::pair<int, int>> shape;
  for (const auto& [x, y] : pixels) shape.insert({x - left, y - top});
  return shape;
}

TEST_F(LabelTest, SteepNamesAreWrittenUpwardsWhicheverWayTheyLean) {
  StreetLabeler& streets = GetStreetLabeler();
  // What the word looks like written upward.
  SetMapTextColor(kBlack);
  SetTextLayout(1, 1, 0);
  ASSERT_EQ(SetTextPosition({100, 300}), 1);
  ASSERT_EQ(DrawMapText("Kwy", 3), 1);
  const auto rotated = BlackShape();
  SetTextLayout(1, 0, 0);

  // Rising to the right, steeply, and falling to the right: written upward
  // alike (the segments are as long as the text, so fitting leaves them as
  // they are, and lean too little for the letters to step aside).
  const int32_t rise = MeasureTextWidth("Kwy", 3);
  for (const int32_t lean : {-rise, rise}) {
    SCOPED_TRACE(lean);
    FillSurface(kWhite);
    streets.Reset();
    ASSERT_EQ(streets.AddSegment({100, 200}, {101, 200 + lean}, "Kwy"), 1);
    streets.Place(GetLabelManager());
    streets.Draw({});
    EXPECT_EQ(BlackShape(), rotated);
    EXPECT_EQ(GetDrawingState().textStyle.direction, 0) << "the direction is restored";
  }
}

// A name's letters along a line of any direction: each the width of the
// one before further along the axis it is written along, and at most 4/7
// of that width (in proportion to the line's lean) aside from it, so that
// the letters keep to the line evenly and never come apart into a column
// of upright letters (the fault was "O b e r g r a f e n t h a l" down a
// north-south street, each letter a full line below the one before) or a
// staircase along a diagonal: from 30 to 60 degrees the name is level, in
// one row centred on the line's middle.
TEST_F(LabelTest, ANamesLettersFollowItsLineEvenlyAtEveryAngle) {
  StreetLabeler& streets = GetStreetLabeler();
  const char* name = "Obergraefenthal";
  const int n = int(std::strlen(name));
  for (int degrees = 0; degrees < 360; degrees += 5) {
    SCOPED_TRACE(degrees);
    const double a = degrees * 3.14159265358979 / 180;
    const LabelSegment s{192, 192, 192 + int32_t(std::lround(100 * std::cos(a))),
                         192 + int32_t(std::lround(100 * std::sin(a))), kSegmentCandidate};
    SurfacePoint at[64];
    bool rotated = false;
    ASSERT_EQ(streets.LayOut(name, s, at, 64, rotated), n);
    const int64_t dx = std::llabs(int64_t(s.X2) - s.X1), dy = std::llabs(int64_t(s.Y2) - s.Y1);
    EXPECT_EQ(rotated, 4 * dy > 7 * dx) << "upwards beyond 60 degrees";
    const bool level = 7 * dy >= 4 * dx && 4 * dy <= 7 * dx;
    for (int i = 1; i < n; ++i) {
      const int32_t width = MeasureTextWidth(name + i - 1, 1);
      const int32_t along = rotated ? at[i - 1].y - at[i].y : at[i].x - at[i - 1].x;
      const int32_t aside = rotated ? std::abs(at[i].x - at[i - 1].x) : std::abs(at[i].y - at[i - 1].y);
      EXPECT_EQ(along, width) << "letter " << i;
      if (level) {
        EXPECT_EQ(aside, 0) << "letter " << i << ": from 30 to 60 degrees one row";
      } else {
        EXPECT_LE(aside, (4 * width + 6) / 7) << "letter " << i;
      }
    }
    if (level) {
      // The row is centred on the segment's middle.
      const int32_t text = MeasureTextWidth(name, n);
      EXPECT_NEAR(at[0].x + text / 2, (s.X1 + s.X2) / 2, 1);
    }
  }
}

TEST_F(LabelTest, ANameRunningOutOfTheViewIsDrawnUpToItsEdge) {
  StreetLabeler& streets = GetStreetLabeler();
  const int32_t width = MeasureTextWidth("Westbrook", 9);
  // The fitted segment ends one character width past the image's edge.
  const int32_t x1 = 383 + streets.CharWidth() - width;
  ASSERT_EQ(streets.AddSegment({x1, 100}, {x1 + width, 100}, "Westbrook"), 1);
  streets.Place(GetLabelManager());
  ASSERT_EQ(streets.NamesUsed(), 1u);
  streets.Draw({});
  EXPECT_GT(Black(x1, 80, 383, 110), 20);
  EXPECT_EQ(Black(0, 0, x1 - 2, 383), 0);
  // A segment wholly outside the grown view draws nothing.
  FillSurface(kWhite);
  streets.Reset();
  ASSERT_EQ(streets.AddSegment({450, 100}, {520, 100}, "Westbrook"), 1);
  streets.Place(GetLabelManager());
  streets.Draw({});
  EXPECT_EQ(AllBlack(), 0);
}

TEST_F(LabelTest, StreetDrawingStopsOnTheStopFlag) {
  StreetLabeler& streets = GetStreetLabeler();
  ASSERT_EQ(streets.AddSegment({20, 100}, {120, 100}, "Elm"), 1);
  ASSERT_EQ(streets.AddSegment({20, 300}, {120, 300}, "Oak"), 1);
  streets.Place(GetLabelManager());
  MapRenderStopFlag() = 1;
  streets.Draw({});
  EXPECT_EQ(AllBlack(), 0);
  MapRenderStopFlag() = 0;
  MapRenderAborted() = 1;
  streets.Draw({});
  EXPECT_GT(Black(0, 80, 383, 120), 5);
  EXPECT_EQ(Black(0, 250, 383, 383), 0);
}

// Each label frame says which part the screen shows: a frame without one
// prefers nothing, whatever an earlier frame showed.
TEST_F(LabelTest, EachLabelFrameSetsItsShownPart) {
  const bool wereEnabled = AreLabelsEnabled();
  SetLabelsEnabled(1);
  const ImageRect screen{100, 100, 299, 299};
  BeginLabelFrame(kMapImageRect, screen);
  EXPECT_TRUE(GetStreetLabeler().ShownRect() == screen);
  BeginLabelFrame(kMapImageRect);
  EXPECT_TRUE(GetStreetLabeler().ShownRect() == StreetLabeler::kShownEverywhere);
  EXPECT_TRUE(GetStreetLabeler().Rect() == kMapImageRect);
  SetLabelsEnabled(wereEnabled ? 1 : 0);
}

}  // namespace
}  // namespace ostrel
