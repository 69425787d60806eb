/*
 * Holds the fixed places behind position entry by region and answers two bounds-checked look-ups
 * over them. One flat array keeps the manual entry, the regions and their areas; a second one
 * gives, for each region, the slice of the first that holds its areas. A caller passes a chosen
 * record's index to GetRegionAreas and walks the returned range with GetRegionRecord. The two
 * arrays are tied together by position alone, so moving, adding or removing a record in one calls
 * for a matching change in the other. Both are constant, so the look-ups share no changing state.
 */
#include "ui/region/startup_region_table.h"

#include <array>

namespace ostrel {
namespace {

// Shorthand for one record: name, latitude north positive, longitude east positive, as in
// Australia's -25, 135. A name of 11 characters and its NUL fill the 12-byte field; a longer one
// does not compile. An extra record does not compile either, because the array size is fixed, but
// a missing one does: the last record would then be zero-filled, with an empty name at 0, 0. Names
// are not unique, so the index identifies a place: Georgia is both a state at 33, -83 and a
// country at 42, 44, and Greenland stands under Americas and Atlantic.
#define R(name, lat, lon) {name, lat, lon}
// Names blank-padded to 11 characters.
constexpr RegionRecord kRecords[kRegionRecordCount] = {
    R("Enter Coord", 0, 0),
    R("USA        ", 40, -100), R("Americas   ", 10, -80), R("Europe     ", 45, 15), R("Asia East  ", 30, 115),
    R("Asia West  ", 30, 60), R("Australia  ", -25, 135), R("Africa     ", 5, 20), R("Pacific    ", 0, -170),
    R("Atlantic   ", 30, -40),
    // USA
    R("Alabama    ", 33, -87), R("Alaska     ", 64, -150), R("Arizona    ", 34, -112), R("Arkansas   ", 35, -92),
    R("California ", 37, -120), R("Colorado   ", 39, -105), R("Connecticut", 42, -73), R("Delaware   ", 39, -75),
    R("Florida    ", 28, -82), R("Georgia    ", 33, -83), R("Hawaii     ", 21, -157), R("Idaho      ", 44, -114),
    R("Illinois   ", 40, -89), R("Indiana    ", 40, -86), R("Iowa       ", 42, -93), R("Kansas     ", 38, -98),
    R("Kentucky   ", 37, -85), R("Louisiana  ", 31, -92), R("Maine      ", 45, -69), R("Maryland   ", 39, -77),
    R("Mass.      ", 42, -72), R("Michigan   ", 44, -85), R("Minnesota  ", 46, -94), R("Mississippi", 33, -90),
    R("Missouri   ", 38, -92), R("Montana    ", 47, -110), R("Nebraska   ", 41, -100), R("Nevada     ", 39, -117),
    R("New Hamp.  ", 44, -71), R("New Jersey ", 40, -75), R("New Mexico ", 34, -106), R("New York   ", 43, -75),
    R("N. Carolina", 35, -79), R("N. Dakota  ", 47, -100), R("Ohio       ", 40, -83), R("Oklahoma   ", 35, -97),
    R("Oregon     ", 44, -121), R("PA.        ", 41, -78), R("Puerto Rico", 18, -66), R("Rhode Is.  ", 42, -72),
    R("S. Carolina", 34, -81), R("S. Dakota  ", 44, -100), R("Tennessee  ", 36, -86), R("Texas      ", 31, -99),
    R("Utah       ", 39, -112), R("Vermont    ", 44, -73), R("Virginia   ", 38, -79), R("Washington ", 47, -121),
    R("W. Virginia", 39, -81), R("Wisconsin  ", 44, -90), R("Wyoming    ", 43, -108),
    // Americas
    R("Alberta    ", 55, -115), R("Brit. Colum", 54, -125), R("Manitoba   ", 55, -98), R("New Bruns. ", 46, -66),
    R("Newfound.  ", 53, -60), R("NW Terr.   ", 64, -120), R("Nova Scotia", 45, -63), R("Ontario    ", 50, -85),
    R("P.E.I.     ", 46, -63), R("Quebec     ", 52, -72), R("Saskat.    ", 54, -106), R("Yukon      ", 63, -135),
    R("Greenland  ", 72, -40), R("Mexico N.  ", 27, -105), R("Mexico S.  ", 19, -97), R("Bahamas    ", 24, -77),
    R("Cuba       ", 22, -79), R("Jamaica    ", 18, -77), R("L. Antilles", 15, -61), R("Puerto Rico", 18, -66),
    R("West Indies", 18, -70), R("Central Am.", 14, -87), R("Argentina N", -28, -63), R("Argentina S", -43, -68),
    R("Bolivia    ", -17, -65), R("Brazil N.  ", -3, -60), R("Brazil E.  ", -10, -40), R("Brazil S.  ", -25, -50),
    R("Brazil W.  ", -10, -63), R("Chile N.   ", -23, -69), R("Chile S.   ", -40, -72), R("Colombia   ", 4, -73),
    R("Ecuador    ", -2, -78), R("Fr. Guiana ", 4, -53), R("Guyana     ", 5, -59), R("Paraguay   ", -23, -58),
    R("Peru       ", -10, -75), R("Suriname   ", 4, -56), R("Uruguay    ", -33, -56), R("Venezuela  ", 7, -66),
    // Europe
    R("Albania    ", 41, 20), R("Andorra    ", 43, 1), R("Armenia    ", 40, 45), R("Austria    ", 47, 14),
    R("Azerbaijan ", 40, 48), R("Belarus    ", 53, 28), R("Belgium    ", 51, 4), R("Bos And Her", 44, 18),
    R("Bulgaria   ", 43, 25), R("Croatia    ", 45, 16), R("Cyprus     ", 35, 33), R("Czech Rep. ", 50, 15),
    R("Denmark    ", 56, 10), R("Estonia    ", 59, 26), R("Finland    ", 63, 26), R("France     ", 47, 2),
    R("Georgia    ", 42, 44), R("Germany    ", 51, 10), R("Greece     ", 39, 22), R("Hungary    ", 47, 19),
    R("Iceland    ", 65, -19), R("Ireland    ", 53, -8), R("Italy      ", 43, 12), R("Latvia     ", 57, 25),
    R("Liech.     ", 47, 10), R("Lithuania  ", 55, 24), R("Luxembourg ", 50, 6), R("Macedonia  ", 42, 22),
    R("Malta      ", 36, 14), R("Moldova    ", 47, 29), R("Monaco     ", 44, 7), R("Netherlands", 52, 5),
    R("N. Cyprus  ", 35, 34), R("Norway     ", 62, 10), R("Poland     ", 52, 19), R("Portugal   ", 40, -8),
    R("Romania    ", 46, 25), R("Russia Cent", 55, 40), R("Russia NE  ", 65, 150), R("Russia NW  ", 64, 40),
    R("Russia SE  ", 50, 130), R("Russia SW  ", 47, 42), R("Russia Ural", 58, 60), R("San Marino ", 44, 12),
    R("Slovakia   ", 49, 19), R("Slovenia   ", 46, 15), R("Spain      ", 40, -4), R("Sweden     ", 62, 15),
    R("Switzerland", 47, 8), R("Turkey     ", 39, 35), R("Ukraine    ", 49, 32), R("United King", 54, -2),
    R("Yugoslavia ", 44, 21),
    // Asia East
    R("Burma      ", 21, 96), R("Cambodia   ", 13, 105), R("China NE   ", 43, 125), R("China SE   ", 27, 113),
    R("China W    ", 35, 90), R("Hong Kong  ", 22, 114), R("Indonesia E", -4, 130), R("Indonesia W", -2, 110),
    R("Japan      ", 36, 138), R("Korea      ", 37, 127), R("Laos       ", 18, 103), R("Malaysia   ", 4, 102),
    R("Mongolia E ", 47, 110), R("Mongolia W ", 47, 96), R("P.New Guine", -6, 145), R("Philippines", 12, 122),
    R("Singapore  ", 1, 104), R("Taiwan     ", 24, 121), R("Thailand   ", 15, 101), R("Vietnam    ", 16, 107),
    // Asia West
    R("Afghanistan", 34, 66), R("Bahrain    ", 26, 51), R("Bangladesh ", 24, 90), R("Bhutan     ", 27, 90),
    R("India N.   ", 27, 79), R("India S.   ", 15, 77), R("Iran       ", 32, 53), R("Iraq       ", 33, 44),
    R("Israel     ", 31, 35), R("Jordan     ", 31, 36), R("Kazakh.East", 48, 75), R("Kazakh.West", 48, 58),
    R("Kuwait     ", 29, 48), R("Kyrgyzstan ", 41, 75), R("Lebanon    ", 34, 36), R("Nepal      ", 28, 84),
    R("Oman       ", 21, 57), R("Pakistan   ", 30, 70), R("Qatar      ", 25, 51), R("Saudi Arabi", 24, 45),
    R("Sri Lanka  ", 8, 81), R("Syria      ", 35, 38), R("Tajikistan ", 39, 71), R("Turkmenista", 39, 59),
    R("U.A.E.     ", 24, 54), R("Uzbekistan ", 41, 64), R("Yemen      ", 15, 48),
    // Australia
    R("New S.Wales", -32, 147), R("North.Terr.", -20, 133), R("Queensland ", -22, 144), R("South Aust.", -30, 135),
    R("Tasmania   ", -42, 147), R("Victoria   ", -37, 144), R("West. Aust.", -26, 121),
    // Africa
    R("Algeria    ", 28, 3), R("Angola     ", -12, 18), R("Benin      ", 9, 2), R("Botswana   ", -22, 24),
    R("Burkina Fas", 12, -2), R("Cameroon   ", 6, 12), R("Cent.Af.Rep", 7, 21), R("Chad       ", 15, 19),
    R("Congo      ", -1, 15), R("Cote D'IV. ", 8, -5), R("Djibouti   ", 12, 43), R("Egypt      ", 27, 30),
    R("Equa.Guinea", 2, 10), R("Eritrea    ", 15, 39), R("Ethiopia   ", 9, 39), R("Gabon      ", -1, 12),
    R("Gambia     ", 13, -15), R("Ghana      ", 8, -1), R("Guinea     ", 10, -11), R("Guinea-Biss", 12, -15),
    R("Kenya      ", 0, 38), R("Lesotho    ", -30, 28), R("Liberia    ", 6, -9), R("Libya      ", 27, 17),
    R("Madagascar ", -19, 47), R("Malawi     ", -13, 34), R("Mali       ", 17, -4), R("Mauritania ", 20, -10),
    R("Morocco    ", 32, -6), R("Mozambique ", -18, 35), R("Namibia    ", -22, 17), R("Niger      ", 17, 8),
    R("Nigeria    ", 9, 8), R("Rwanda     ", -2, 30), R("Senegal    ", 14, -14), R("Sierra Leon", 8, -12),
    R("Somalia    ", 6, 46), R("South Af.  ", -29, 24), R("Sudan      ", 15, 30), R("Swaziland  ", -26, 31),
    R("Tanzania   ", -6, 35), R("Togo       ", 8, 1), R("Tunisia    ", 34, 9), R("Uganda     ", 1, 32),
    R("W. Sahara  ", 24, -13), R("Zaire      ", -3, 23), R("Zambia     ", -14, 27), R("Zimbabwe   ", -19, 30),
    // Pacific
    R("Chatam Is. ", -44, -176), R("Easter Is. ", -27, -109), R("Fiji       ", -18, 178), R("Galapagos I", -1, -91),
    R("Guadalcanal", -9, 160), R("Guam Is.   ", 13, 145), R("Hawaiian Is", 21, -157), R("Iwo Jima   ", 25, 141),
    R("Kiribati   ", 1, 173), R("Line Is.   ", 2, -157), R("Mariana Is.", 15, 146), R("Marquesas I", -9, -140),
    R("Marshall Is", 7, 171), R("Micronesia ", 7, 158), R("Midway Is. ", 28, -177), R("Nauru      ", -1, 167),
    R("New Zealand", -41, 174), R("New Caledon", -21, 165), R("Norfolk Is.", -29, 168), R("N. Cook Is.", -10, -161),
    R("Palau Is.  ", 7, 134), R("Phoenix Is.", -4, -172), R("Pitcairn   ", -25, -130), R("Samoa Is.  ", -14, -172),
    R("Solomons   ", -8, 159), R("S. Cook Is.", -21, -160), R("Tahiti     ", -18, -149), R("Tokelau    ", -9, -172),
    R("Tonga      ", -21, -175), R("Tuvalu     ", -8, 179), R("Vanuatu    ", -16, 167), R("Wake       ", 19, 167),
    R("Wallis     ", -13, -176),
    // Atlantic
    R("Ascension  ", -8, -14), R("Azores     ", 38, -28), R("Bermuda    ", 32, -65), R("Cape Verde ", 16, -24),
    R("Faeroe Is. ", 62, -7), R("Falkland Is", -52, -59), R("Greenland  ", 72, -40), R("Iceland    ", 65, -19),
    R("St. Helena ", -16, -6),
};
#undef R

// Entry k belongs to region record k + 1, in the order of records 1..9. The ranges follow one
// another without a gap: USA starts at 10 and has 51 areas, so Americas starts at 61, and
// Atlantic's 289 + 9 ends at 298, the record count. Nothing here checks this at compile time.
// Adding one area to Europe, for example, means raising its count from 53 to 54, adding 1 to the
// first record of the six ranges after it, and raising kRegionRecordCount to 299; otherwise later
// regions would list a neighbour's areas.
constexpr std::array<RegionAreas, kRegionCount> kAreas = {{
    {10, 51}, {61, 40}, {101, 53}, {154, 20}, {174, 27}, {201, 7}, {208, 48}, {256, 33}, {289, 9},
}};

}  // namespace

// Checks both ends, so a negative index and 298 both give null, and a caller may pass a row id
// minus one without testing it first. The pointer leads into the constant table: it stays valid
// for the whole run, and the caller must not delete it. Index 10 is Alabama, the first area, and
// 297 is St. Helena, the last.
const RegionRecord* GetRegionRecord(int index) {
  return index >= 0 && index < kRegionRecordCount ? &kRecords[index] : nullptr;
}

// Regions count from 1 and the array from 0, so region 3 (Europe) reads kAreas[2] and gets records
// 101..153, Albania to Yugoslavia. Index 0, the manual entry, and the index of an area such as 101
// both give a count of 0. RegionScreen::Choose relies on this to tell a final choice from a region
// that still has to be opened. Test the count for this, since the first record of 0 in the empty
// result is itself a valid index.
RegionAreas GetRegionAreas(int region) {
  return region >= 1 && region <= kRegionCount ? kAreas[region - 1] : RegionAreas{0, 0};
}

}  // namespace ostrel
