// The control-point setters against an independent computation: Python's
// fractions for the exact two- and three-point solutions, NumPy's lstsq for
// the least-squares fit of four to twenty points, and the setters' formulas
// replayed in Python's IEEE doubles (the results must match bit for bit:
// same operand order, no fused multiply-adds). The point sets are committed
// in data/control_points.txt; transform_reference.py computes the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mapview/view/map_transform.h"
#include "tests/build_paths.h"

namespace ostrel {
namespace {

struct PointSet {
  std::string label;  // the comment before the set
  std::vector<int32_t> screen;
  std::vector<double> map;
  uint16_t Count() const { return uint16_t(screen.size() / 2); }
};

struct Reference {
  double replay[6];
  double exact[6];     // exact solution (2, 3 points) or lstsq (4 or more)
  bool isDouble[6] = {};  // the exact solution is itself a double
};

const std::string kSourceDir = OSTREL_SOURCE_DIR;
const std::string kPoints = kSourceDir + "/tests/mapview/data/control_points.txt";

std::vector<PointSet> ReadPointSets() {
  std::vector<PointSet> sets;
  std::ifstream in(kPoints);
  std::string line, label;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      label = line;
      continue;
    }
    std::istringstream words(line);
    int count = 0;
    words >> count;
    PointSet set;
    set.label = label;
    for (int i = 0; i < count; ++i) {
      std::string sx, sy, mx, my;
      words >> sx >> sy >> mx >> my;
      set.screen.push_back(std::atoi(sx.c_str()));
      set.screen.push_back(std::atoi(sy.c_str()));
      set.map.push_back(std::strtod(mx.c_str(), nullptr));
      set.map.push_back(std::strtod(my.c_str(), nullptr));
    }
    sets.push_back(set);
  }
  return sets;
}

std::vector<Reference> RunReference() {
  std::string command = std::string(OSTREL_PYTHON3) + " " + kSourceDir + "/tests/mapview/transform_reference.py " +
                        kPoints;
  std::vector<Reference> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream words(line);
    int count = 0;
    words >> count;
    Reference r;
    std::string word;
    for (double& v : r.replay) words >> word, v = std::strtod(word.c_str(), nullptr);
    for (double& v : r.exact) words >> word, v = std::strtod(word.c_str(), nullptr);
    if (count <= 3)
      for (bool& b : r.isDouble) words >> word, b = word == "1";
    out.push_back(r);
  }
  pclose(pipe);
  return out;
}

// Distance in units in the last place of the reference value.
double Ulps(double value, double reference) {
  if (value == reference) return 0;
  double ulp = std::nextafter(std::fabs(reference), INFINITY) - std::fabs(reference);
  return std::fabs(value - reference) / ulp;
}

class TransformReferenceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sets_ = new std::vector<PointSet>(ReadPointSets());
    references_ = new std::vector<Reference>(RunReference());
  }
  static void TearDownTestSuite() {
    delete sets_;
    delete references_;
  }
  static MapTransform Set(const PointSet& set) {
    MapTransform t;
    SetTransformFromControlPoints(t, set.screen.data(), set.map.data(), set.Count());
    return t;
  }
  static std::vector<PointSet>* sets_;
  static std::vector<Reference>* references_;
};
std::vector<PointSet>* TransformReferenceTest::sets_ = nullptr;
std::vector<Reference>* TransformReferenceTest::references_ = nullptr;

TEST_F(TransformReferenceTest, TheReferenceRanOverEverySet) {
  ASSERT_GE(sets_->size(), 30u);
  ASSERT_EQ(references_->size(), sets_->size()) << "transform_reference.py failed";
}

// The coefficients are those of the setter's formula evaluated in IEEE
// doubles in the written order, to the last bit.
TEST_F(TransformReferenceTest, SettersMatchTheirFormulaBitForBit) {
  ASSERT_EQ(references_->size(), sets_->size());
  for (size_t i = 0; i < sets_->size(); ++i) {
    const PointSet& set = (*sets_)[i];
    SCOPED_TRACE(set.label);
    MapTransform t = Set(set);
    ASSERT_EQ(t.Valid, 1);
    const double ours[6] = {t.A, t.B, t.E, t.C, t.D, t.F};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ours[k], (*references_)[i].replay[k]) << "coefficient " << k;
  }
}

