// The detail content and its split: the streets cut into their pieces with
// the house-number ranges, and everything the detail maps hold split in
// halves of its box until every part keeps the limits of the map files
// (MapBuildOptions) at the detail map's layers of the plan.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "desktop/mapbuild/address_pieces.h"
#include "desktop/mapbuild/build_state.h"

namespace ostrel::desktop::mapbuild {

class PieceSpool;

// A street segment's piece: one line object and one street record. Its
// points and ranges stand apart, so that a detail map that has drawn its
// pieces lets them go whole (empty from there on). Only a piece with a
// house on a side keeps its ranges: they are most of a piece's size, and
// most pieces of a region have none.
struct StreetPiece {
  const Street* street;
  std::vector<LonLat> points;
  std::unique_ptr<AddressPiece> ranges;  // null without houses; its points are in `points`
  LonLatBox box;
};
// A deque: a large extract's million pieces grow without a vector's spare
// half and without its copy on growth.
using StreetPieces = std::deque<StreetPiece>;

// Objects of the model and the pieces, by their indexes (ascending).
struct ContentLists {
  std::vector<size_t> pieces, areas, lines, places, pois;
};

// What one detail map holds: its own objects, those whose box's centre lies
// in its cell, and the nearby objects of the maps beside it that a view
// centred in its cell reaches (view_reach.h); the cell is its own part of
// the region, the box the program draws the map in (BND_BOX). The cells of
// a set's maps tile the region.
struct DetailContent : ContentLists {
  ContentLists nearby;
  LonLatBox cell;
};

// Every segment of the model's streets cut into its pieces (reported as
// "streets", with the "houses left out"); a model handed over
// (BuildState::releasable) lets each street's segments go once cut. With a
// spool, each piece goes to it as it is cut (PieceSpool::Add): the pieces
// returned keep their streets and boxes, no points nor ranges.
StreetPieces CutStreets(const BuildState& state, PieceSpool* spool = nullptr);

// Everything of the model the detail maps take, in one cell: the box of it
// all on whole 1/64 degrees (a map's frame's).
DetailContent AllContent(const OsmModel& model, const StreetPieces& pieces);

// The box of everything a content holds, its nearby objects too.
LonLatBox ContentBox(const OsmModel& model, const StreetPieces& pieces, const DetailContent& content);

// The content split in halves of its cell (across its longer side) until
// every part keeps the limits, its nearby objects counted; refused when a
// part cannot be split further. Each part's nearby objects are found.
std::vector<DetailContent> SplitContent(const BuildState& state, const StreetPieces& pieces,
                                        const DetailContent& content);

// The lists of a content with its nearby objects, each merged in ascending
// order: what its map draws.
ContentLists Drawn(const DetailContent& content);

}  // namespace ostrel::desktop::mapbuild
