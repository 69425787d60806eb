// The renderer's projection of layer integers to map image pixels: the
// transform's fixed-point fast path written out inline (one multiply and
// shift per matrix term, relative to the snapped view centre), and the
// double path while the fast path is not usable. Load it after the
// transform took the layer's quantisation.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"
#include "mapview/view/map_transform.h"

namespace ostrel {

class ScreenProjection {
 public:
  void Load(const MapTransform& transform) {
    transform_ = &transform;
    fast_ = transform.FastPathUsable != 0;
    rotated_ = transform.Rotated != 0;
    centreX_ = transform.CentreIndexX;
    centreY_ = transform.CentreIndexY;
    screenX_ = transform.CentreScreenX;
    screenY_ = transform.CentreScreenY;
    fixA_ = transform.FixA;
    fixB_ = transform.FixB;
    fixC_ = transform.FixC;
    fixD_ = transform.FixD;
    shift_ = transform.Shift;
  }

  // The pixel of a point in layer integers.
  MapImagePoint operator()(int32_t x, int32_t y) const {
    return Offset(int64_t(x) - centreX_, int64_t(y) - centreY_);
  }
  // The pixel of a point given relative to the view centre.
  MapImagePoint Offset(int64_t dx, int64_t dy) const {
    if (!fast_) return transform_->QuantToScreen(Saturate(dx + centreX_), Saturate(dy + centreY_));
    int64_t ox = FixedPointTerm(fixA_, dx, shift_), oy = FixedPointTerm(fixD_, dy, shift_);
    if (rotated_) {
      ox += FixedPointTerm(fixB_, dy, shift_);
      oy += FixedPointTerm(fixC_, dx, shift_);
    }
    return {SaturatePixel(screenX_ + int64_t(SaturatePixel(ox))), SaturatePixel(screenY_ + int64_t(SaturatePixel(oy)))};
  }
  // A layer integer relative to the view centre, kept in 32 bits.
  SurfacePoint Relative(int32_t x, int32_t y) const {
    return {Saturate(int64_t(x) - centreX_), Saturate(int64_t(y) - centreY_)};
  }
  SurfacePoint Centre() const { return {centreX_, centreY_}; }

  static int32_t Saturate(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : int32_t(v));
  }

 private:
  const MapTransform* transform_ = nullptr;
  bool fast_ = false, rotated_ = false;
  int32_t centreX_ = 0, centreY_ = 0, screenX_ = 0, screenY_ = 0;
  int32_t fixA_ = 0, fixB_ = 0, fixC_ = 0, fixD_ = 0;
  uint8_t shift_ = 0;
};

}  // namespace ostrel
