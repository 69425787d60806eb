// The shape points that carry a line's name (a street's, a river's). The
// map's draw loop offers a line's name only along its pieces from the
// second point to the third (the fourth to the fifth, and so on; never
// from the first point), fitted about the piece's middle, and writes it
// straight: a name shows whole where such a piece is long enough on the
// screen (at least half the name's width). A winding street drawn from
// many short pieces would carry no name, so the line's straight stretches
// are found (its points within a tolerance of the chord between two of
// them), and the longest of them, spaced apart along the line, are made
// such pieces: the name stands on a straight stretch of the line, the
// longest first, and a line offers it on more than one stretch where the
// labeller may find one of them crossed by another name.
//
// The draw loop leaves out a point within a pixel of the one before it,
// which would move every later piece off its place, so no two points of a
// named line lie closer than the rule's gap (more than two pixels at the
// last level the line is drawn at): of two that would, the one whose loss
// bends the line least goes. Points are added on the line, and others left
// out only where they lie within the tolerance of a named stretch's chord
// or within the gap of a neighbour, so the line keeps its course.
#pragma once
#include <cstddef>
#include <vector>

#include "desktop/osm/osm_model.h"

namespace ostrel::desktop {

// How a line offers its name.
struct NameRule {
  // A stretch is straight while the line's points lie within this many
  // metres of the chord between its ends (they are left out where the
  // stretch carries the name).
  double tolerance = 0;
  // A straight stretch shorter than this many metres carries no name.
  double least = 0;
  // The part of a straight stretch about its middle that its piece takes
  // (below 1).
  double share = 0.5;
  // A stretch longer than one and a half pieces carries pieces of this
  // many metres, their middles spread evenly a piece and a gap apart or
  // more (0: one piece a stretch).
  double piece = 0;
  // The least distance of two points of the line in metres: more than two
  // pixels at the last level the line is drawn at, so that the draw loop
  // keeps every point and the pieces stay in step (0: the line as it is).
  double gap = 0;
  // The middles of two stretches that carry pieces lie at least this many
  // metres apart.
  double spacing = 0;
  // Stretches that carry pieces at most (0: any number).
  size_t most = 0;
  // The metres a character of a name takes at the last level the line is
  // drawn at: no piece's middle lies nearer a stretch's end than half the
  // name (the draw loop writes it about the piece's middle, so it would run
  // off the stretch onto the bend), and a piece is a little longer than
  // half the name (the draw loop takes none shorter). 0: whatever the
  // name.
  double character = 0;
  // Only a stretch as long as the name takes it (at `character` metres a
  // character): a longer name would run past the stretch's ends, over
  // the crossings, onto the next road's name.
  bool whole = false;
};

// The line's points with its name's pieces, each begun at an odd-numbered
// point (0-based: the second, fourth, ...); the first and last points are
// the line's. A rule without a gap leaves the line as it is.
// nameLength: the name's characters (for the rule's `character`).
std::vector<LonLat> NamedLineShape(const std::vector<LonLat>& points, const NameRule& rule, size_t nameLength = 0);

}  // namespace ostrel::desktop
