// The common frame of the survey screen's drawn status gauges (battery,
// free memory, observation range): a kit window 33 rows high at an origin
// that the survey screen gives, on the dark grey background, that paints its
// content after its background. Content coordinates are relative to the
// origin. Gaining the focus redraws; a gauge that counts ticks redraws on
// every 11th periodic tick (kit message 29) it receives.
#pragma once
#include <cstdint>

#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel {

class SurveyGauge : public gui::GuiWindow {
 public:
  static constexpr int kTicksPerRedraw = 11;

  void Draw() override;
  int Message(const gui::GuiMessage& message) override;
  uint16_t TickCount() const { return ticks_; }

 protected:
  // width: the rectangle runs from x to x + width.
  SurveyGauge(gui::GuiPoint origin, int width, bool countsTicks);
  virtual void DrawContent(gui::GuiDisplay& display) = 0;

  // Shapes in origin-relative coordinates, corners included.
  void Outline(gui::GuiDisplay& display, int left, int top, int right, int bottom) const;
  void Fill(gui::GuiDisplay& display, int left, int top, int right, int bottom, gui::GuiColor colour) const;
  void DrawLine(gui::GuiDisplay& display, int x0, int y0, int x1, int y1) const;
  // The label centred on the gauge, in white in the list font.
  void DrawCentredLabel(gui::GuiDisplay& display, const char* text) const;

  int16_t originX_;
  int16_t originY_;

 private:
  bool countsTicks_;
  uint16_t ticks_ = 0;
};

// The colour of the gauges' frames, lines and bars.
inline constexpr gui::GuiColor kGaugeColour = gui::kColorBlack;
inline constexpr gui::GuiColor kGaugeLabelColour = gui::kColorWhite;

}  // namespace ostrel
