// The artwork of the built-in point-of-interest icons. Each icon is a
// 13 x 13 badge (a shape in a fill colour with a black rim) carrying a 7 x 7
// pictogram; the image and its mask are made from that description once,
// on first use. In a mask, 15 keeps the map under the icon and 0 clears it
// for the image, which is 0 where the map shows through.
#include <array>
#include <cstdint>

#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapdb/config/icons/map_bitmap.h"

namespace ostrel {
namespace {

constexpr int kSide = kPoiIconSize;
constexpr int kGlyphSide = 7;
// Two pixels share a byte and an odd last one takes a byte of its own: (13 + 1) / 2 = 7 bytes a
// column, hence 7 * 13 = 91 bytes a bitmap.
constexpr size_t kColumnBytes = (kSide + 1) / 2;
constexpr size_t kBitmapBytes = kColumnBytes * kSide;

// Logical map colours.
enum Colour : uint8_t {
  // SetPixel packs these values into half bytes, so none may go above 15.
  kWhite = 0, kLightGray = 1, kDarkGray = 2, kBlack = 3, kBlue = 4, kGreen = 5, kDarkBlue = 6, kRed = 7,
  kYellow = 8, kOrange = 9, kCyan = 10, kBrown = 11, kPaleYellow = 12, kPaleGreen = 13, kDarkRed = 14,
  kMagenta = 15,
};
// A half byte with all bits set or all clear. The 15 has the same number as kMagenta but is a mask
// value, not a colour.
constexpr uint8_t kKeepMap = 15, kClearMap = 0;

// A new shape needs its own case in InShape; without one no pixel counts as inside and the icon
// comes out wholly transparent.
enum Shape : uint8_t { kCircle, kSquare, kDiamond, kTriangle, kShield };

using Glyph = std::array<const char*, kGlyphSide>;  // '#' marks the pictogram

// Pictograms.
constexpr Glyph kDot = {".......", ".......", "..###..", "..###..", "..###..", ".......", "......."};
// Shared by icons 23 and 69, so a change here alters both. As in each glyph, the strings are rows
// from the top, and DrawArt reads seven characters of each, so none may be shorter.
constexpr Glyph kRing = {".......", "..###..", ".#...#.", ".#...#.", ".#...#.", "..###..", "......."};
// Shared by icons 19 and 21, which are told apart only by swapping red and yellow between fill and
// ink.
constexpr Glyph kBigDot = {".......", ".#####.", ".#####.", ".#####.", ".#####.", ".#####.", "......."};
// The one mark, column 3 of row 3, lands on badge pixel (6, 6), the exact centre.
constexpr Glyph kSmallDot = {".......", ".......", ".......", "...#...", ".......", ".......", "......."};
constexpr Glyph kHouse = {"...#...", "..###..", ".#####.", "#######", ".##.##.", ".##.##.", ".#####."};
constexpr Glyph kMast = {"...#...", "#..#..#", ".#.#.#.", "..###..", "...#...", "..#.#..", ".#...#."};
constexpr Glyph kPlane = {"...#...", "...#...", ".#####.", "#######", "...#...", "..###..", "......."};
constexpr Glyph kStar = {"...#...", "...#...", "#######", ".#####.", "..###..", ".##.##.", "#.....#"};
constexpr Glyph kDollar = {"...#...", ".#####.", "#..#...", ".#####.", "...#..#", ".#####.", "...#..."};
constexpr Glyph kWrench = {"##...##", "##...##", ".#####.", "...#...", "...#...", "...#...", "..###.."};
constexpr Glyph kBoat = {"...#...", "...##..", "...###.", "...#...", "#######", ".#####.", "..###.."};
// Used on a triangle, which is narrow at the top: inside its rim lie only columns 2 to 4 of glyph
// rows 0 and 1, columns 1 to 5 of rows 2 and 3, and all of the rows below. The tent widens in
// step, so it leaves the rim whole.
constexpr Glyph kTent = {"...#...", "..#.#..", "..#.#..", ".#.#.#.", ".#.#.#.", "#..#..#", "#######"};
constexpr Glyph kArrow = {"...#...", "..###..", ".#####.", "#######", "..###..", "..###..", "..###.."};
// Arms three pixels wide, unlike the one-pixel arms of kCross; both are drawn on a white fill, in
// red here and in black there.
constexpr Glyph kPlus = {"..###..", "..###..", "#######", "#######", "#######", "..###..", "..###.."};
constexpr Glyph kBeacon = {"..###..", "..#.#..", "..###..", "...#...", "..###..", "..###..", ".#####."};
constexpr Glyph kBuoy = {"...#...", "..###..", ".#...#.", ".#####.", ".#...#.", "#######", ".#.#.#."};
constexpr Glyph kPump = {"####...", "#..#.#.", "#..#..#", "####..#", "####.#.", "####...", "#####.."};
constexpr Glyph kFlower = {"..#.#..", ".#####.", "..###..", ".#####.", "..#.#..", "...#...", ".#.#.#."};
constexpr Glyph kFlag = {".##....", ".####..", ".#####.", ".#.....", ".#.....", ".#.....", "###...."};
constexpr Glyph kBed = {"#......", "#.##...", "#.#####", "#######", "#.....#", "#.....#", "......."};
// The gap at column 2 of row 3 lets the fill through as the eye.
constexpr Glyph kFish = {".......", "..###.#", ".#####.", "##.####", ".#####.", "..###.#", "......."};
constexpr Glyph kLighthouse = {"#..#..#", ".#####.", "..#.#..", "..###..", "..#.#..", ".#####.", "#######"};
// Shared by icons 22 and 65; both have a dark blue fill, so shape and ink colour tell them apart.
constexpr Glyph kAnchor = {"...#...", "..#.#..", "...#...", "#######", "...#...", "#..#..#", ".#####."};
constexpr Glyph kColumns = {"...#...", ".#####.", "#######", ".#.#.#.", ".#.#.#.", ".#.#.#.", "#######"};
// Keeps to column 3, so it fits the narrow top of its triangle; the empty row 5 parts the stroke
// from the dot.
constexpr Glyph kWarning = {"...#...", "...#...", "...#...", "...#...", "...#...", ".......", "...#..."};
// Shared by icons 26 and 86, which differ in fill and ink.
constexpr Glyph kTree = {"...#...", "..###..", ".#####.", "..###..", "#######", "...#...", "..###.."};
// The hole in the middle shows the fill, so the centre of icon 27 is yellow, not orange.
constexpr Glyph kSun = {"#..#..#", ".#...#.", "..###..", "###.###", "..###..", ".#...#.", "#..#..#"};
// Column 3 is empty in all seven rows, which keeps the two pieces from running together.
constexpr Glyph kCutlery = {"#.#..#.", "#.#.##.", "###.##.", ".#..##.", ".#...#.", ".#...#.", ".#...#."};
constexpr Glyph kRocks = {".......", ".......", "..##...", ".####..", ".####.#", "#######", "#######"};
constexpr Glyph kDiveFlag = {"##.....", "###....", ".###...", "..###..", "...###.", "....###", ".....##"};
constexpr Glyph kCamper = {".......", "#####..", "#.#.##.", "#######", "#######", ".#...#.", "......."};
constexpr Glyph kTarget = {"..###..", ".#...#.", "#..#..#", "#.###.#", "#..#..#", ".#...#.", "..###.."};
constexpr Glyph kCamera = {"..##...", "#######", "#..#..#", "#.###.#", "#..#..#", "#######", "......."};
constexpr Glyph kSoundings = {".......", "#.#.#.#", ".......", ".#.#.#.", ".......", "#.#.#.#", "......."};
constexpr Glyph kBall = {"..###..", ".#.#.#.", "#..#..#", "#######", "#..#..#", ".#.#.#.", "..###.."};
// Row 1 is left empty so that the dot stays apart from the stem.
constexpr Glyph kInfo = {"...#...", ".......", "..##...", "...#...", "...#...", "...#...", "..###.."};
constexpr Glyph kTruck = {".......", "####...", "####.#.", "####..#", "#######", ".#...#.", "......."};
// Shared by icons 39 and 48; shape, fill and ink all differ there.
constexpr Glyph kGlass = {"#######", ".#...#.", "..#.#..", "...#...", "...#...", "...#...", "..###.."};
constexpr Glyph kWreck = {"..#....", "..##...", "..#....", "#######", ".##.#..", "..#.#.#", ".....##"};
constexpr Glyph kPaw = {".#...#.", "...#...", "#.....#", "..###..", ".#####.", ".#####.", "..#.#.."};
constexpr Glyph kTrain = {".#####.", "#.....#", "#.#.#.#", "#######", "#######", ".#...#.", "#.....#"};
constexpr Glyph kBus = {"#######", "#.#.#.#", "#######", "#######", "#.....#", ".#...#.", "......."};
constexpr Glyph kFerry = {"..#....", ".###...", "#######", "#.#.#.#", "#######", ".......", "#.#.#.#"};
// Differs from kTunnel only at columns 2 and 4 of row 2. Both sit on a shield, so it is the
// colours of icons 45 and 83 that tell them apart.
constexpr Glyph kArch = {"..###..", ".#####.", "##...##", "##...##", "##...##", "##...##", "##...##"};
// Marks stand only in even rows and even columns, so each is parted from the next by a pixel of
// fill and the outline looks dotted.
constexpr Glyph kDottedBox = {"#.#.#.#", ".......", "#.....#", ".......", "#.....#", ".......", "#.#.#.#"};
// Shared by icons 47 and 67, both on a shield; only the colours differ. Rows 4 and 5 repeat rows 1
// and 2.
constexpr Glyph kWave = {".......", ".##..##", "#..##..", ".......", ".##..##", "#..##..", "......."};
constexpr Glyph kBowl = {".......", ".......", "#.....#", "#.....#", ".#...#.", "..###..", "......."};
constexpr Glyph kUmbrella = {"..###..", ".#####.", "#######", "...#...", "...#...", "...#..#", "#######"};
constexpr Glyph kBench = {".......", "#######", ".......", "#######", "#.....#", "#.....#", "......."};
constexpr Glyph kBend = {"###....", "...#...", "....#..", "....#..", "....#..", "...#...", "###...."};
constexpr Glyph kBridge = {".......", "#######", "##...##", "#.....#", "#.....#", ".......", "#######"};
constexpr Glyph kCape = {"......#", ".....##", "....###", "..#####", "#######", ".......", "......."};
constexpr Glyph kCliff = {"####...", "####...", "#####..", "#####..", "######.", "######.", "#######"};
constexpr Glyph kCrater = {".......", "#.....#", "##...##", "#######", ".#####.", ".......", "......."};
// Shared by icons 57 and 73, both black on white, so only the shield or the circle behind it tells
// them apart.
constexpr Glyph kCross = {"...#...", "...#...", "#######", "...#...", "...#...", "...#...", "...#..."};
constexpr Glyph kFalls = {"####...", "...#...", "...#.#.", "...#...", "...#.#.", "...#...", "#######"};
constexpr Glyph kFlat = {".......", "#######", ".......", "#######", ".......", "#######", "......."};
constexpr Glyph kForest = {".#...#.", "###.###", "#######", ".#...#.", ".#...#.", ".......", "#######"};
constexpr Glyph kGap = {"#.....#", "##...##", "##...##", "###.###", "###.###", "#######", "#######"};
constexpr Glyph kGeyser = {"#..#..#", ".#.#.#.", "..###..", "...#...", "...#...", "..###..", "#######"};
constexpr Glyph kIce = {"...#...", "#..#..#", ".#.#.#.", "..###..", ".#.#.#.", "#..#..#", "...#..."};
// The fill forms the channel: column 3 is open in every row. Icons 64 and 66 have the same shape
// and colours, so this open column against the closed middle of kIsthmus is what separates them.
constexpr Glyph kGut = {"###.###", "###.###", "##...##", "##...##", "###.###", "###.###", "###.###"};
constexpr Glyph kIsthmus = {"##...##", "###.###", "#######", "#######", "#######", "###.###", "##...##"};
constexpr Glyph kLevee = {".......", ".......", "..###..", ".#####.", "#######", "#.#.#.#", "......."};
constexpr Glyph kPicks = {"##...##", ".##.##.", "..###..", "...#...", "..#.#..", ".#...#.", "#.....#"};
constexpr Glyph kDerrick = {"...#...", "..#.#..", "..###..", ".#.#.#.", ".#####.", "#.....#", "#######"};
constexpr Glyph kPillar = {".#####.", "..###..", "..###..", "..###..", "..###..", "..###..", ".#####."};
constexpr Glyph kMountains = {".......", "..#....", ".###.#.", ".######", "#######", "#######", "......."};
// A two-row pattern repeated every three rows; the third copy keeps just its first row because the
// grid ends at row 6.
constexpr Glyph kRapids = {"#..#..#", ".##.##.", ".......", "#..#..#", ".##.##.", ".......", "#..#..#"};
// The plain name kShield is already a Shape value in this namespace, so the glyph needs another
// one.
constexpr Glyph kShieldMark = {"#######", "#.....#", "#.###.#", "#.###.#", ".#...#.", "..#.#..", "...#..."};
constexpr Glyph kRidge = {".......", ".......", "...#...", "..#.#..", ".#...#.", "#.....#", "......."};
// Row r holds r + 1 marks from the left, from one at the top to seven at the bottom.
constexpr Glyph kSlope = {"#......", "##.....", "###....", "####...", "#####..", "######.", "#######"};
constexpr Glyph kDrop = {"...#...", "...#...", "..###..", ".#####.", ".#####.", ".#####.", "..###.."};
// Used on the triangle of icon 80, so like kTent it stays within three columns in the upper rows
// and reaches full width only low down.
constexpr Glyph kPeak = {"...#...", "..###..", "..###..", ".#####.", ".#####.", "#######", "#######"};
constexpr Glyph kTufts = {".......", "#.#.#.#", ".###.#.", "..#.###", ".......", "#######", "......."};
constexpr Glyph kTower = {"#..#..#", "..###..", "..#.#..", "..###..", ".#.#.#.", ".#.#.#.", "#######"};
constexpr Glyph kTunnel = {"..###..", ".#####.", "###.###", "##...##", "##...##", "##...##", "##...##"};
constexpr Glyph kValley = {"#.....#", "#.....#", ".#...#.", ".#...#.", "..#.#..", "...#...", "......."};
constexpr Glyph kWell = {"#######", "#.....#", "...#...", ".#####.", "##...##", "##...##", "#######"};
constexpr Glyph kBag = {"..###..", ".#...#.", "#######", "#######", "#######", "#######", ".#####."};

// One icon's description. The table rows below fill it by position, so the order of the members
// must not change.
struct IconArt {
  Shape shape;
  // Fill and ink are both Colour values kept as bytes; if they were equal the pictogram would
  // vanish into the badge.
  uint8_t fill;
  // Points at a glyph constant above, which lives as long as the program, so copies of this struct
  // can share it.
  const Glyph* glyph;
  uint8_t ink;
};

// Icons 0 to 86, in number order (the built-in names' icons).
constexpr IconArt kNamedIcons[] = {
    {kCircle, kWhite, &kDot, kBlack},                // 0 DEFAULT
    {kSquare, kMagenta, &kBag, kWhite},              // 1 BOX (a bag: shops)
    {kSquare, kPaleYellow, &kHouse, kBrown},         // 2 HOUSE
    {kCircle, kLightGray, &kMast, kBlack},           // 3 AERIAL
    {kCircle, kBlue, &kPlane, kWhite},               // 4 AIRPORTS
    {kCircle, kMagenta, &kStar, kYellow},            // 5 AMUSEMENT
    {kSquare, kGreen, &kDollar, kWhite},             // 6 ATM
    {kSquare, kDarkGray, &kWrench, kWhite},          // 7 AUTO_REPAIR
    {kCircle, kCyan, &kBoat, kDarkBlue},             // 8 BOATING
    {kTriangle, kPaleGreen, &kTent, kBrown},         // 9 CAMPS
    {kSquare, kGreen, &kArrow, kWhite},              // 10 EXIT
    {kSquare, kWhite, &kPlus, kRed},                 // 11 FIRST_AID
    {kDiamond, kYellow, &kBeacon, kBlack},           // 12 FIXED_NAV_AID
    {kDiamond, kRed, &kBuoy, kWhite},                // 13 FLOAT_BUOY
    {kSquare, kOrange, &kPump, kBlack},              // 14 FUEL
    {kCircle, kPaleGreen, &kFlower, kMagenta},       // 15 GARDENS
    {kCircle, kGreen, &kFlag, kWhite},               // 16 GOLF_COURSES
    {kSquare, kBlue, &kBed, kWhite},                 // 17 HOTEL
    {kCircle, kCyan, &kFish, kDarkBlue},             // 18 HUNT_FISH
    {kSquare, kYellow, &kBigDot, kRed},              // 19 LARGE_CITIES
    {kDiamond, kWhite, &kLighthouse, kRed},          // 20 LIGHT_HOUSE
    {kSquare, kRed, &kBigDot, kYellow},              // 21 MAJOR_CITIES
    {kCircle, kDarkBlue, &kAnchor, kWhite},          // 22 MARINA
    {kCircle, kYellow, &kRing, kRed},                // 23 MEDIUM_CITIES
    {kSquare, kPaleYellow, &kColumns, kBrown},       // 24 MUSEUM
    {kTriangle, kYellow, &kWarning, kBlack},         // 25 OBSTRUCTION
    {kCircle, kGreen, &kTree, kDarkGray},            // 26 PARKS
    {kCircle, kYellow, &kSun, kOrange},              // 27 RESORT
    {kSquare, kDarkBlue, &kCutlery, kWhite},         // 28 RESTUARANTS
    {kDiamond, kLightGray, &kRocks, kBlack},         // 29 ROCKS
    {kSquare, kRed, &kDiveFlag, kWhite},             // 30 SCUBA
    {kSquare, kBrown, &kCamper, kWhite},             // 31 RV_SERVICES
    {kCircle, kWhite, &kTarget, kRed},               // 32 SHOOTING
    {kCircle, kMagenta, &kCamera, kWhite},           // 33 SIGHT_SEEING
    {kCircle, kWhite, &kSmallDot, kBlack},           // 34 SMALL_CITIES
    {kSquare, kCyan, &kSoundings, kDarkBlue},        // 35 SOUNDINGS
    {kCircle, kOrange, &kBall, kBlack},              // 36 SPORTS_ARENA
    {kSquare, kBlue, &kInfo, kWhite},                // 37 TOURIST
    {kSquare, kDarkGray, &kTruck, kYellow},          // 38 TRUCK_SERVICES
    {kCircle, kDarkRed, &kGlass, kWhite},            // 39 WINERIES
    {kDiamond, kCyan, &kWreck, kBlack},              // 40 WRECK
    {kCircle, kBrown, &kPaw, kWhite},                // 41 ZOOS
    {kSquare, kDarkGray, &kTrain, kWhite},           // 42 TRAIN_STATION
    {kSquare, kBlue, &kBus, kWhite},                 // 43 BUS_STATION
    {kSquare, kCyan, &kFerry, kDarkBlue},            // 44 FERRY_TERM
    {kShield, kPaleYellow, &kArch, kBrown},          // 45 ARCH
    {kSquare, kPaleGreen, &kDottedBox, kDarkGray},   // 46 AREA
    {kShield, kPaleYellow, &kWave, kBrown},          // 47 ARROYO
    {kCircle, kOrange, &kGlass, kBlack},             // 48 BAR
    {kShield, kCyan, &kBowl, kDarkBlue},             // 49 BASIN
    {kCircle, kPaleYellow, &kUmbrella, kRed},        // 50 BEACH
    {kSquare, kPaleGreen, &kBench, kBrown},          // 51 BENCH
    {kShield, kWhite, &kBend, kBlue},                // 52 BEND
    {kSquare, kLightGray, &kBridge, kBlack},         // 53 BRIDGE
    {kShield, kCyan, &kCape, kBrown},                // 54 CAPE
    {kShield, kLightGray, &kCliff, kBrown},          // 55 CLIFF
    {kCircle, kLightGray, &kCrater, kDarkGray},      // 56 CRATER
    {kShield, kWhite, &kCross, kBlack},              // 57 CROSS
    {kShield, kCyan, &kFalls, kBlue},                // 58 FALLS
    {kShield, kPaleYellow, &kFlat, kBrown},          // 59 FLAT
    {kSquare, kPaleGreen, &kForest, kGreen},         // 60 FOREST
    {kShield, kLightGray, &kGap, kBrown},            // 61 GAP
    {kShield, kCyan, &kGeyser, kWhite},              // 62 GEYSER
    {kShield, kWhite, &kIce, kCyan},                 // 63 GLACIER
    {kShield, kCyan, &kGut, kBrown},                 // 64 GUT
    {kSquare, kDarkBlue, &kAnchor, kYellow},         // 65 HARBOR
    {kShield, kCyan, &kIsthmus, kBrown},             // 66 ISTHMUS
    {kShield, kDarkRed, &kWave, kOrange},            // 67 LAVA
    {kShield, kPaleGreen, &kLevee, kBrown},          // 68 LEVEE
    {kCircle, kLightGray, &kRing, kBlack},           // 69 LOCALE
    {kDiamond, kDarkGray, &kPicks, kWhite},          // 70 MINE
    {kDiamond, kBlack, &kDerrick, kYellow},          // 71 OILFIELD
    {kShield, kLightGray, &kPillar, kDarkGray},      // 72 PILLAR
    {kCircle, kWhite, &kCross, kBlack},              // 73 PLUS
    {kShield, kPaleYellow, &kMountains, kBrown},     // 74 RANGE
    {kShield, kBlue, &kRapids, kWhite},              // 75 RAPIDS
    {kShield, kGreen, &kShieldMark, kWhite},         // 76 RESERVE
    {kShield, kPaleYellow, &kRidge, kBrown},         // 77 RIDGE
    {kShield, kPaleYellow, &kSlope, kBrown},         // 78 SLOPE
    {kCircle, kCyan, &kDrop, kBlue},                 // 79 SPRING
    {kTriangle, kLightGray, &kPeak, kBrown},         // 80 SUMMIT
    {kShield, kPaleGreen, &kTufts, kDarkBlue},       // 81 SWAMP
    {kSquare, kLightGray, &kTower, kBlack},          // 82 TOWER
    {kShield, kLightGray, &kTunnel, kBlack},         // 83 TUNNEL
    {kShield, kPaleGreen, &kValley, kBrown},         // 84 VALLEY
    {kCircle, kLightGray, &kWell, kBlue},            // 85 WELL
    {kCircle, kPaleGreen, &kTree, kGreen},           // 86 WOODS
};
// A row's place in the table is its icon number, so a lost or added row would shift those after
// it. The count catches that, but not two rows swapped.
static_assert(std::size(kNamedIcons) == 87);

// Icons 87 to 132 have no name of their own; a map's POI_CAT2ICON reaches
// them only through tables of other numbering. Each is a plain mark: a
// shape and fill colour of its own, so that neighbours stay apart.
constexpr Shape kPlainShapes[] = {kCircle, kSquare, kDiamond, kTriangle};
// Twelve fills with four shapes give 48 different marks, enough for the 46 icons from 87 to 132
// without a repeat.
constexpr uint8_t kPlainFills[] = {kRed, kGreen, kBlue, kYellow, kOrange, kCyan, kMagenta, kBrown, kDarkBlue,
                                   kDarkRed, kPaleGreen, kLightGray};

// Takes the first 87 icons from the table and computes the rest. It does not limit the number:
// beyond the 48 computed marks the sequence would start again.
IconArt ArtOf(uint32_t icon) {
  if (icon < std::size(kNamedIcons)) return kNamedIcons[icon];
  const uint32_t k = icon - uint32_t(std::size(kNamedIcons));
  // The shape changes with each icon and the fill with every fourth. Icon 87 (k = 0) is a red
  // circle, 90 a red triangle, 91 a green circle, and 132 (k = 45) a light gray square.
  const uint8_t fill = kPlainFills[(k / std::size(kPlainShapes)) % std::size(kPlainFills)];
  // White would be hard to see on yellow, so icons 99 to 102 get a black dot.
  return {kPlainShapes[k % std::size(kPlainShapes)], fill, &kDot, fill == kYellow ? kBlack : kWhite};
}

// Whether a pixel of the badge lies inside its shape, and on its rim.
bool InShape(Shape shape, int x, int y) {
  // Distances from the centre pixel (6, 6), so both run from -6 to 6.
  const int dx = x - kSide / 2, dy = y - kSide / 2;
  switch (shape) {
    case kCircle:
      // A limit of 40 lets in (6, 2), as 36 + 4 = 40, but not (5, 4) with 41, so the circle
      // touches each edge of the bitmap with five pixels.
      return dx * dx + dy * dy <= 40;
    case kSquare:
      // A full square without its four corner pixels.
      return !((x == 0 || x == kSide - 1) && (y == 0 || y == kSide - 1));
    case kDiamond:
      // The limit of 7 is one more than the distance to the edge, so the tips are blunt: row 0 has
      // three pixels, not one.
      return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= kSide / 2 + 1;
    case kTriangle:  // point up, base on the last row
      // Row 0 allows only the centre pixel, row 1 three pixels, and row 12 (2 * 6 <= 13) the full
      // 13.
      return 2 * (dx < 0 ? -dx : dx) <= y + 1;
    case kShield:  // straight top, rounded point at the bottom
      // Rows 8 and 9 still come out full width (2 * 3 = 6 in row 9); then rows 10, 11 and 12
      // narrow to 9, 5 and 1 pixels.
      return y < 8 || (dx < 0 ? -dx : dx) <= 2 * (kSide - 1 - y);
  }
  return false;
}

// A pixel is on the rim when it is inside the shape and one of its four direct neighbours is not.
// Diagonal neighbours are not looked at, which keeps slanted rims one pixel thin.
bool OnRim(Shape shape, int x, int y) {
  if (!InShape(shape, x, y)) return false;
  constexpr int kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& [ox, oy] : kNeighbours) {
    const int nx = x + ox, ny = y + oy;
    // Beyond the bitmap counts as outside, so a shape that reaches the edge, such as the square,
    // still gets a closed rim. This test also keeps InShape to coordinates of the badge.
    if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide || !InShape(shape, nx, ny)) return true;
  }
  return false;
}

