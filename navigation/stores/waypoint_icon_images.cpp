/*
 * Turns letter pictures into the palette bitmaps of the waypoint icons and hands them out by icon
 * index. The build first checks the table's shape: the number of entries and the length of each
 * row. On the first request Picture converts each entry, with one ColourOf call a pixel, and the
 * finished set stays in a static array. Callers get references into that array, so asking twice
 * for one icon gives the same address, and a bitmap can be recognised by its pointer.
 */
#include "navigation/stores/waypoint_icon_images.h"

#include <array>
#include <string_view>

#include "platform/gui/core/gui_kit_bitmaps.h"

namespace ostrel {
namespace {

// One picture as rows of letters, one letter a pixel:
//   .  transparent   w white   d dark grey   g grey   k black   b blue
//   G  green         c cyan    r red         y yellow p pale yellow
//   l  pale green    L pale blue  o orange   R dark red  s steel blue
//   m  magenta
struct IconArt {
  // Width and height at once, as the pictures are square. It may not exceed kWaypointIconSize,
  // because rows has only that many places and Picture reads one row for each line of the picture.
  // The loops and the bitmap's dimensions follow this value, so it has to change together with the
  // rows.
  int size;
  std::array<std::string_view, kWaypointIconSize> rows;
};

// The place of an entry is its icon index; the number after each // only repeats it for the
// reader. Reordering entries, or inserting one in the middle, gives every later index another
// picture, while the codes, the names and constants such as kIconMajorCity (21) stay where they
// were. Rows run from top to bottom and letters from left to right. A small picture lists just its
// own rows, and the places left over are empty strings: Small City (34) fills 4 of the 13.
constexpr IconArt kArt[] = {
    {13, {".....kkk.....",  // 0 Default
          "...kkwwwkk...",
          "..kwwwwwwwk..",
          ".kwwwwwwwwwk.",
          ".kwwwrrrwwwk.",
          "kwwwrrrrrwwwk",
          "kwwwrrrrrwwwk",
          "kwwwrrrrrwwwk",
          ".kwwwrrrwwwk.",
          ".kwwwwwwwwwk.",
          "..kwwwwwwwk..",
          "...kkwwwkk...",
          ".....kkk....."}},
    {13, {".............",  // 1 Box
          ".kkkkkkkkkkk.",
          ".koooooooook.",
          ".koooooooook.",
          ".kkkkkkkkkkk.",
          ".koooooooook.",
          ".koooookoook.",
          ".koooookoook.",
          ".koooooooook.",
          ".koooooooook.",
          ".koooooooook.",
          ".kkkkkkkkkkk.",
          "............."}},
    {13, {"......k......",  // 2 House
          ".....krk.....",
          "....krrrk....",
          "...krrrrrk...",
          "..krrrrrrrk..",
          ".kkkkkkkkkkk.",
          "..kwwwwwwwk..",
          "..kwLLwwwwk..",
          "..kwLLwkkwk..",
          "..kwwwwkkwk..",
          "..kwwwwkkwk..",
          "..kkkkkkkkk..",
          "............."}},
    {13, {"......r......",  // 3 Aerial
          "..k..rrr..k..",
          ".k.k..r..k.k.",
          ".k..k.k.k..k.",
          "k...k.k.k...k",
          ".k..k.k.k..k.",
          ".k.k.kkk.k.k.",
          "..k..k.k..k..",
          ".....k.k.....",
          "....k.k.k....",
          "....kk.kk....",
          "...k.....k...",
          "..kkkkkkkkk.."}},
    {13, {"......b......",  // 4 Airport
          ".....bbb.....",
          ".....bbb.....",
          ".....bbb.....",
          "...bbbbbbb...",
          ".bbbbbbbbbbb.",
          "bbbbbbbbbbbbb",
          ".....bbb.....",
          ".....bbb.....",
          ".....bbb.....",
          "....bbbbb....",
          "...bbbbbbb...",
          "......b......"}},
    {13, {"....kkkkk....",  // 5 Amusement
          "..kk..k..kk..",
          ".k.m..k..m.k.",
          ".k..k.k.k..k.",
          "k....kkk....k",
          "kmkkkkkkkkkmk",
          "k....kkk....k",
          ".k..k.k.k..k.",
          ".k.m..k..m.k.",
          "..kk..k..kk..",
          "....kkkkk....",
          "....k...k....",
          "...kkkkkkk..."}},
    {13, {"GGGGGGGGGGGGG",  // 6 ATM
          "GGGGGGwGGGGGG",
          "GGGGwwwwwGGGG",
          "GGGwwGwGGGGGG",
          "GGGwwGwGGGGGG",
          "GGGGwwwwGGGGG",
          "GGGGGGwwwGGGG",
          "GGGGGGwGwwGGG",
          "GGGGGGwGwwGGG",
          "GGGwwwwwwGGGG",
          "GGGGGGwGGGGGG",
          "GGGGGGGGGGGGG",
          "kkkkkkkkkkkkk"}},
    {13, {"..........kk.",  // 7 Auto Repair
          ".........k..k",
          "........k..k.",
          ".......kgkk..",
          "......kgk....",
          ".....kgk.....",
          "....kgk......",
          "...kgk.......",
          "..kgk........",
          ".kkk.........",
          "k..k.........",
          "k.k..........",
          ".k..........."}},
    {13, {"......k......",  // 8 Boating
          "......kw.....",
          "......kww....",
          "......kwww...",
          "......kwwww..",
          "......kwwwww.",
          "......kwwwwww",
          "......k......",
          "kkkkkkkkkkkkk",
          ".kbbbbbbbbbk.",
          "..kbbbbbbbk..",
          "LLLLLLLLLLLLL",
          "............."}},
    {13, {"......k......",  // 9 Camping
          ".....kGk.....",
          "....kGGGk....",
          "....kGGGk....",
          "...kGGkGGk...",
          "...kGkkkGk...",
          "..kGGkkkGGk..",
          "..kGkkkkkGk..",
          ".kGGkkkkkGGk.",
          ".kGkkkkkkkGk.",
          "kkkkkkkkkkkkk",
          ".............",
          "............."}},
    {13, {"GGGGGGGGGGGGG",  // 10 Exit Ramp
          "GGGGGGGwwwwwG",
          "GGGGGGGGGwwwG",
          "GGGGGGGGwwwwG",
          "GGGGGGGwwwGwG",
          "GGGGGGwwwGGwG",
          "GGGGGwwwGGGGG",
          "GGGGwwwGGGGGG",
          "GGGGwwGGGGGGG",
          "GGGGwwGGGGGGG",
          "GGGGwwGGGGGGG",
          "GGGGwwGGGGGGG",
          "GGGGGGGGGGGGG"}},
    {13, {"kkkkkkkkkkkkk",  // 11 First Aid
          "kwwwwwwwwwwwk",
          "kwwwwrrrwwwwk",
          "kwwwwrrrwwwwk",
          "kwwwwrrrwwwwk",
          "kwrrrrrrrrrwk",
          "kwrrrrrrrrrwk",
          "kwrrrrrrrrrwk",
          "kwwwwrrrwwwwk",
          "kwwwwrrrwwwwk",
          "kwwwwrrrwwwwk",
          "kwwwwwwwwwwwk",
          "kkkkkkkkkkkkk"}},
    {13, {"......y......",  // 12 Fixed Nav Aid
          ".....yyy.....",
          "......y......",
          ".....kkk.....",
          "....krrrk....",
          "....krrrk....",
          "...krrrrrk...",
          "...kwwwwwk...",
          "..kwwwwwwwk..",
          "..krrrrrrrk..",
          ".krrrrrrrrrk.",
          ".kkkkkkkkkkk.",
          "............."}},
    {13, {"......k......",  // 13 Floating Buoy
          "......k......",
          ".....kkk.....",
          ".....krk.....",
          "....krrrk....",
          "....kwwwk....",
          "...krrrrrk...",
          "...kwwwwwk...",
          "..krrrrrrrk..",
          "..kkkkkkkkk..",
          "LLLLLLLLLLLLL",
          ".LLL.LLL.LLL.",
          "............."}},
    {13, {"kkkkkkk......",  // 14 Fuel
          "krrrrrk......",
          "kwwwwwk..k...",
          "kwwwwwk...k..",
          "krrrrrkk..k..",
          "krrrrrk.k.k..",
          "krrrrrk..kk..",
          "krrrrrk...k..",
          "krrrrrk...k..",
          "krrrrrk...k..",
          "krrrrrk..k...",
          "kkkkkkkkk....",
          "............."}},
    {13, {".............",  // 15 Garden
          "....mm.mm....",
          "...mmmmmmm...",
          "....myyym....",
          "...mmyyymm...",
          "....mmmmm....",
          "....mm.mm....",
          "......G......",
          "..GG..G......",
          "...GG.G.GG...",
          "....GGGGG....",
          "......G......",
          "....ggggg...."}},
    {13, {"....kr.......",  // 16 Golf
          "....krr......",
          "....krrr.....",
          "....krrrr....",
          "....krrr.....",
          "....krr......",
          "....kr.......",
          "....k........",
          "....k........",
          "....k........",
          "..GGkGGGGG...",
          ".GGGkkGGGGG..",
          "..GGGGGGGG..."}},
    {13, {".............",  // 17 Hotel
          "k............",
          "k............",
          "k.ww.........",
          "kwwww........",
          "kwwwkkkkkkkkk",
          "kkkkbbbbbbbbk",
          "kbbbbbbbbbbbk",
          "kkkkkkkkkkkkk",
          "k...........k",
          "k...........k",
          ".............",
          "............."}},
    {13, {".............",  // 18 Hunt/Fish
          ".............",
          "...ssss......",
          "..sssssss..s.",
          ".sksssssss.ss",
          "ssssssssssss.",
          "ssssssssssss.",
          ".sssssssss.ss",
          "..sssssss..s.",
          "...ssss......",
          ".............",
          ".............",
          "............."}},
    {4, {".kk.",  // 19 Large City
         "kkkk",
         "kkkk",
         ".kk."}},
    {13, {".....yyy.....",  // 20 Lighthouse
          "yy..kkkkk..yy",
          "..yykyyykyy..",
          ".....kkk.....",
          ".....rrr.....",
          ".....www.....",
          "....rrrrr....",
          "....wwwww....",
          "....rrrrr....",
          "...wwwwwww...",
          "...rrrrrrr...",
          "..kkkkkkkkk..",
          "............."}},
    {8, {"..kkkk..",  // 21 Major City
         ".kwwwwk.",
         "kwwkkwwk",
         "kwkkkkwk",
         "kwkkkkwk",
         "kwwkkwwk",
         ".kwwwwk.",
         "..kkkk.."}},
    {13, {"......b......",  // 22 Marina
          ".....b.b.....",
          "......b......",
          "..bbbbbbbbb..",
          "......b......",
          "......b......",
          "......b......",
          "b.....b.....b",
          "bb....b....bb",
          ".b....b....b.",
          "..bb..b..bb..",
          "....bbbbb....",
          "............."}},
    {4, {".kk.",  // 23 Medium City
         "kwwk",
         "kwwk",
         ".kk."}},
    {13, {"......k......",  // 24 Museum
          "....kkkkk....",
          "..kkkkkkkkk..",
          "kkkkkkkkkkkkk",
          ".kk.kk.kk.kk.",
          ".kk.kk.kk.kk.",
          ".kk.kk.kk.kk.",
          ".kk.kk.kk.kk.",
          ".kk.kk.kk.kk.",
          ".kk.kk.kk.kk.",
          "kkkkkkkkkkkkk",
          "kkkkkkkkkkkkk",
          "............."}},
    {13, {"......k......",  // 25 Obstruction
          ".....kyk.....",
          ".....kyk.....",
          "....kykyk....",
          "....kykyk....",
          "...kyykyyk...",
          "...kyykyyk...",
          "..kyyykyyyk..",
          "..kyyyyyyyk..",
          ".kyyyykyyyyk.",
          ".kyyyyyyyyyk.",
          "kkkkkkkkkkkkk",
          "............."}},
    {13, {"....GGGGG....",  // 26 Park
          "..GGGGGGGGG..",
          ".GGGGGGGGGGG.",
          ".GGGGGGGGGGG.",
          "GGGGGGGGGGGGG",
          "GGGGGGGGGGGGG",
          ".GGGGGGGGGGG.",
          "..GGGGGGGGG..",
          "....GGkGG....",
          "......k......",
          "......k......",
          ".....kkk.....",
          "............."}},
    {13, {"......o......",  // 27 Resort
          "..o...o...o..",
          "...o.yyy.o...",
          "....yyyyy....",
          "ooo.yyyyy.ooo",
          "....yyyyy....",
          "...o.yyy.o...",
          "..o...o...o..",
          "......o......",
          ".............",
          "LLLLLLLLLLLLL",
          ".LL.LLL.LLL.L",
          "LLLLLLLLLLLLL"}},
    {13, {"..k.k.k...k..",  // 28 Restaurant
          "..k.k.k..kk..",
          "..k.k.k..kk..",
          "..k.k.k..kk..",
          "..kkkkk..kk..",
          "...kkk...kk..",
          "....k....kk..",
          "....k.....k..",
          "....k.....k..",
          "....k.....k..",
          "....k.....k..",
          "....k.....k..",
          "....k.....k.."}},
    {13, {".............",  // 29 Rock
          ".............",
          ".............",
          "....ddddd....",
          "...dgggggd...",
          "..dgggggggd..",
          ".dggwgggggdd.",
          ".dgggggggggd.",
          "dggggggggggd.",
          "dgggggggggggd",
          "dgggggggggggd",
          "ddddddddddddd",
          "............."}},
    {13, {"rrrrrrrrrrrrr",  // 30 Scuba
          "wwrrrrrrrrrrr",
          "wwwrrrrrrrrrr",
          "rwwwrrrrrrrrr",
          "rrwwwrrrrrrrr",
          "rrrwwwrrrrrrr",
          "rrrrwwwrrrrrr",
          "rrrrrwwwrrrrr",
          "rrrrrrwwwrrrr",
          "rrrrrrrwwwrrr",
          "rrrrrrrrwwwrr",
          "rrrrrrrrrwwwr",
          "rrrrrrrrrrwww"}},
    {13, {".............",  // 31 RV Service
          "kkkkkkkkkk...",
          "kwwwwwwwwk...",
          "kwLLwLLwwkk..",
          "kwLLwLLwwkLk.",
          "kwwwwwwwwkLLk",
          "kwwwwwwwwkkkk",
          "kwwwwwwwwwwwk",
          "kkkkkkkkkkkkk",
          "..kkk...kkk..",
          "..kgk...kgk..",
          "..kkk...kkk..",
          "............."}},
    {13, {"......k......",  // 32 Shooting
          "....kkkkk....",
          "...k..k..k...",
          "..k...k...k..",
          ".k...rrr...k.",
          ".k..r.k.r..k.",
          "kkkkrkkkrkkkk",
          ".k..r.k.r..k.",
          ".k...rrr...k.",
          "..k...k...k..",
          "...k..k..k...",
          "....kkkkk....",
          "......k......"}},
    {13, {".............",  // 33 Sight Seeing
          "..kkk...kkk..",
          "..kkk...kkk..",
          ".kkkkk.kkkkk.",
          ".kkkkkkkkkkk.",
          "kkkkkkkkkkkkk",
          "kkLLkkkkkLLkk",
          "kLLLLkkkLLLLk",
          "kLLLLk.kLLLLk",
          "kkLLkk.kkLLkk",
          ".kkkk...kkkk.",
          ".............",
          "............."}},
    {4, {"....",  // 34 Small City
         ".kk.",
         ".kk.",
         "...."}},
    {13, {"......k......",  // 35 Sounding
          "......k......",
          "LLLLLLkLLLLLL",
          "......k......",
          "LLLLLLkLLLLLL",
          "......k......",
          "bbbbbbkbbbbbb",
          "......k......",
          ".....kkk.....",
          "....kkkkk....",
          "....kkkkk....",
          ".....kkk.....",
          "ddddddddddddd"}},
    {13, {".............",  // 36 Sports Arena
          "...kkkkkkk...",
          ".kkGGGGGGGkk.",
          "kGGGGGwGGGGGk",
          "kGwwwGwGwwwGk",
          "kGwGGGwGGGwGk",
          "kGwGGwwwGGwGk",
          "kGwGGGwGGGwGk",
          "kGwwwGwGwwwGk",
          "kGGGGGwGGGGGk",
          ".kkGGGGGGGkk.",
          "...kkkkkkk...",
          "............."}},
    {13, {"....bbbbb....",  // 37 Tourist Info
          "..bbbbbbbbb..",
          ".bbbbbwbbbbb.",
          ".bbbbwwwbbbb.",
          "bbbbbbwbbbbbb",
          "bbbbbbbbbbbbb",
          "bbbbbwwwbbbbb",
          "bbbbbbwwbbbbb",
          "bbbbbbwwbbbbb",
          ".bbbbbwwbbbb.",
          ".bbbbwwwwbbb.",
          "..bbbbbbbbb..",
          "....bbbbb...."}},
    {13, {".............",  // 38 Truck Service
          "kkkkkkkkk....",
          "koooooook....",
          "koooooookkkk.",
          "koooooookLLk.",
          "koooooookLLkk",
          "koooooookkkkk",
          "kkkkkkkkkkkkk",
          "..kkk...kkk..",
          "..kgk...kgk..",
          "..kkk...kkk..",
          ".............",
          "............."}},
    {13, {"......G......",  // 39 Winery
          ".....GGGG....",
          "......k......",
          "...mmmmmmm...",
          "..mmwmmmmmm..",
          "..mmmmmmmmm..",
          "...mmmmmmm...",
          "...mmmmmmm...",
          "....mmmmm....",
          "....mmmmm....",
          ".....mmm.....",
          "......m......",
          "............."}},
    {13, {"LLLLLLLLLLLLL",  // 40 Wreck
          ".L.L.L.L.L.L.",
          ".............",
          ".......k.....",
          "......kk.....",
          ".....k.k.....",
          "....k..k.....",
          "RR.....k.....",
          ".RRRR..k.....",
          "..RRRRRRRR...",
          "...RRRRRRRRRR",
          "....RRRRRRRR.",
          "ggggggggggggg"}},
    {13, {"....kk.kk....",  // 41 Zoo
          "...kkk.kkk...",
          "...kkk.kkk...",
          ".kk..k.k..kk.",
          "kkkk.....kkkk",
          "kkkk.....kkkk",
          ".kk..kkk..kk.",
          "....kkkkk....",
          "...kkkkkkk...",
          "..kkkkkkkkk..",
          "..kkkkkkkkk..",
          "...kkk.kkk...",
          "............."}},
};
// The icon table asks for pictures 0 to 41. With an entry too few nothing would fail at run time,
// because index 41 would quietly get the picture of icon 0; this stops the build instead.
static_assert(std::size(kArt) == 42);

// Checks one picture against its declared size. For Major City, size 8, rows 0 to 7 must hold 8
// letters each and rows 8 to 12 must be empty. It is constexpr so that the check can run during
// the build, over the same table that Picture reads later.
constexpr bool RowsFit(const IconArt& art) {
  // Goes through all 13 places, not just the first art.size, so that surplus rows are noticed too.
  // A size 4 picture with a fifth row "...." fails at r = 4, where 0 letters are expected and 4
  // are found.
  for (int r = 0; r < kWaypointIconSize; ++r) {
    // For Medium City, size 4, this gives 4 for r = 0 to 3 and 0 for r = 4 to 12. A row that was
    // forgotten is an empty string, so it fails here as well: 0 letters against 4.
    const size_t expected = r < art.size ? size_t(art.size) : 0;
    // Both directions matter. A row that is too short would let Picture read past the end of the
    // text, since operator[] of a string_view does no bounds check. A row that is too long would
    // lose its right-hand pixels without a sign.
    if (art.rows[size_t(r)].size() != expected) return false;
  }
  return true;
}

// Stops at the first picture that does not fit and answers only yes or no, so after a failed build
// the entry at fault has to be looked for among those changed last.
constexpr bool AllRowsFit() {
  for (const IconArt& art : kArt) {
    if (!RowsFit(art)) return false;
  }
  return true;
}
// Picture relies on this: it indexes rows and letters with no check of its own, and no test is
// left to do at run time.
static_assert(AllRowsFit(), "every row of a picture is as long as the picture is wide");

// Maps one letter of a picture to its palette index. Case counts: 'g' is grey but 'G' green, 'r'
// red but 'R' dark red, 'l' pale green but 'L' pale blue. A new colour needs a case here and a
// line in the legend above IconArt.
constexpr uint8_t ColourOf(char letter) {
  switch (letter) {
    // White is a real colour, not background. The walls of the House stay white on whatever lies
    // behind them, while the '.' pixels around them let it show through.
    case 'w': return gui::kColorWhite;
    case 'd': return gui::kColorDarkGray;
    case 'g': return gui::kColorGray;
    case 'k': return gui::kColorBlack;
    case 'b': return gui::kColorBlue;
    case 'G': return gui::kColorGreen;
    case 'c': return gui::kColorCyan;
    case 'r': return gui::kColorRed;
    case 'y': return gui::kColorYellow;
    case 'p': return gui::kColorCream;
    case 'l': return gui::kColorPaleGreen;
    case 'L': return gui::kColorPaleBlue;
    case 'o': return gui::kColorOrange;
    case 'R': return gui::kColorDarkRed;
    case 's': return gui::kColorSteelBlue;
    case 'm': return gui::kColorMagenta;
    // This is the branch that '.' takes; it has no case of its own. Any other letter without a
    // case ends here too, so a mistyped letter passes the row checks, which look at lengths only,
    // and shows up as a hole in the picture.
    default: return gui::kIconTransparent;
  }
}

// Converts one entry into a bitmap of its own. The entry must have passed RowsFit, and the result
// is returned by value, so it keeps no tie to the letters.
gui::GuiBitmap Picture(const IconArt& art) {
  // The bitmap takes the entry's own size, so a city dot comes out as 4 x 4 or 8 x 8 and is not
  // padded or centred in a 13 x 13 field. Code that draws or places icons has to take the
  // dimensions from the bitmap, not from kWaypointIconSize. The white given here does not last, as
  // the loops below write each pixel.
  gui::GuiBitmap bitmap(art.size, art.size, gui::kColorWhite);
  // This must be the same value that ColourOf returns for '.'. If the two differed, the background
  // of the icon would be taken for a colour and drawn as a square around the symbol.
  bitmap.transparent = gui::kIconTransparent;
  for (int y = 0; y < art.size; ++y) {
    // Pixels lie row after row with no gap between rows, so the row length is art.size, not 13. In
    // the House, y = 1 and x = 6 give index 1 * 13 + 6 = 19 and the letter 'r', red. In Major
    // City, y = 1 and x = 1 give index 1 * 8 + 1 = 9 and the letter 'k', black.
    for (int x = 0; x < art.size; ++x) bitmap.pixels[size_t(y * art.size + x)] = ColourOf(art.rows[size_t(y)][size_t(x)]);
  }
  return bitmap;
}

}  // namespace

// Returns a reference into the static set, never a temporary, so callers may keep the address
// while the program runs. The icon table does so: it stores these addresses in its rows and later
// finds a row by comparing them.
const gui::GuiBitmap& BuiltInWaypointIcon(int icon) {
  // A static local is initialised once, when control first gets here; a second thread arriving
  // meanwhile waits until it is done. The array is const, so the pictures can be read afterwards
  // without a lock.
  static const std::array<gui::GuiBitmap, std::size(kArt)> pictures = [] {
    std::array<gui::GuiBitmap, std::size(kArt)> all;
    // Draws the whole set whichever icon was asked for, so the first call carries all the work: 38
    // pictures of 169 pixels, three of 16 and one of 64, 6534 pixels together. Later calls only
    // index the array.
    for (size_t i = 0; i < all.size(); ++i) all[i] = Picture(kArt[i]);
    return all;
  }();
  // Index 41 is the last with a picture of its own; -1, 42 and 105 all give picture 0. The range
  // test comes before the array is touched, because operator[] of std::array does not check its
  // index.
  return pictures[icon >= 0 && size_t(icon) < pictures.size() ? size_t(icon) : 0];
}

}  // namespace ostrel
