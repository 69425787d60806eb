// The cut of a street segment for its house-number ranges: which forms a
// side's range holds, and where the cut falls.
#include "desktop/mapbuild/address_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ostrel::desktop {
namespace {

// A segment 200 m east along 46.5 N with houses on its left side at the
// given metres.
StreetSegment Segment(const std::vector<std::pair<std::string, double>>& houses) {
  StreetSegment s;
  const double metresPerDegree = 111320 * 0.68835;  // cos(46.5)
  s.points = {{14.5, 46.5}, {14.5 + 200 / metresPerDegree, 46.5}};
  for (const auto& [text, metres] : houses) {
    HouseOnSegment h;
    h.text = text;
    h.fraction = metres / 200;
    s.left.houses.push_back(h);
  }
  return s;
}

struct FormCase {
  std::vector<std::pair<std::string, double>> houses;
  size_t pieces;
  uint32_t leftOut;
  Parity parity;  // of the first piece's left side
  bool letters;
};

TEST(AddressPiecesTest, ASidesRangeHoldsOneFormAndEveryHouseStandsWithinTheTolerance) {
  const FormCase cases[] = {
      // Evenly spaced from end to end: one piece.
      {{{"2", 0}, {"4", 100}, {"6", 200}}, 1, 0, Parity::kEven, false},
      // Starting 60 m in: cut at the first house, the piece before holds none.
      {{{"1", 60}, {"3", 130}, {"5", 200}}, 2, 0, Parity::kUndefined, false},
      // Letters after one number keep their own piece.
      {{{"12A", 0}, {"12B", 100}, {"12C", 200}}, 1, 0, Parity::kMixed, true},
      // Entrances and numbers past a range word's 16 bits are left out.
      {{{"2", 0}, {"3-1", 100}, {"70000", 150}, {"6", 200}}, 1, 2, Parity::kEven, false},
      // A number out of order is cut off into a piece of its own.
      {{{"2", 0}, {"40", 100}, {"6", 200}}, 2, 0, Parity::kEven, false},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.houses.front().first + " .. " + c.houses.back().first);
    const AddressCut cut = CutForAddresses(Segment(c.houses));
    EXPECT_EQ(cut.pieces.size(), c.pieces);
    EXPECT_EQ(cut.leftOut, c.leftOut);
    ASSERT_FALSE(cut.pieces.empty());
    EXPECT_EQ(cut.pieces[0].sides[0].parity, c.parity);
    EXPECT_EQ(cut.pieces[0].sides[0].letters, c.letters);
    // Every house in a piece (one where two pieces meet may be in both).
    std::set<std::string> houses;
    for (const AddressPiece& piece : cut.pieces) {
      EXPECT_LE(piece.worstMetres, 4.0);
      for (const HouseOnSegment& h : piece.sides[0].houses) houses.insert(h.text);
      EXPECT_TRUE(piece.sides[1].houses.empty());
    }
    EXPECT_EQ(houses.size() + c.leftOut, c.houses.size());
    // The pieces run on from one another over the whole segment.
    EXPECT_EQ(cut.pieces.front().points.front(), Segment(c.houses).points.front());
    EXPECT_EQ(cut.pieces.back().points.back(), Segment(c.houses).points.back());
    for (size_t i = 1; i < cut.pieces.size(); ++i)
      EXPECT_EQ(cut.pieces[i].points.front(), cut.pieces[i - 1].points.back());
  }
}

TEST(AddressPiecesTest, ARangeReachesPastItsHousesToThePiecesEndsOnlyWhereItTakesNoOtherHouse) {
  // Even numbers every 20 m from 20 m to 180 m: the range 0 .. 20 puts
  // every house at its foot without a cut.
  std::vector<std::pair<std::string, double>> houses;
  std::vector<uint32_t> numbers;
  for (int n = 2; n <= 18; n += 2) {
    houses.push_back({std::to_string(n), 10.0 * n});
    numbers.push_back(uint32_t(n));
  }
  const AddressCut alone = CutForAddresses(Segment(houses), numbers);
  ASSERT_EQ(alone.pieces.size(), 1u);
  EXPECT_EQ(alone.pieces[0].sides[0].first, 0u);
  EXPECT_EQ(alone.pieces[0].sides[0].last, 20u);
  EXPECT_LE(alone.pieces[0].worstMetres, 0.01);
  // Where the street's next segment holds 20, this range stops at 18 and
  // the segment is cut at its last house.
  numbers.push_back(20);
  const AddressCut beside = CutForAddresses(Segment(houses), numbers);
  ASSERT_EQ(beside.pieces.size(), 2u);
  EXPECT_EQ(beside.pieces[0].sides[0].first, 0u);
  EXPECT_EQ(beside.pieces[0].sides[0].last, 18u);
  EXPECT_TRUE(beside.pieces[1].sides[0].houses.empty());
  for (const AddressPiece& piece : beside.pieces) {
    EXPECT_LE(piece.worstMetres, 4.0);
    if (!piece.sides[0].houses.empty()) {
      EXPECT_LE(std::max(piece.sides[0].first, piece.sides[0].last), 18u);
    }
  }
}

}  // namespace
}  // namespace ostrel::desktop
