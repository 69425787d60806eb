/*
 * Wraps one PROJ transformation together with a context of its own, both released with the object.
 */
#include "tests/geodesy/proj_pipeline.h"

#include <cstdio>

namespace ostrel::test {

// The class declares the context before the transformation, so it is already initialised when
// proj_create uses it.
ProjPipeline::ProjPipeline(const std::string& definition)
    : context_(proj_context_create()), pj_(proj_create(context_, definition.c_str())) {}

ProjPipeline::~ProjPipeline() {
  if (pj_) proj_destroy(pj_);
  proj_context_destroy(context_);
}

PJ_COORD ProjPipeline::Forward(double a, double b, double c) const {
  return proj_trans(pj_, PJ_FWD, proj_coord(a, b, c, 0.0));
}

PJ_COORD ProjPipeline::Inverse(double a, double b, double c) const {
  return proj_trans(pj_, PJ_INV, proj_coord(a, b, c, 0.0));
}

std::string EllipsoidArgs(double a, double flattening) {
  char text[96];
  std::snprintf(text, sizeof text, " +a=%.6f +rf=%.12f", a, 1.0 / flattening);
  return text;
}

}  // namespace ostrel::test
