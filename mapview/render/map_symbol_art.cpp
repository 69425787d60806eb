/*
 * Turns small pictures written as rows of letters into 4-bit images with masks, and finds the one
 * that belongs to a point-symbol code. A code is mapped to a slot, and the slot indexes a list
 * that is built on the first successful lookup and kept until the program ends. The list is filled
 * in slot order, so the enum, the list of art and the code table must be changed together. The
 * returned pointers lead into that list, which is not altered once it is built.
 */
#include "mapview/render/map_symbol_art.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "mapview/canvas/map_symbols.h"

namespace ostrel {
namespace {

// Logical colour of each art letter; '.' is white, where the map shows.
uint8_t ColourOf(char c) {
  // A letter used in the art needs a case here. One without a case gets colour 0, yet the mask
  // tests for '.' alone, so that pixel would still count as part of the symbol.
  switch (c) {
    case 'g': return 1;   // light grey
    case 'd': return 2;   // dark grey
    case 'K': return 3;   // black
    case 'B': return 4;   // blue
    case 'G': return 5;   // green
    case 'N': return 6;   // dark blue
    case 'R': return 7;   // red
    case 'Y': return 8;   // yellow
    case 'O': return 9;   // orange
    case 'C': return 10;  // cyan
    case 'b': return 11;  // brown
    case 'P': return 12;  // pale yellow
    case 'L': return 13;  // pale green
    case 'M': return 14;  // dark red
    case 'F': return 15;  // magenta
    default: return 0;
  }
}

// Mask values of one 4-bit pixel: 15 sets all its bits, 0 clears them.
constexpr uint8_t kKeepMap = 15, kUnderSymbol = 0;

using Art = std::vector<std::string>;

// 4 x 4: a black dot, a red square city mark, a black ring.
const Art kDot = {".KK.", "KKKK", "KKKK", ".KK."};
const Art kLargeCity = {"KKKK", "KRRK", "KRRK", "KKKK"};
// The four inner pixels are '.', so the map shows through the middle of the ring, unlike the
// filled dot.
const Art kRing = {"KKKK", "K..K", "K..K", "KKKK"};

// 8 x 8 major city.
const Art kMajorCity = {"..KKKK..", ".KRRRRK.", "KRRKKRRK", "KRKKKKRK",
                        "KRKKKKRK", "KRRKKRRK", ".KRRRRK.", "..KKKK.."};

// 13 x 13 symbols of codes 16 to 24.
const Art kAirport = {"......N......", ".....NNN.....", ".....NNN.....", ".....NNN.....", "....NNNNN....",
                      "..NNNNNNNNN..", "NNNNNNNNNNNNN", "NN...NNN...NN", ".....NNN.....", ".....NNN.....",
                      "....NNNNN....", "...NNNNNNN...", "......N......"};
// The triangle ends in the twelfth row; the blank last row keeps the art at 13 rows, since the
// height of a symbol is its number of strings.
const Art kNavAid = {"......K......", ".....KFK.....", ".....KFK.....", "....KFFFK....", "....KFFFK....",
                     "...KFFFFFK...", "...KFFFFFK...", "..KFFFFFFFK..", "..KFFFFFFFK..", ".KFFFFFFFFFK.",
                     ".KFFFFFFFFFK.", "KKKKKKKKKKKKK", "............."};
const Art kBuoy = {"......K......", ".....KRK.....", "....KRRRK....", "....KRRRK....", "...KRRRRRK...",
                   "...KKKKKKK...", "...KRRRRRK...", "..KRRRRRRRK..", "..KRRRRRRRK..", ".KKKKKKKKKKK.",
                   "............." , ".BBB..BBB..BB", "B...BB...BB.."};
const Art kLighthouse = {"....Y...Y....", ".....Y.Y.....", "....KKKKK....", "....KYYYK....", "....KKKKK....",
                         ".....KRK.....", ".....KdK.....", "....KRRRK....", "....KdddK....", "....KRRRK....",
                         "...KdddddK...", "...KRRRRRK...", "..KKKKKKKKK.."};
const Art kMarina = {"......N......", ".....N.N.....", "......N......", "..NNNNNNNNN..", "......N......",
                     "......N......", "......N......", "......N......", "N.....N.....N", "NN....N....NN",
                     ".NN...N...NN.", "..NNNNNNNNN..", "....NNNNN...."};
const Art kObstruction = {"......K......", ".....KYK.....", ".....KYK.....", "....KYYYK....", "....KYKYK....",
                          "...KYYKYYK...", "...KYYKYYK...", "..KYYYKYYYK..", "..KYYYYYYYK..", ".KYYYYKYYYYK.",
                          ".KYYYYYYYYYK.", "KKKKKKKKKKKKK", "............."};
const Art kTrain = {"..KKKKKKKKK..", ".KdddddddddK.", ".KdCCCdCCCdK.", ".KdCCCdCCCdK.", ".KdddddddddK.",
                    ".KdddddddddK.", ".KdRdddddRdK.", ".KdddddddddK.", "..KKKKKKKKK..", "...K.....K...",
                    "..K.......K..", ".KKKKKKKKKKK.", "K.K.K.K.K.K.K"};
const Art kBus = {".KKKKKKKKKKK.", "KOOOOOOOOOOOK", "KOCCOCCOCCOOK", "KOCCOCCOCCOOK", "KOOOOOOOOOOOK",
                  "KOOOOOOOOOOOK", "KOOOOOOOOOOOK", "KdOOOOOOOOOdK", "KKKKKKKKKKKKK", ".KKK.....KKK.",
                  ".KKK.....KKK.", ".............", "............."};
const Art kFerry = {"......K......", "......KK.....", "......KRK....", "......KRRK...", "......KRRRK..",
                    "......K......", "KKKKKKKKKKKKK", ".KdddddddddK.", "..KdddddddK..", "...KKKKKKK...",
                    ".............", ".BB..BB..BB..", "B..BB..BB..BB"};

// 18 x 16 highway shields.
const Art kInterstate = {".KKK..........KKK.", "KRRRKKKKKKKKKKRRRK", "KRRRRRRRRRRRRRRRRK", "KRRRRRRRRRRRRRRRRK",
                         "KKKKKKKKKKKKKKKKKK", "KBBBBBBBBBBBBBBBBK", "KBBBBBBBBBBBBBBBBK", "KBBBBBBBBBBBBBBBBK",
                         "KBBBBBBBBBBBBBBBBK", "KBBBBBBBBBBBBBBBBK", ".KBBBBBBBBBBBBBBK.", ".KBBBBBBBBBBBBBBK.",
                         "..KBBBBBBBBBBBBK..", "...KBBBBBBBBBBK...", "....KKBBBBBBKK....", "......KKKKKK......"};
const Art kNationalRoute = {"KK..KKKKKKKKKK..KK", "KPKKPPPPPPPPPPKKPK", "KPPPPPPPPPPPPPPPPK", "KPPPPPPPPPPPPPPPPK",
                            "KPPPPPPPPPPPPPPPPK", "KPPPPPPPPPPPPPPPPK", "KPPPPPPPPPPPPPPPPK", "KPPPPPPPPPPPPPPPPK",
                            "KPPPPPPPPPPPPPPPPK", "KPPPPPPPPPPPPPPPPK", ".KPPPPPPPPPPPPPPK.", ".KPPPPPPPPPPPPPPK.",
                            "..KPPPPPPPPPPPPK..", "...KPPPPPPPPPPK...", "....KKPPPPPPKK....", "......KKKKKK......"};
const Art kStateRoute = {"......KKKKKK......", "....KKPPPPPPKK....", "..KKPPPPPPPPPPKK..", ".KPPPPPPPPPPPPPPK.",
                         ".KPPPPPPPPPPPPPPK.", "KPPPPPPPPPPPPPPPPK", "KPPPPPPPPPPPPPPPPK", "KPPPPPPPPPPPPPPPPK",
                         "KPPPPPPPPPPPPPPPPK", "KPPPPPPPPPPPPPPPPK", "KPPPPPPPPPPPPPPPPK", ".KPPPPPPPPPPPPPPK.",
                         ".KPPPPPPPPPPPPPPK.", "..KKPPPPPPPPPPKK..", "....KKPPPPPPKK....", "......KKKKKK......"};

// A number plate: a pale yellow plate with a black rim and cut corners.
Art Plate(int width) {
  constexpr int kHeight = 12;
  Art art;
  for (int y = 0; y < kHeight; ++y) {
    std::string row(size_t(width), 'P');
    for (int x = 0; x < width; ++x) {
      const bool edgeX = x == 0 || x == width - 1, edgeY = y == 0 || y == kHeight - 1;
      // A corner lies on both edges, so it is tested before the single edges. Width 12 gives
      // ".KKKKKKKKKK." at the top and bottom and "KPPPPPPPPPPK" in the ten rows between.
      if (edgeX && edgeY) row[size_t(x)] = '.';
      else if (edgeX || edgeY) row[size_t(x)] = 'K';
    }
    art.push_back(row);
  }
  return art;
}

// An image and its mask made from art, column by column, 4 bits a pixel.
struct BuiltSymbol {
  // These vectors own the pixels that image and mask point to, and symbol points to the image and
  // mask of this same object. A copied or moved BuiltSymbol would keep a symbol aimed at the old
  // object, so an element must stay where it was constructed.
  std::vector<uint8_t> imageBytes, maskBytes;
  MapBitmap image, mask;
  MapSymbol symbol;

