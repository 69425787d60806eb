// Dynamic label placement: duplicates, conflicts, the forbidden semantic
// types, highway shields and the relaxation as tables; and, on random
// label sets, what placement guarantees: no two boxes of a half conflict,
// none across the seam near it, at most 45 labels per half, every box
// centre within its constraint, and fixed labels never moved or removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/map/forbidden_sem_types.h"
#include "mapview/render/highway_shields.h"
#include "mapview/render/label_placement.h"
#include "tests/mapview/label_fixture.h"

namespace ostrel {
namespace {

using testing::LabelTest;

// A list over the whole image with its own pool.
struct TestList {
  // The pool is declared before the list because members are built in declaration order and the
  // list is handed the pool's address.
  LabelRecord pool[kPlacementListLimit];
  LabelList list{pool, kPlacementListLimit, kPlacementListLimit};
  TestList() { list.SetRect(kMapImageRect); }
  // A failed ASSERT in here returns from this method only; the failure is recorded, but the
  // calling test goes on with one label fewer.
  void Add(const LabelRecord& r) { ASSERT_EQ(list.Add(r), 1); }
  // Looks up a label by its text and its anchor's x, not its centre, so a label that placement has
  // moved is still found, and two of the same name on one row stay apart.
  bool Has(const char* text, int32_t x) const {
    for (const LabelRecord& r : list) {
      if (std::strcmp(r.Text, text) == 0 && r.AnchorX == x) return true;
    }
    return false;
  }
};

// The distance limit is exclusive: with 240 / 6 = 40, a gap of 39 still counts as near and 40 no
// longer does. Kind and text must match as well, and labels marked repeatable are exempt.
TEST_F(LabelTest, DuplicateNamesNearbyLoseTheLowerScore) {
  struct Case {
    const char* what;
    int32_t gap;
    bool repeatable;
    int32_t secondKind;
    const char* secondText;
    bool firstStays, secondStays;
  } cases[] = {
      {"10 pixels apart", 10, false, kSegmentLabel, "Elm", true, false},
      {"10 pixels apart, repeatable", 10, true, kSegmentLabel, "Elm", true, true},
      {"40 pixels apart (dx = 240 / 6)", 40, false, kSegmentLabel, "Elm", true, true},
      {"39 pixels apart", 39, false, kSegmentLabel, "Elm", true, false},
      {"another kind", 10, false, kAreaLabel, "Elm", true, true},
      {"another text", 10, false, kSegmentLabel, "Oak", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestList t;
    LabelRecord a = Label(kSegmentLabel, 100, 100, "Elm", 9);
    LabelRecord b = Label(c.secondKind, 100 + c.gap, 100, c.secondText, 2);
    a.Repeatable = b.Repeatable = c.repeatable ? 1 : 0;
    // The label of lower priority (2) goes in first, so the survival of the other (9) cannot come
    // from the order of adding.
    t.Add(b);
    t.Add(a);
    RemoveDuplicateNames(t.list, 240 / kDuplicateDivisor, 384 / kDuplicateDivisor);
    EXPECT_EQ(t.Has("Elm", 100), c.firstStays);
    EXPECT_EQ(t.Has(c.secondText, 100 + c.gap), c.secondStays);
  }
}

TEST_F(LabelTest, AreaLabelsGiveWayToPointLabelsTheyTouch) {
  struct Case {
    const char* what;
    int32_t gap;
    uint8_t areaFixed, areaForced;
    bool pointStays, areaStays;
  } cases[] = {
      {"a pixel apart", 1, 0, 0, true, false},
      {"three pixels apart", 3, 0, 0, true, true},
      {"a pixel apart, area forced", 1, 0, 1, false, true},
      {"a pixel apart, area fixed", 1, 1, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestList t;
    LabelRecord point = Box(kPointLabel, 100, 100, 20, 10, 5);
    // Both boxes are 20 wide, so the gap is the free space between their edges: with gap 1 the
    // point's box ends at 100 + 10 = 110 and the area's begins at 121 - 10 = 111.
    LabelRecord area = Box(kAreaLabel, 100 + 20 + c.gap, 100, 20, 10, 5);
    std::strcpy(point.Text, "P");
    std::strcpy(area.Text, "A");
    area.Fixed = c.areaFixed;
    area.Forced = c.areaForced;
    t.Add(point);
    t.Add(area);
    // Boxes conflict without overlapping: one free pixel between them is too little, three are
    // enough.
    EXPECT_EQ(LabelBoxOverlap(point, area).Conflict(), c.gap < 2);
    // A point label outscores an area label of the same priority by 128, and fixed or forced adds
    // 192 to the area's score. One such mark turns the difference into 128 - 192 = -64, so the
    // area label stays and the point label goes.
    EXPECT_EQ(LabelScore(point) - LabelScore(area), 128 - 192 * (c.areaFixed + c.areaForced));
    RemoveOverlaps(t.list);
    EXPECT_EQ(t.Has("P", 100), c.pointStays);
    EXPECT_EQ(t.Has("A", 100 + 20 + c.gap), c.areaStays);
  }
}

TEST(ForbiddenSemTypes, OnlyCodesBelow128OfTheThreeClassesCanBeForbidden) {
  struct Case {
    uint8_t objectClass;
    uint16_t code;
    bool forbidden;
  } cases[] = {{11, 127, true}, {11, 128, false}, {12, 0, true}, {13, 5, true}, {14, 5, false}, {10, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.objectClass) + "/" + std::to_string(c.code));
    ForbiddenSemTypeTable table;
    EXPECT_TRUE(IsSemTypeLabelAllowed(table, c.objectClass, c.code));
    // A class or code out of range is ignored by the marking, so the label stays allowed as in the
    // fresh table.
    MarkForbiddenSemType(table, c.objectClass, c.code);
    EXPECT_EQ(IsSemTypeLabelAllowed(table, c.objectClass, c.code), !c.forbidden);
    // Other classes keep their codes.
    EXPECT_TRUE(IsSemTypeLabelAllowed(table, c.objectClass == 11 ? 12 : 11, c.code));
  }
}

// One road label and what it should become. A code of 0 means that the road has none; shown is the
// text after the call, which equals the given text where no shield is made.
struct ShieldCase {
  const char* what;
  const char* text;
  uint16_t code;
  int shielded;
  int symbol;  // the point-symbol entry drawn, -1 the label text drawer
  const char* shown;
};

void CheckShields(const MapGroup* group, const std::vector<ShieldCase>& cases) {
  for (const ShieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    LabelRecord r = LabelTest::Label(kSegmentLabel, 100, 100, c.text);
    // Cleared first, so that the label text drawer expected for a refused shield must have been
    // set by the call itself.
    r.Drawer = nullptr;
    EXPECT_EQ(ApplyHighwayShieldOfGroup(group, r, c.code), c.shielded);
    EXPECT_EQ(r.Drawer, c.symbol < 0 ? &LabelTextDrawer() : &PointStyleEntry(uint32_t(c.symbol)));
    EXPECT_STREQ(r.Text, c.shown);
  }
}

TEST_F(LabelTest, RoadNumbersBecomeShieldsByTheirForm) {
  // Only the interstate, state and national forms lose their prefix; the others keep the whole
  // text. Seven characters still fit a shield and eight do not.
  CheckShields(nullptr, {
                            {"interstate", "I-95", 0, 1, 2, "95"},
                            {"state", "S-5", 0, 1, 4, "5"},
                            {"national route", "US1", 0, 1, 3, "1"},
                            {"a letter and a digit", "A1", 0, 1, 6, "A1"},
                            {"two letters, hyphen, digit", "AB-12", 0, 1, 9, "AB-12"},
                            {"a number", "12", 0, 1, 6, "12"},
                            {"seven characters", "1234567", 0, 1, 11, "1234567"},
                            {"eight characters", "12345678", 0, 0, -1, "12345678"},
                            {"a word", "Main", 0, 0, -1, "Main"},
                            {"a lower-case start", "a1", 0, 0, -1, "a1"},
                            {"empty", "", 0, 0, -1, ""},
                        });
}

TEST_F(LabelTest, AShieldListDecidesByTheRoadsCode) {
  MapGroup group;
  group.ShieldCount = 4;
  group.Shields.reset(new HighwayShieldEntry[4]);
  // Each entry is a road code, a shield kind and the text rule of that kind. Code 40, for example,
  // gives kind 3, which the cases below expect as symbol 7 with the whole text.
  group.Shields[0] = {40, 3, ShieldTextRuleForKind(3)};
  group.Shields[1] = {18, 0, ShieldTextRuleForKind(0)};
  group.Shields[2] = {20, 5, ShieldTextRuleForKind(5)};
  group.Shields[3] = {64, 4, ShieldTextRuleForKind(4)};
  // A code other than 0 decides alone, so "I-95" stays plain text under code 20 or 99 although its
  // form would match. The length counts after the text rule: "Interstate 95" shrinks to "95" and
  // fits, while "I 12345678" leaves eight digits, is refused and keeps its full text.
  CheckShields(&group, {
                           {"plate, whole text", "B12", 40, 1, 7, "B12"},
                           {"plate, too long", "Route 12345", 40, 0, -1, "Route 12345"},
                           {"interstate from its first digit", "Interstate 95", 18, 1, 2, "95"},
                           {"interstate, too long after the rule", "I 12345678", 18, 0, -1, "I 12345678"},
                           {"numbered plate", "SR 7", 64, 1, 5, "7"},
                           {"no shield kind", "I-95", 20, 0, -1, "I-95"},
                           {"a code the list lacks: no text patterns", "I-95", 99, 0, -1, "I-95"},
                           {"no code: text patterns", "I-95", 0, 1, 2, "95"},
                       });
  // Without a list of its own a street-and-route map of version 1.000 uses
  // the built-in list; other maps go by the text's form.
  MapGroup builtIn;
  builtIn.Version = 1000;
  builtIn.Type = kMapTypeStreetRoute;
  // The built-in list is as strict as a map's own: "I-80" with code 5, which the list lacks, does
  // not fall back to the text's form.
  CheckShields(&builtIn, {
                             {"built-in interstate", "I-80", 18, 1, 2, "80"},
                             {"built-in state", "Hwy 7", 14, 1, 4, "7"},
                             {"built-in plate", "A14", 45, 1, 7, "A14"},
                             {"not in the built-in list", "I-80", 5, 0, -1, "I-80"},
                         });
  MapGroup later;
  later.Version = 1050;
  later.Type = kMapTypeStreetRoute;
  // Code 18 means interstate in the built-in list but has no say here: "I-80" gets its shield by
  // form, and "Hwy" with the same code gets none.
  CheckShields(&later, {{"a later version: by form", "I-80", 18, 1, 2, "80"},
                        {"a later version: a word", "Hwy", 18, 0, -1, "Hwy"}});
  EXPECT_EQ(BuiltInShieldKind(18), 0u);
  EXPECT_EQ(BuiltInShieldKind(100), 3u);
  EXPECT_EQ(BuiltInShieldKind(101), 5u);
  // Both kinds have symbols in the cases above, so it is the second argument, 0 or 8, that leads
  // to -1 here.
  EXPECT_EQ(ShieldSymbolForKind(3, 0), -1);
  EXPECT_EQ(ShieldSymbolForKind(4, 8), -1);
}

// The expected figures fit a count that rises on a step without improvement, falls by one on an
// improvement but not below zero, and stops at five. "nninnnnn" counts 1, 2, 1, 2, 3, 4, 5 and
// stops after step 7; a count reset by each improvement would stop only after step 8.
TEST(RelaxationPatience, TheCountNotARunDecides) {
  struct Case {
    const char* steps;  // i improving, n not
    size_t stopsAfter;  // 0: runs through
  } cases[] = {
      {"nnnnn", 5}, {"nnnnin", 0}, {"nninnnnn", 7}, {"iiiinnnnn", 9}, {"ininininin", 0}, {"nnnniinnnn", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    RelaxationPatience patience;
    size_t stopped = 0;
    for (size_t k = 0; c.steps[k] != '\0' && stopped == 0; ++k) {
      // Steps are counted from one, which leaves 0 free to mean that the sequence ran through.
      if (!patience.Step(c.steps[k] == 'i')) stopped = k + 1;
    }
    EXPECT_EQ(stopped, c.stopsAfter);
  }
}

TEST_F(LabelTest, RelaxationMovesAnOverlappingLabelClearOrKeepsTheStart) {
  // A segment label on a long segment beside a fixed point label: it slides
  // along its segment until the boxes no longer overlap.
  TestList t;
  LabelRecord fixed = Box(kPointLabel, 100, 100, 30, 13, 5);
  fixed.Fixed = 1;
  // The rectangle is the half box plus three pixels around (100, 100): 15 + 3 = 18 across and 6 +
  // 3 = 9 down. The centre lies on none of its edges, where a free point label would be put, so
  // finding it unmoved also shows that the constraint is not applied to a fixed label.
  fixed.Constraint[0] = 82;
  fixed.Constraint[1] = 91;
  fixed.Constraint[2] = 118;
  fixed.Constraint[3] = 109;
  LabelRecord road = Box(kSegmentLabel, 110, 100, 30, 13, 1);
  // The segment leaves room on both sides: with boxes 30 wide, a centre at 67 or less, or at 133
  // or more, has three free pixels to the fixed label. Either side is accepted below.
  road.Constraint[0] = 50;
  road.Constraint[2] = 200;
  t.Add(fixed);
  t.Add(road);
  EXPECT_GT(RelaxLabelPositions(t.list), 0u);
  for (const LabelRecord& r : t.list) {
    if (r.AnchorKind == kPointLabel) {
      EXPECT_EQ(r.CentreX, 100);
      EXPECT_EQ(r.CentreY, 100);
    } else {
      EXPECT_FALSE(LabelBoxOverlap(r, fixed).Conflict()) << r.CentreX;
      EXPECT_EQ(r.CentreY, 100);
    }
  }
  // Held on a segment of no length: nothing moves, nothing improves, one
  // iteration and the start is kept.
  TestList boxed;
  LabelRecord stuck = road;
  stuck.Constraint[0] = stuck.Constraint[2] = 110;
  boxed.Add(fixed);
  boxed.Add(stuck);
  EXPECT_EQ(RelaxLabelPositions(boxed.list), 1u);
  for (const LabelRecord& r : boxed.list) EXPECT_EQ(r.CentreX, r.AnchorKind == kPointLabel ? 100 : 110);
}

TEST_F(LabelTest, CentresAreKeptToTheirConstraints) {
  struct Case {
    const char* what;
    int32_t kind;
    // The four values are x1, y1, x2, y2: two corners of a rectangle for area and point labels,
    // the two ends for a segment.
    int32_t constraint[4];
    MapImagePoint from, to;
  } cases[] = {
      {"area: clamped into the rectangle", kAreaLabel, {10, 10, 50, 30}, {70, 0}, {50, 10}},
      {"area: inside stays", kAreaLabel, {10, 10, 50, 30}, {20, 20}, {20, 20}},
      {"segment: horizontal keeps x", kSegmentLabel, {10, 40, 90, 40}, {30, 70}, {30, 40}},
      {"segment: vertical keeps y", kSegmentLabel, {60, 0, 60, 100}, {10, 30}, {60, 30}},
      {"segment: halfway onto a diagonal", kSegmentLabel, {0, 0, 100, 100}, {60, 40}, {50, 50}},
      {"segment: a point", kSegmentLabel, {7, 9, 7, 9}, {70, 90}, {7, 9}},
      {"point: nearest edge", kPointLabel, {10, 10, 50, 30}, {20, 27}, {20, 30}},
      {"point: outside, onto the corner", kPointLabel, {10, 10, 50, 30}, {60, 0}, {50, 10}},
      {"point: equally near top and left, top first", kPointLabel, {10, 10, 50, 50}, {15, 15}, {15, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LabelRecord r = Box(c.kind, 0, 0, 10, 10);
    std::memcpy(r.Constraint, c.constraint, sizeof r.Constraint);
    EXPECT_EQ(ConstrainLabelCentre(r, c.from), c.to);
  }
}

TEST_F(LabelTest, UnreadableDeferredNamesRemoveTheirLabels) {
  LabelManager& labels = GetLabelManager();
  LabelRecord r = Label(kPointLabel, 100, 100, "");
  DeferredLabelText deferred;
  // A table that belongs to no open map set: never read.
  deferred.Table = reinterpret_cast<AttributeTable*>(uintptr_t(0x1000));
  deferred.RecordId = 0x01000003;
  deferred.ObjectType = 11;
  // The text buffer now carries the reference to a name instead of characters; placement has to
  // resolve it before the label can be measured or drawn.
  StoreDeferredText(r.Text, deferred);
  ASSERT_EQ(labels.Add(r), 1);
  ASSERT_EQ(labels.Add(Label(kPointLabel, 200, 100, "Mill")), 1);
  labels.Place();
  // The label whose name cannot be read is dropped quietly, and the other one is placed as usual.
  ASSERT_EQ(labels.Count(), 1u);
  EXPECT_STREQ(labels[0].Text, "Mill");
  EXPECT_EQ(PendingLabelCount(), 0u);
}

TEST_F(LabelTest, AStopDuringPlacementDiscardsTheNewLabels) {
  LabelManager& labels = GetLabelManager();
  ASSERT_EQ(labels.Add(Label(kPointLabel, 100, 100, "Mill")), 1);
  ASSERT_EQ(labels.Add(Label(kAreaLabel, 100, 300, "Lake")), 1);
  MapRenderStopFlag() = 1;
  labels.Place();
  // One label was offered to each half, rows 100 and 300, so both halves are counted.
  EXPECT_EQ(labels.Count() + labels.Lower().Count(), 0u);
  EXPECT_EQ(labels.CollectedCount(), 0u);
}

// ---- Properties on random label sets ------------------------------------------

const char* const kWords[] = {"Elm", "Oak St", "Mill", "Riverside", "A1", "Lake", "North Park", "I-95", "Hill"};

// Builds a label of random kind, place, word and priority. Coordinates end at 382 because an
// anchor on the edge at 383 is refused.
LabelRecord RandomLabel(std::mt19937& rng) {
  std::uniform_int_distribution<int32_t> coord(0, 382), kind(0, 2), word(0, std::size(kWords) - 1), prio(0, 20),
      length(5, 60), slope(-30, 30);
  const int32_t k = kind(rng);
  // The order in which these arguments are evaluated is unspecified in C++, so the same seed may
  // give other labels under another compiler. The tests that use them therefore check properties,
  // not exact results.
  LabelRecord r = LabelTest::Label(k, coord(rng), coord(rng), kWords[word(rng)], uint8_t(prio(rng)));
  r.Repeatable = uint8_t(rng() % 5 == 0);
  if (k == kSegmentLabel) {
    // The anchor is the middle of the segment. Its half length is 2 to 30 pixels, so near an edge
    // of the image the ends may lie outside it.
    const int32_t half = length(rng) / 2, rise = slope(rng);
    r.Constraint[0] = r.AnchorX - half;
    r.Constraint[1] = r.AnchorY - rise;
    r.Constraint[2] = r.AnchorX + half;
    r.Constraint[3] = r.AnchorY + rise;
  }
  return r;
}

// Inside the rectangle (area), its bounding box (segment), on one of its
// edges (point).
bool WithinConstraint(const LabelRecord& r) {
  // The ends are sorted first because a segment with a negative rise has its larger y first: a
  // rise of -10 at row 100 gives 110 and then 90.
  const int32_t x1 = std::min(r.Constraint[0], r.Constraint[2]), x2 = std::max(r.Constraint[0], r.Constraint[2]);
  const int32_t y1 = std::min(r.Constraint[1], r.Constraint[3]), y2 = std::max(r.Constraint[1], r.Constraint[3]);
  const bool inside = r.CentreX >= x1 && r.CentreX <= x2 && r.CentreY >= y1 && r.CentreY <= y2;
  if (r.AnchorKind != kPointLabel) return inside;
  // Being level with an edge is not enough, since that also holds far beyond its ends; the centre
  // must be inside as well.
  return inside && (r.CentreX == x1 || r.CentreX == x2 || r.CentreY == y1 || r.CentreY == y2);
}

TEST_F(LabelTest, PlacementKeepsBudgetsAndLeavesNoConflicts) {
  std::mt19937 rng(20261214);
  LabelManager& labels = GetLabelManager();
  for (int run = 0; run < 150; ++run) {
    SCOPED_TRACE(run);
    // Both the manager's labels and the pending ones are cleared, or a run would start with what
    // the last one left.
    labels.Reset();
    ClearPendingLabels();
    const int n = int(rng() % 140);
    // The result is not checked, because with up to 139 labels a full list may rightly refuse
    // some. A run may also have none at all.
    for (int k = 0; k < n; ++k) labels.Add(RandomLabel(rng));
    labels.Place();
    const int32_t seam = LabelCentre().y;
    for (LabelGroup* half : {&labels.Upper(), &labels.Lower()}) {
      ASSERT_LE(half->Count(), 45u);
      for (uint32_t i = 0; i < half->Count(); ++i) {
        const LabelRecord& a = (*half)[i];
        EXPECT_EQ(a.Removed, 0);
        EXPECT_FALSE(IsDeferredText(a.Text));
        EXPECT_TRUE(WithinConstraint(a)) << "a centre off its constraint, kind " << a.AnchorKind;
        for (uint32_t j = i + 1; j < half->Count(); ++j) {
          EXPECT_FALSE(LabelBoxOverlap(a, (*half)[j]).Conflict()) << a.Text << " / " << (*half)[j].Text;
        }
      }
    }
    for (const LabelRecord& a : labels.Upper()) {
      // Freedom from conflicts across the halves is checked only where both anchors are less than
      // kSeamBand rows from the seam.
      if (std::abs(a.AnchorY - seam) >= kSeamBand) continue;
      for (const LabelRecord& b : labels.Lower()) {
        if (std::abs(b.AnchorY - seam) >= kSeamBand) continue;
        EXPECT_FALSE(LabelBoxOverlap(a, b).Conflict()) << "across the seam: " << a.Text << " / " << b.Text;
      }
    }
  }
}

// Runs the placement steps directly on one list, without the manager. Fixed labels may conflict
// with each other here and must all stay even so.
TEST_F(LabelTest, FixedLabelsAreNeverMovedOrRemoved) {
  std::mt19937 rng(7);
  for (int run = 0; run < 150; ++run) {
    SCOPED_TRACE(run);
    TestList t;
    const int n = 2 + int(rng() % 40);
    for (int k = 0; k < n; ++k) {
      LabelRecord r = RandomLabel(rng);
      // Measures the text and sets the box, so it has to come before the constraints below, which
      // are built from the box's size.
      CompleteLabelText(nullptr, nullptr, r);
      if (r.AnchorKind != kSegmentLabel) {
        r.Constraint[0] = r.AnchorX - r.BoxWidth / 2 - 3;
        r.Constraint[1] = r.AnchorY - r.BoxHeight / 2 - 3;
        r.Constraint[2] = r.AnchorX + r.BoxWidth / 2 + 3;
        r.Constraint[3] = r.AnchorY + r.BoxHeight / 2 + 3;
      }
      r.Fixed = uint8_t(rng() % 3 == 0);
      // Gives every label a text of its own, by which it is found again afterwards. The box keeps
      // the size measured for the earlier word.
      std::snprintf(r.Text, sizeof r.Text, "%s %d", r.Fixed != 0 ? "fixed" : "free", k);
      t.Add(r);
    }
    // The copy is taken before the three steps, as they move and remove labels in the list itself.
    std::vector<LabelRecord> before(t.list.begin(), t.list.end());
    RelaxLabelPositions(t.list);
    RemoveCrowdedLabels(t.list);
    RemoveOverlaps(t.list);
    for (const LabelRecord& b : before) {
      // Free labels may move or disappear, so nothing is asked of them.
      if (b.Fixed == 0) continue;
      bool kept = false;
      for (const LabelRecord& a : t.list) {
        if (std::strcmp(a.Text, b.Text) != 0) continue;
        kept = true;
        EXPECT_EQ(a.CentreX, b.CentreX) << a.Text;
        EXPECT_EQ(a.CentreY, b.CentreY) << a.Text;
      }
      EXPECT_TRUE(kept) << b.Text;
    }
  }
}

}  // namespace
}  // namespace ostrel
