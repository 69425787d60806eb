/*
 * Holds the constant tables that tell the renderer how to stroke a line, how to fill an area and
 * which function draws an object. Small stroke and pattern arrays come first; the line and fill
 * tables then point into them by code, and a fill's outline number is itself an index into the
 * line table. The two style lookups fall back to entry 0 for a code out of range. The last table
 * maps type codes to draw functions, through thin wrappers where one needs an extra argument or
 * the text style put back afterwards.
 */
#include "mapview/render/draw_styles.h"

#include <array>

#include "mapview/render/draw_objects.h"
#include "mapview/render/layer_categories.h"

namespace ostrel {
namespace {

constexpr uint16_t kCur = kCurrentColor;
constexpr uint16_t kSolid = 0xFFFF;

// Strokes of the line styles, outermost first.
constexpr StyledLineRecord kBlack1[] = {{kSolid, 3, 0}};
constexpr StyledLineRecord kRedRoad[] = {{kSolid, 3, 0}, {kSolid, 7, 0}, {kSolid, 3, 0}};
constexpr StyledLineRecord kYellowRoad[] = {{kSolid, 3, 0}, {kSolid, 8, 0}, {kSolid, 3, 0}};
constexpr StyledLineRecord kBlack2[] = {{kSolid, 3, 0}, {kSolid, 3, 0}};
constexpr StyledLineRecord kCurrent1[] = {{kSolid, kCur, 0}};
constexpr StyledLineRecord kDotDash1[] = {{0xDBDB, kCur, 0}};
// 0x0080 has one of its sixteen bits set, so the two rows on either side of the solid middle row
// show single marks, which line up across the line like railway ties.
constexpr StyledLineRecord kRailway[] = {
    {0x0080, kCur, 0}, {0x0080, kCur, 0}, {kSolid, kCur, 0}, {0x0080, kCur, 0}, {0x0080, kCur, 0}};
constexpr StyledLineRecord kDotted1[] = {{0xAAAA, kCur, 0}};
constexpr StyledLineRecord kDashed1[] = {{0xF0F0, kCur, 0}};
// Each pattern is one byte repeated, so the shape recurs every eight bits. The set bits shift from
// row to row, and only the five rows together, in this order, make the wave.
constexpr StyledLineRecord kWave[] = {
    {0x3030, kCur, 0}, {0x7878, kCur, 0}, {0xCCCC, kCur, 0}, {0x8787, kCur, 0}, {0x0303, kCur, 0}};
constexpr StyledLineRecord kBorder[] = {{kSolid, kCur, 0}, {0xF6F6, 3, 0}, {kSolid, kCur, 0}};
constexpr StyledLineRecord kCurrent2[] = {{kSolid, kCur, 0}, {kSolid, kCur, 0}};
constexpr StyledLineRecord kDashed2[] = {{0xF0F0, kCur, 0}, {0xF0F0, kCur, 0}};
// The middle row has no bit set but still counts as a row: it holds the two dashed rows apart, and
// entry 32 therefore has width 3.
constexpr StyledLineRecord kDoubleDash[] = {{0xF0F0, kCur, 0}, {0x0000, 3, 0}, {0xF0F0, kCur, 0}};
constexpr StyledLineRecord kGreenCased[] = {
    {kSolid, 3, 0}, {kSolid, 3, 0}, {kSolid, 5, 0}, {kSolid, 3, 0}, {kSolid, 3, 0}};
constexpr StyledLineRecord kWhiteCased[] = {{kSolid, 0, 0}, {kSolid, 3, 0}, {kSolid, 3, 0},
                                            {kSolid, 3, 0}, {kSolid, 3, 0}, {kSolid, 0, 0}};
constexpr StyledLineRecord kOrangeBand[] = {
    {kSolid, 7, 0}, {kSolid, 9, 0}, {0xAAAA, 8, 0}, {kSolid, 9, 0}, {kSolid, 7, 0}};
constexpr StyledLineRecord kGreyBand[] = {
    {kSolid, 0, 0}, {0xAAAA, 2, 0}, {0xAAAA, 2, 0}, {0xAAAA, 2, 0}, {kSolid, 0, 0}};
constexpr StyledLineRecord kHighway[] = {{kSolid, 3, 0}, {kSolid, kCur, 0}, {kSolid, 3, 0}};

// The position in this list is the line code, so an entry may not be moved or inserted in between.
// The stroke pointer carries no length, so the first number must equal the number of records in
// the array it points to: kWhiteCased has six records and entry 34 says 6. A larger number would
// let a reader run past the array.
constexpr std::array<LineStyleEntry, kLineStyleCount> kLineStyles = {{
    {0, nullptr},        // 0
    {1, kBlack1},        // 1
    {3, kRedRoad},       // 2
    {3, kRedRoad},       // 3
    {3, kYellowRoad},    // 4
    {2, kBlack2},        // 5
    {1, kCurrent1},      // 6
    {1, kCurrent1},      // 7
    {1, kDotDash1},      // 8
    {1, kDotDash1},      // 9
    {5, kRailway},       // 10
    {1, kBlack1},        // 11
    {1, kBlack1},        // 12
    {1, kBlack1},        // 13
    {1, kCurrent1},      // 14
    {1, kCurrent1},      // 15
    {1, kCurrent1},      // 16
    {1, kCurrent1},      // 17
    {1, kCurrent1},      // 18
    {1, kBlack1},        // 19
    {1, kBlack1},        // 20
    {1, kDotted1},       // 21
    {1, kCurrent1},      // 22
    {1, kDashed1},       // 23
    {1, kDotDash1},      // 24
    {5, kWave},          // 25
    {3, kBorder},        // 26
    {2, kCurrent2},      // 27
    {1, kDotted1},       // 28
    {1, kDashed1},       // 29
    {2, kCurrent2},      // 30
    {2, kDashed2},       // 31
    {3, kDoubleDash},    // 32
    {5, kGreenCased},    // 33
    {6, kWhiteCased},    // 34
    {5, kOrangeBand},    // 35
    {5, kGreyBand},      // 36
    {3, kHighway},       // 37
    {1, kDashed1},       // 38: area outlines only
}};

constexpr AreaStylePair kNothing[] = {{0, 0}};
constexpr AreaStylePair kFull[] = {{0xFFFF, kCur}};
constexpr AreaStylePair kSlant[] = {{0x1248, kCur}};
constexpr AreaStylePair kBox[] = {{0x1B50, kCur}};
constexpr AreaStylePair kHex[] = {{0x6996, kCur}};
constexpr AreaStylePair kDash[] = {{0x2480, kCur}};
constexpr AreaStylePair kMesh[] = {{0x0420, kCur}};
constexpr AreaStylePair kWhite[] = {{0xFFFF, 0}};
constexpr AreaStylePair kSparse[] = {{0x8000, kCur}};
constexpr AreaStylePair kDots[] = {{0x0400, kCur}};
constexpr AreaStylePair kHorizontalDash[] = {{0x0C03, kCur}};

// Builds the usual entry: one pattern pair, drawing allowed, and no outline unless a line code is
// given. Entry 9 is written out by hand because it is the one that sets NoDraw.
constexpr FillStyleEntry Fill(const AreaStylePair* pair, uint8_t outline = 0) { return {{1, pair}, false, outline}; }

// The second argument is an index into kLineStyles, not a colour or a width. Fill 16, for example,
// takes the kSparse pattern and outline 38, which is the single dashed row of kDashed1.
// Renumbering the line styles would silently change these outlines.
constexpr std::array<FillStyleEntry, kFillStyleCount> kFillStyles = {{
    Fill(kNothing),                         // 0
    Fill(kNothing),                         // 1
    Fill(kFull),                            // 2
    Fill(kSlant),                           // 3
    Fill(kBox),                             // 4
    Fill(kHex),                             // 5
    Fill(kDash),                            // 6
    Fill(kMesh),                            // 7
    Fill(kNothing, 1),                      // 8: outline only
    {{1, kNothing}, true, 0},               // 9: draws nothing
    Fill(kNothing, 21),                     // 10
    Fill(kNothing, 22),                     // 11
    Fill(kNothing, 23),                     // 12
    Fill(kNothing, 25),                     // 13
    Fill(kWhite, 1),                        // 14
    Fill(kNothing, 26),                     // 15
    Fill(kSparse, 38),                      // 16
    Fill(kSparse, 38),                      // 17
    Fill(kDots),                            // 18
    Fill(kHorizontalDash),                  // 19
    Fill(kNothing, 30),                     // 20
}};

// Runs at compile time, so a code of 128 or more added here fails to compile instead of writing
// past the array. The codes are those of kBuiltInShields in highway_shields.cpp except 89 to 92
// and 97 to 100.
constexpr std::array<uint8_t, 128> BuildSegmentLabelCodes() {
  std::array<uint8_t, 128> flags{};
  for (uint32_t c : {14, 15, 16, 17, 18, 26, 30, 31, 33, 34, 35, 64, 66, 68}) flags[c] = 1;
  for (uint32_t c = 40; c <= 51; ++c) flags[c] = 1;
  return flags;
}
constexpr std::array<uint8_t, 128> kSegmentLabelCodes = BuildSegmentLabelCodes();

// The draw-kind table takes functions of two parameters, so the clipping choice, the third
// argument of DrawAreaObject, is fixed by having two wrappers.
void DrawAreaClipFirst(VectorObject& object, const MapTransform& transform) { DrawAreaObject(object, transform, 1); }
void DrawAreaOnScreen(VectorObject& object, const MapTransform& transform) { DrawAreaObject(object, transform, 0); }

// Puts the drawing state's text style back after the text is drawn, so that objects drawn later do
// not inherit what the text drawer set. Only the axis-aligned table uses this wrapper; the rotated
// one calls DrawTextObject directly.
void DrawTextKeepingStyle(VectorObject& object, const MapTransform& transform) {
  TextStyle saved;
  GetTextStyle(saved);
  DrawTextObject(object, transform);
  GetDrawingState().textStyle = saved;
}

// A LayerCategoryTest receives nothing but the layer, so each style number from 16 to 24 needs a
// function of its own.
int IsStyle16Layer(uint16_t layer) { return IsStyleLayer(layer, 16); }
int IsStyle17Layer(uint16_t layer) { return IsStyleLayer(layer, 17); }
int IsStyle18Layer(uint16_t layer) { return IsStyleLayer(layer, 18); }
int IsStyle19Layer(uint16_t layer) { return IsStyleLayer(layer, 19); }
int IsStyle20Layer(uint16_t layer) { return IsStyleLayer(layer, 20); }
int IsStyle21Layer(uint16_t layer) { return IsStyleLayer(layer, 21); }
int IsStyle22Layer(uint16_t layer) { return IsStyleLayer(layer, 22); }
int IsStyle23Layer(uint16_t layer) { return IsStyleLayer(layer, 23); }
int IsStyle24Layer(uint16_t layer) { return IsStyleLayer(layer, 24); }

}  // namespace

// The parameter is unsigned, so a negative number converted to it becomes a huge one and also ends
// at entry 0, whose stroke pointer is null.
const LineStyleEntry& LineStyleTableEntry(uint32_t n) { return kLineStyles[n < kLineStyles.size() ? n : 0]; }

const FillStyleEntry& FillStyleTableEntry(uint32_t n) { return kFillStyles[n < kFillStyles.size() ? n : 0]; }

// The range test must stay in front of the array access; codes from 128 up are simply not
// segment-labelled.
bool IsSegmentLabelCode(uint32_t code) { return code < kSegmentLabelCodes.size() && kSegmentLabelCodes[code] != 0; }

// In the first two lists the index is the object's type code: 11 point, 12 area, 13 line, 15 text,
// 16 valued point. The other slots are null, so a caller must test the pointer before calling. The
// third list has no gaps and a numbering of its own: its index 11 is the style 18 test and has
// nothing to do with points.
const DrawKindTable kDrawKinds = {
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     &DrawPointObject, &DrawAreaClipFirst, &DrawLineObject, nullptr, &DrawTextKeepingStyle, &DrawValuedPoint,
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     &DrawPointObject, &DrawAreaOnScreen, &DrawLineObject, nullptr, &DrawTextObject, &DrawValuedPoint, nullptr},
    {&IsRoadLayer, &IsStreetLayer, &IsWaterwayLayer, &IsParkLayer, &IsLineCategoryLayer, &IsPointStyle12Layer,
     &IsPointStyle13Layer, &IsPointStyle14Layer, &IsPointStyle15Layer, &IsStyle16Layer, &IsStyle17Layer,
     &IsStyle18Layer, &IsStyle19Layer, &IsStyle20Layer, &IsStyle21Layer, &IsStyle22Layer, &IsStyle23Layer,
     &IsStyle24Layer},
};

}  // namespace ostrel