// Two and three points: where every step is exact in binary (the squared
// distance or the determinant a power of two) the exact solution comes out
// and the control points map onto their image points exactly. With dyadic
// map points only the reciprocal and the product round, so the linear
// coefficients stay within 2 ulps of the exact value (one rounding each).
// Otherwise each control point maps within 1e-12 of the size of the terms
// that make it up.
TEST_F(TransformReferenceTest, TwoAndThreePointsReproduceTheirControlPoints) {
  ASSERT_EQ(references_->size(), sets_->size());
  int exactSets = 0, dyadicSets = 0;
  for (size_t i = 0; i < sets_->size(); ++i) {
    const PointSet& set = (*sets_)[i];
    if (set.Count() > 3) continue;
    SCOPED_TRACE(set.label);
    const Reference& ref = (*references_)[i];
    MapTransform t = Set(set);
    const double ours[6] = {t.A, t.B, t.E, t.C, t.D, t.F};
    bool exact = set.label.find("exact") != std::string::npos;
    if (exact) {
      ++exactSets;
      for (int k = 0; k < 6; ++k) {
        ASSERT_TRUE(ref.isDouble[k]) << "the set is not exact in binary";
        EXPECT_EQ(ours[k], ref.exact[k]) << k;
      }
    }
    if (set.label.find("dyadic") != std::string::npos) {
      ++dyadicSets;
      for (int k : {0, 1, 3, 4}) EXPECT_LE(Ulps(ours[k], ref.exact[k]), 2.0) << k;
    }
    for (uint16_t p = 0; p < set.Count(); ++p) {
      double x = set.map[2 * p], y = set.map[2 * p + 1];
      MapImagePointD s = t.MapToScreenD(x, y);
      if (exact) {
        EXPECT_EQ(s.x, set.screen[2 * p]);
        EXPECT_EQ(s.y, set.screen[2 * p + 1]);
      } else {
        double size = std::max({std::fabs(t.A * x), std::fabs(t.B * y), std::fabs(t.E), std::fabs(t.C * x),
                                std::fabs(t.D * y), std::fabs(t.F), 1.0});
        EXPECT_NEAR(s.x, set.screen[2 * p], 1e-12 * size);
        EXPECT_NEAR(s.y, set.screen[2 * p + 1], 1e-12 * size);
      }
    }
  }
  EXPECT_GE(exactSets, 7);
  EXPECT_GE(dyadicSets, 8);
}

// Four to twenty points against NumPy's lstsq. The fit forms its normal
// equations from raw sums, which lose digits when the points span a small
// part of their distance from the map origin (0.01 degree at longitude 170
// keeps about 8 of them); the tolerance is set by that: the fitted image
// points agree within 1e-3 pixel, the linear coefficients within 1e-5 of
// the largest.
TEST_F(TransformReferenceTest, LeastSquaresFitAgreesWithNumpy) {
  ASSERT_EQ(references_->size(), sets_->size());
  int fits = 0;
  for (size_t i = 0; i < sets_->size(); ++i) {
    const PointSet& set = (*sets_)[i];
    if (set.Count() < 4) continue;
    ++fits;
    SCOPED_TRACE(set.label);
    const double* np = (*references_)[i].exact;
    MapTransform t = Set(set);
    ASSERT_EQ(t.Valid, 1);
    double largest = std::max({std::fabs(np[0]), std::fabs(np[1]), std::fabs(np[3]), std::fabs(np[4])});
    const double ours[4] = {t.A, t.B, t.C, t.D};
    const double theirs[4] = {np[0], np[1], np[3], np[4]};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ours[k], theirs[k], 1e-5 * largest) << k;
    for (uint16_t p = 0; p < set.Count(); ++p) {
      double x = set.map[2 * p], y = set.map[2 * p + 1];
      MapImagePointD s = t.MapToScreenD(x, y);
      EXPECT_NEAR(s.x, (np[0] * x + np[1] * y) + np[2], 1e-3);
      EXPECT_NEAR(s.y, (np[3] * x + np[4] * y) + np[5], 1e-3);
    }
  }
  EXPECT_GE(fits, 15);
}

}  // namespace
}  // namespace ostrel
