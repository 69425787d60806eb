// A made map canvas with the map label fonts, the map image as the current
// surface filled white, and the label manager and street labeler set to a
// fresh label frame over the whole image: the ground of the label tests.
// Labels are judged by their black (logical colour 3) text pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "frame/language/ui_language.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/render_state.h"
#include "mapview/render/street_labeler.h"
#include "mapview/render/symbology.h"
#include "mapview/view/map_set.h"
#include "tests/mapview/canvas_fixture.h"

namespace ostrel::testing {

class LabelTest : public CanvasTest {
 public:
  static constexpr int kWhite = 0, kBlack = 3;

 protected:

  void SetUp() override {
    CanvasTest::SetUp();
    ApplyLanguageFonts();
    SetCurrentSurface(kSurfaceMapImage);
    SetTextFont(DefaultMapTextFont());
    FillSurface(kWhite);
    MapRenderStopFlag() = 0;
    MapRenderAborted() = 0;
    ClearPendingLabels();
    LabelManager& labels = GetLabelManager();
    labels.SetRect(kMapImageRect);
    labels.SetInnerRect(kMapImageRect);
    labels.Reset();
    labels.SetRelaxation(true);
    StreetLabeler& streets = GetStreetLabeler();
    streets.Reset();
    streets.SetRect(kMapImageRect);
    streets.SetMetrics();
    streets.SetDropUnderLabels(true);
    streets.ClearDeferredWidth();
  }
  void TearDown() override {
    MapRenderStopFlag() = 0;
    MapRenderAborted() = 0;
    GetLabelManager().Reset();
    GetStreetLabeler().Reset();
    ClearPendingLabels();
    CanvasTest::TearDown();
  }

 public:
  // A label record with its text, anchored (and centred) at the point; a
  // segment label's constraint is a 40-pixel horizontal segment through it.
  static LabelRecord Label(int32_t kind, int32_t x, int32_t y, const char* text, uint8_t priority = 0) {
    LabelRecord r;
    ClearLabelRecord(r);
    r.Drawer = &LabelTextDrawer();
    r.AnchorKind = kind;
    r.AnchorX = r.CentreX = x;
    r.AnchorY = r.CentreY = y;
    r.Priority = priority;
    std::strncpy(r.Text, text, kLabelTextSize - 1);
    if (kind == kSegmentLabel) {
      r.Constraint[0] = x - 20;
      r.Constraint[1] = y;
      r.Constraint[2] = x + 20;
      r.Constraint[3] = y;
    }
    return r;
  }
  // A record whose box is given (width x height, centred at the point).
  static LabelRecord Box(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t priority = 0) {
    LabelRecord r = Label(kind, x, y, "x", priority);
    r.BoxWidth = width;
    r.BoxHeight = height;
    return r;
  }
  // Black pixels of the map image in a rectangle (inclusive).
  static int Black(int left, int top, int right, int bottom) {
    return Count(Logical(kBlack), left, top, right, bottom);
  }
  static int AllBlack() { return Black(0, 0, 383, 383); }
};

}  // namespace ostrel::testing
