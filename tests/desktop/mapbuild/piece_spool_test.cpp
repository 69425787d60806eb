// The street pieces' spool: every piece read back as it was written, any
// choice of them, the pieces of a town spooled as they are cut the same as
// cut in memory, and a folder where it cannot be made told as such.
#include "desktop/mapbuild/piece_spool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/mapbuild/build_state.h"
#include "desktop/osm/osm_extract_reader.h"
#include "tests/desktop/osm/osm_town_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using desktop::AddressPiece;
using desktop::HouseOnSegment;
using desktop::LonLat;
using desktop::Parity;
using desktop::Street;
using desktop::mapbuild::DetailContent;
using desktop::mapbuild::PieceSpool;
using desktop::mapbuild::StreetPiece;
using desktop::mapbuild::StreetPieces;

// Pieces of every form: plain, with houses on both sides (letters, an
// interpolated house, a number's text longer than a short string keeps),
// a single point, none; each piece's points unlike the others'.
StreetPieces SpoolFixturePieces(const Street& a, const Street& b) {
  StreetPieces pieces;
  // Even pieces take street a and odd ones b, so pieces 1 and 3, the two given houses below, both
  // belong to b; the other four keep null ranges.
  for (int k = 0; k < 6; ++k) {
    StreetPiece& piece = pieces.emplace_back();
    piece.street = k % 2 == 0 ? &a : &b;
    // Pieces 0 to 3 get 2, 3, 4 and 5 points, piece 4 a single one and piece 5 none, so a reader
    // that takes one piece's length for another's is caught.
    const int points = k == 4 ? 1 : k == 5 ? 0 : 2 + k;
    // The latitude step of 3.3e-7 degree is finer than a float can hold near 46.5, so points
    // narrowed on their way through the disk would compare unequal.
    for (int i = 0; i < points; ++i) piece.points.push_back({14.5 + k * 0.001 + i * 1e-5, 46.5 - i * 3.3e-7});
    // The box lies away from the points for most pieces, so it has to be kept as given; one worked
    // out again from the points would differ.
    piece.box = {{14.5 + k, 46.0}, {14.6 + k, 46.1}};
  }
  auto ranges = std::make_unique<AddressPiece>();
  ranges->sides[0] = {Parity::kEven, 2, 14, "", false, {}};
  ranges->sides[0].houses = {{"2", 2, 0.0, {14.5, 46.5}, false},
                             {"14 Hinterhaus und Nebengebaeude", 14, 0.75, {14.5001, 46.5002}, true}};
  // A lettered side: first and last hold the character codes of A and C, and the prefix 12
  // completes them to 12A and 12C.
  ranges->sides[1] = {Parity::kMixed, 'A', 'C', "12", true, {}};
  ranges->sides[1].houses = {{"12A", 12, 0.125, {14.5003, 46.4999}, false}, {"12C", 12, 1.0, {14.5004, 46.4998}, false}};
  ranges->worstMetres = 3.25;
  pieces[1].ranges = std::move(ranges);
  auto oneSide = std::make_unique<AddressPiece>();
  // Side 0 stays as default constructed, so a piece with houses on one side only is covered too.
  oneSide->sides[1] = {Parity::kOdd, 7, 7, "", false, {{"7", 7, 0.5, {14.502, 46.5}, false}}};
  pieces[3].ranges = std::move(oneSide);
  return pieces;
}

// Streets are compared by address, so both pieces must come from the same Street objects, and
// those must outlive them.
void ExpectSamePiece(const StreetPiece& got, const StreetPiece& want) {
  EXPECT_EQ(got.street, want.street);
  EXPECT_EQ(got.points, want.points);
  EXPECT_EQ(got.box, want.box);
  // A fatal check leaves only this function, not the calling test; it keeps the lines below from
  // following a null pointer when just one of the two has ranges.
  ASSERT_EQ(got.ranges == nullptr, want.ranges == nullptr);
  if (want.ranges == nullptr) return;
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const desktop::PieceSide &g = got.ranges->sides[s], &w = want.ranges->sides[s];
    EXPECT_EQ(g.parity, w.parity);
    EXPECT_EQ(g.first, w.first);
    EXPECT_EQ(g.last, w.last);
    EXPECT_EQ(g.letterPrefix, w.letterPrefix);
    EXPECT_EQ(g.letters, w.letters);
    EXPECT_EQ(g.houses, w.houses);
  }
  EXPECT_EQ(got.ranges->worstMetres, want.ranges->worstMetres);
  EXPECT_TRUE(got.ranges->points.empty());
}