using BitmapBytes = std::array<uint8_t, kBitmapBytes>;

// Stores a pixel in the column-major layout of MapBitmap, upper pixel in the high half. Pixel (2,
// 5) is in byte 2 * 7 + 2 = 16, low half. The other half is kept, and value must be 15 or less, or
// an odd row would spill into the pixel above it.
void SetPixel(BitmapBytes& bytes, int x, int y, uint8_t value) {
  uint8_t& byte = bytes[size_t(x) * kColumnBytes + size_t(y) / 2];
  byte = y % 2 == 0 ? uint8_t((byte & 0x0F) | (value << 4)) : uint8_t((byte & 0xF0) | value);
}

// Draws one icon pixel by pixel. The later choice of colour wins: fill, then rim, then pictogram;
// last of all, whatever lies outside the shape is dropped.
void DrawArt(const IconArt& art, BitmapBytes& image, BitmapBytes& mask) {
  image.fill(0);
  mask.fill(0);
  // (13 - 7) / 2 = 3, so the pictogram covers badge pixels 3 to 9 both ways.
  const int glyphOrigin = (kSide - kGlyphSide) / 2;
  for (int x = 0; x < kSide; ++x) {
    for (int y = 0; y < kSide; ++y) {
      const bool inside = InShape(art.shape, x, y);
      uint8_t colour = art.fill;
      // Icon 71 has a black fill as well, so there the rim does not show.
      if (OnRim(art.shape, x, y)) colour = kBlack;
      const int gx = x - glyphOrigin, gy = y - glyphOrigin;
      // The bounds are tested first because gx and gy are negative left of and above the
      // pictogram. The glyph is indexed row first, then column, the reverse of the bitmap.
      if (gx >= 0 && gy >= 0 && gx < kGlyphSide && gy < kGlyphSide && (*art.glyph)[gy][gx] == '#') colour = art.ink;
      // A white fill is 0 too, the same as the pixels outside, so for icons such as 0 only the
      // mask tells the badge from its surroundings.
      SetPixel(image, x, y, inside ? colour : uint8_t(kWhite));
      SetPixel(mask, x, y, inside ? kClearMap : kKeepMap);
    }
  }
}

