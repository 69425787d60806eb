/*
 * Measures a projection against PROJ by walking a grid, edges included, and keeping the worst gap
 * in each direction.
 */
#include "tests/geodesy/projection_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "tests/geodesy/proj_pipeline.h"

namespace ostrel::test {

ProjectionGaps CompareWithProj(const ProjectFunction& project, const std::string& projDefinition,
                               const GridArea& area, double semiMajorAxis, bool flip) {
  ProjPipeline proj(projDefinition);
  EXPECT_TRUE(proj.valid()) << projDefinition;
  ProjectionGaps gaps;
  // Zero gaps come back here, so only the failed expectation above tells the test that nothing was
  // compared.
  if (!proj.valid()) return gaps;
  double sign = flip ? -1.0 : 1.0;
  for (int i = 0; i <= area.steps; ++i) {
    for (int j = 0; j <= area.steps; ++j) {
      double lat = (area.latFrom + (area.latTo - area.latFrom) * i / area.steps) * kDegToRad;
      double lon = (area.lonFrom + (area.lonTo - area.lonFrom) * j / area.steps) * kDegToRad;
      PJ_COORD ref = proj.Forward(lon, lat);
      double refX = sign * ref.xy.x, refY = sign * ref.xy.y;
      ProjectedPoint p{lat, lon, 0.0, 0.0};
      project(true, p);
      gaps.forward = std::max(gaps.forward, std::hypot(p.x - refX, p.y - refY));
      // The inverse starts from PROJ's x, y, not from ours, so a forward error cannot cancel out
      // in it.
      ProjectedPoint q{0.0, 0.0, refX, refY};
      project(false, q);
      double north = (q.lat - lat) * semiMajorAxis;
      // The remainder takes out whole turns: 179 against -181 degrees counts as 0, not 360.
      double east = std::remainder(q.lon - lon, kTwoPi) * semiMajorAxis * std::cos(lat);
      gaps.inverse = std::max(gaps.inverse, std::hypot(north, east));
    }
  }
  return gaps;
}

}  // namespace ostrel::test
