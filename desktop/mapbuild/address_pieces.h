// A street segment cut into the pieces that the street table's house-number
// ranges can place houses on. The program puts a house number at the
// fraction (n - first) / (last - first) of its segment's line, one range a
// side: a segment whose houses do not stand evenly from end to end is cut
// at a house's foot, so that each piece's ranges put every house within a
// few metres of its foot.
//
// A side of a piece holds numbers of one form: plain numbers ("12") or one
// number with letters ("12A" .. "12F", the letters as the range); other
// forms ("3-1", "12/2") and numbers past 65535 are left out and counted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/osm/osm_model.h"

namespace ostrel::desktop {

struct PieceSide {
  Parity parity = Parity::kUndefined;
  uint32_t first = 0, last = 0;   // the numbers (letters: their codes) at the piece's ends
  std::string letterPrefix;       // the number before the letters when the side has letters
  bool letters = false;
  std::vector<HouseOnSegment> houses;  // by place along the piece
};

struct AddressPiece {
  std::vector<LonLat> points;
  PieceSide sides[2];  // left (the street table's first side), right
  double worstMetres = 0;  // the largest distance of a house from where its range puts it
};

struct AddressCut {
  std::vector<AddressPiece> pieces;
  uint32_t leftOut = 0;  // houses of a form the ranges cannot hold
};

// streetNumbers: the plain numbers of all the street's houses (a range
// reaches past its houses to the piece's ends only where it takes none of
// them); toleranceMetres: the most a house may stand from where its range
// puts it before the segment is cut there; shortestMetres: no piece is
// shorter.
AddressCut CutForAddresses(const StreetSegment& segment, const std::vector<uint32_t>& streetNumbers = {},
                           double toleranceMetres = 4, double shortestMetres = 3);

// A piece whose houses all stand on its right turned round (its points
// reversed, its sides exchanged, its range from the new first point on), so
// that they stand on the first side of the street table: the address
// search proposes the first side's numbers, and a side without houses has
// none to propose. Any other piece stays as it is, and so does a piece
// whose range holds one number (the program puts it at the first point).
void TurnToItsHouses(AddressPiece& piece);

// The plain numbers of a street's houses, sorted, for CutForAddresses.
std::vector<uint32_t> StreetNumbers(const Street& street);

// Metres between two nearby positions.
double MetresBetween(LonLat a, LonLat b);

}  // namespace ostrel::desktop
