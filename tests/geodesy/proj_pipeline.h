// A PROJ pipeline for the tests: our results are checked against PROJ's.
// Angles go in and come out in radians, as PROJ's own pipelines take them.
#pragma once
#include <proj.h>

#include <string>

namespace ostrel::test {

class ProjPipeline {
 public:
  explicit ProjPipeline(const std::string& definition);
  ~ProjPipeline();
  ProjPipeline(const ProjPipeline&) = delete;
  ProjPipeline& operator=(const ProjPipeline&) = delete;

  bool valid() const { return pj_ != nullptr; }
  // (a, b, c) through the pipeline forward or backward.
  PJ_COORD Forward(double a, double b, double c = 0.0) const;
  PJ_COORD Inverse(double a, double b, double c = 0.0) const;

 private:
  PJ_CONTEXT* context_;
  PJ* pj_;
};

// "+a=... +rf=..." of an ellipsoid.
std::string EllipsoidArgs(double a, double flattening);

}  // namespace ostrel::test