TEST(PieceSpoolTest, AnyChoiceOfPiecesReadsBackAsWritten) {
  testing::TestRoot root;
  Street a, b;
  a.name.base = "Hauptstrasse";
  const StreetPieces original = SpoolFixturePieces(a, b);
  // Put empties the list it is given, so a second, equal list is handed over and the first stays
  // for comparing.
  StreetPieces pieces = SpoolFixturePieces(a, b);
  PieceSpool spool(root.Internal());
  spool.Put(pieces);
  EXPECT_TRUE(pieces.empty()) << "the pieces wait on the disk";
  // One spool serves all the choices in turn, stepping back to earlier pieces between them, so
  // reading must not use a piece up. Results follow the choice's order: for {1, 3}, back[1] is
  // piece 3.
  const std::vector<std::vector<size_t>> choices = {{}, {0}, {1}, {5}, {1, 3}, {0, 2, 4}, {0, 1, 2, 3, 4, 5}, {3, 4, 5}};
  for (const std::vector<size_t>& choice : choices) {
    SCOPED_TRACE(::testing::PrintToString(choice));
    const StreetPieces back = spool.Get(choice);
    ASSERT_EQ(back.size(), choice.size());
    for (size_t k = 0; k < choice.size(); ++k) ExpectSamePiece(back[k], original[choice[k]]);
  }
  // The spool is still open here, so the folder is seen empty while its pieces can be read.
  EXPECT_TRUE(std::filesystem::is_empty(root.Internal())) << "the spool has no name in the folder";
}

TEST(PieceSpoolTest, PiecesSpooledAsTheyAreCutReadBackAsCutInMemory) {
  const desktop::OsmReadResult read = desktop::ReadOsmExtractFromMemory(testing::RivertonXml(), "riverton.osm");
  ASSERT_EQ(read.failure.error, desktop::OsmReadError::kNone) << read.failure.message;
  const desktop::MapBuildOptions options;
  const desktop::MapBuildProgress progress;
  const desktop::mapbuild::BuildState state{read.model, nullptr, options, progress, {}, 0, nullptr};
  const StreetPieces inMemory = desktop::mapbuild::CutStreets(state);
  size_t ranged = 0;
  for (const StreetPiece& piece : inMemory) ranged += piece.ranges != nullptr;
  // Without a piece that has houses, the comparisons below would pass with the ranges never tried.
  ASSERT_GT(ranged, 0u) << "pieces with houses go through the spool";
  testing::TestRoot root;
  PieceSpool spool(root.Internal());
  const StreetPieces cut = desktop::mapbuild::CutStreets(state, &spool);
  ASSERT_EQ(cut.size(), inMemory.size());
  std::vector<size_t> all;
  for (size_t i = 0; i < cut.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cut[i].street, inMemory[i].street) << "the street stays for the split";
    EXPECT_EQ(cut[i].box, inMemory[i].box) << "the box stays for the split";
    // Unlike Put, cutting into a spool leaves the list its entries; an entry's index is also the
    // number Get takes.
    EXPECT_TRUE(cut[i].points.empty() && cut[i].ranges == nullptr) << "points and houses wait on the disk";
    all.push_back(i);
  }
  const StreetPieces back = spool.Get(all);
  ASSERT_EQ(back.size(), inMemory.size());
  for (size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSamePiece(back[i], inMemory[i]);
  }
  // Neighbours first, then jumps: of 100 pieces these would be 1, 2, 50 and 99, the last one
  // included.
  const std::vector<size_t> some = {1, 2, all.size() / 2, all.size() - 1};
  const StreetPieces chosen = spool.Get(some);
  ASSERT_EQ(chosen.size(), some.size());
  for (size_t k = 0; k < some.size(); ++k) ExpectSamePiece(chosen[k], inMemory[some[k]]);
}

TEST(PieceSpoolTest, AFolderWhereItCannotBeMadeIsToldNamingIt) {
  testing::TestRoot root;
  // Only the root exists; this folder below it is never created, so the constructor has to throw.
  const std::filesystem::path missing = root.Internal() / "missing";
  try {
    PieceSpool spool(missing);
    FAIL() << "made in a folder that is not there";
  } catch (const desktop::mapbuild::Refused& refused) {
    EXPECT_TRUE(refused.cannotWrite);
    EXPECT_NE(refused.why.find(missing.string()), std::string::npos) << refused.why;
  }
}

TEST(PieceSpoolTest, AMapsContentIsNumberedAsThePiecesItDraws) {
  DetailContent content;
  content.pieces = {3, 8, 20};
  content.nearby.pieces = {1, 9};
  content.areas = {4, 7};
  // The numbers of both lists below merged in rising order; a piece's position here is its new
  // number.
  const std::vector<size_t> drawn = {1, 3, 8, 9, 20};
  const DetailContent local = desktop::mapbuild::WithPiecesOf(content, drawn);
  // 3, 8 and 20 stand at positions 1, 2 and 4 of the drawn list; likewise the nearby 1 and 9
  // become 0 and 3.
  EXPECT_EQ(local.pieces, (std::vector<size_t>{1, 2, 4}));
  EXPECT_EQ(local.nearby.pieces, (std::vector<size_t>{0, 3}));
  EXPECT_EQ(local.areas, content.areas) << "only the pieces are the spool's";
}

}  // namespace
}  // namespace ostrel
