// Checks a projection of ours against a PROJ projection over a grid of
// points: the largest forward gap (metres between the two x, y) and inverse
// gap (metres between our lat/lon from PROJ's x, y and the point).
#pragma once
#include <functional>
#include <string>

#include "geodesy/projections/projection_types.h"

namespace ostrel::test {

struct GridArea {
  double latFrom, latTo, lonFrom, lonTo;  // degrees
  int steps = 12;                         // intervals along each side
};

struct ProjectionGaps {
  double forward = 0.0;
  double inverse = 0.0;
};

// project(forward, point); flip turns PROJ's x, y round by 180 degrees first
// (the north polar stereographic of ours runs the other way).
using ProjectFunction = std::function<void(bool forward, ProjectedPoint& p)>;
ProjectionGaps CompareWithProj(const ProjectFunction& project, const std::string& projDefinition,
                               const GridArea& area, double semiMajorAxis, bool flip = false);

}  // namespace ostrel::test