// Holds the drawn bytes together with the headers and records that point at them. These pointers
// lead into the object itself, so it must not be copied or moved; a copy would still point into
// the first one.
struct IconStore {
  BitmapBytes images[kPoiIconsWithArt];
  BitmapBytes masks[kPoiIconsWithArt];
  MapBitmap imageBitmaps[kPoiIconsWithArt];
  MapBitmap maskBitmaps[kPoiIconsWithArt];
  // Has room for all icon numbers; entries from kPoiIconsWithArt on are never filled and keep null
  // image and mask, which PoiIconMap::Record checks for.
  MapSymbol records[kPoiIconCount];

  IconStore() {
    for (uint32_t n = 0; n < kPoiIconsWithArt; ++n) {
      DrawArt(ArtOf(n), images[n], masks[n]);
      imageBitmaps[n] = {4, kSide, kSide, images[n].data(), kBitmapBytes};
      maskBitmaps[n] = {4, kSide, kSide, masks[n].data(), kBitmapBytes};
      // Bytes, headers and records use the same index n, so record n leads to header n and from
      // there to bytes n.
      records[n] = {&imageBitmaps[n], &maskBitmaps[n]};
    }
  }
};

const IconStore& Store() {
  // Built on the first call and kept until the program ends, so references and pointers to its
  // records stay valid. The language makes sure that threads calling at once build it only once.
  static const IconStore store;
  return store;
}

}  // namespace

const MapSymbol& PoiIconRecord(uint32_t n) {
  // Stands in for numbers out of range, so the caller gets a reference with null image and mask
  // instead of an error.
  static const MapSymbol kNone;
  return n < kPoiIconCount ? Store().records[n] : kNone;
}

const MapSymbol* PoiIconMap::Record(uint32_t category) const {
  // The category is checked before it indexes Icons, and an empty slot is turned away before its
  // value could be taken for an icon number.
  if (category >= kPoiCategoryCount || Icons[category] == kEmptyPoiSlot) return nullptr;
  const MapSymbol& record = PoiIconRecord(Icons[category]);
  // An icon without artwork gives null as well, so a record that is returned has an image.
  return record.image != nullptr ? &record : nullptr;
}

}  // namespace ostrel