  explicit BuiltSymbol(const Art& art) {
    // The width comes from the first row alone and the other rows are indexed without a check, so
    // art must have at least one row and all its rows the same length.
    const uint16_t width = uint16_t(art.front().size()), height = uint16_t(art.size());
    image = MapBitmap{4, width, height, nullptr, 0};
    mask = image;
    const size_t columnBytes = MapBitmapColumnBytes(image);
    imageBytes.assign(columnBytes * width, 0);
    maskBytes.assign(columnBytes * width, 0);
    for (uint16_t x = 0; x < width; ++x) {
      for (uint16_t y = 0; y < height; ++y) {
        const char c = art[y][x];
        // A byte holds two pixels of a column, the even row in the high half. Column 0 of the dot
        // reads '.', 'K', 'K', '.', which gives the image bytes 0x03 0x30 and the mask bytes 0xF0
        // 0x0F. The bytes start at zero, so each pixel can be put in with an OR.
        const size_t at = x * columnBytes + y / 2;
        const int shift = y % 2 == 0 ? 4 : 0;
        imageBytes[at] = uint8_t(imageBytes[at] | ColourOf(c) << shift);
        maskBytes[at] = uint8_t(maskBytes[at] | (c == '.' ? kKeepMap : kUnderSymbol) << shift);
      }
    }
    // The pointers are taken after both vectors have their final size; a later resize could leave
    // them dangling.
    image.pixels = imageBytes.data();
    image.size = imageBytes.size();
    mask.pixels = maskBytes.data();
    mask.size = maskBytes.size();
    symbol = MapSymbol{&image, &mask};
  }
};

// The symbols in the order of the point-symbol codes that own them.
enum SymbolSlot : int {
  kDotSlot, kInterstateSlot, kNationalSlot, kStateSlot, kPlateSlot,  // plates take seven slots
  // The plates fill slots 4 to 10, so the major city is 11, the large city 12, the ring 13 and the
  // 13 x 13 symbols 14 to 22.
  kMajorCitySlot = kPlateSlot + 7, kLargeCitySlot, kRingSlot, kFirstThirteenSlot,
  kSlotCount = kFirstThirteenSlot + 9,
};

const std::vector<BuiltSymbol>& Symbols() {
  static const std::vector<BuiltSymbol> symbols = [] {
    // The position of each art in this list is its slot number, so the order here has to follow
    // SymbolSlot.
    std::vector<Art> arts = {kDot, kInterstate, kNationalRoute, kStateRoute};
    // The widths run 12, 16, 20 and so on to 36, one plate for each of the seven slots.
    for (int k = 0; k < 7; ++k) arts.push_back(Plate(12 + 4 * k));
    for (const Art& art : {kMajorCity, kLargeCity, kRing, kAirport, kNavAid, kBuoy, kLighthouse, kMarina,
                           kObstruction, kTrain, kBus, kFerry}) {
      arts.push_back(art);
    }
    std::vector<BuiltSymbol> built;
    // Reserving the full count keeps emplace_back from reallocating, which would move the elements
    // and break the pointers inside them. Returning the vector hands over its buffer, so the
    // elements stay in place then too.
    built.reserve(arts.size());
    for (const Art& art : arts) built.emplace_back(art);
    return built;
  }();
  return symbols;
}

// The slot of each point-symbol code, -1 for none.
constexpr std::array<int8_t, 34> kSlotOfCode = {
    -1,                                                          // 0
    kDotSlot,                                                    // 1
    kInterstateSlot, kNationalSlot, kStateSlot,                  // 2..4 (2 interstate, 3 national, 4 state)
    kPlateSlot, kPlateSlot + 1, kPlateSlot + 2, kPlateSlot + 3,  // 5..8
    kPlateSlot + 4, kPlateSlot + 5, kPlateSlot + 6,              // 9..11
    kMajorCitySlot,                                              // 12
    kLargeCitySlot, kRingSlot, kDotSlot,                         // 13..15
    kFirstThirteenSlot, kFirstThirteenSlot + 1, kFirstThirteenSlot + 2, kFirstThirteenSlot + 3,
    kFirstThirteenSlot + 4, kFirstThirteenSlot + 5, kFirstThirteenSlot + 6, kFirstThirteenSlot + 7,
    kFirstThirteenSlot + 8,                                      // 16..24
    kDotSlot,                                                    // 25
    -1, -1,                                                      // 26, 27
    kDotSlot, kRingSlot,                                         // 28 (as 1), 29 (as 14)
    -1, -1, -1, -1,                                              // 30..33
};
// This checks the count of the enum, 23 slots. A new symbol also needs its art at the matching
// place in Symbols().
static_assert(kSlotCount == 4 + 7 + 3 + 9);

}  // namespace

// Code 7, for example, maps to kPlateSlot + 2, slot 6, which is the plate of width 20. Codes that
// share a slot, such as 1, 15, 25 and 28, get the same pointer.
const MapSymbol* BuiltInPointSymbol(uint32_t code) {
  // The size test comes first, so a code past the table is never used as an index.
  if (code >= kSlotOfCode.size() || kSlotOfCode[code] < 0) return nullptr;
  // The symbol belongs to the static list; the caller must not free it.
  return &Symbols()[size_t(kSlotOfCode[code])].symbol;
}

}  // namespace ostrel
