/*
 * Paints the shared background and frame of the survey gauges, then hands the display to the
 * derived class for its content. The drawing helpers add the origin to every coordinate, so a
 * gauge draws as if its corner were at 0, 0.
 */
#include "screens/gis/survey/survey_gauge.h"

#include "platform/gui/core/gui_draw_scope.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {
constexpr int kGaugeHeight = 32;
}  // namespace

SurveyGauge::SurveyGauge(gui::GuiPoint origin, int width, bool countsTicks)
    : GuiWindow(gui::GuiRect(origin.x, origin.y, origin.x + width, origin.y + kGaugeHeight), 0, gui::kFrameNone),
      originX_(origin.x),
      originY_(origin.y),
      countsTicks_(countsTicks) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
}

void SurveyGauge::Draw() {
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  scope.Display().FillRect(InnerRect(), colors_[kColorNormalBack]);
  DrawFrame();
  DrawContent(scope.Display());
}

// A counting gauge keeps periodic ticks to itself: ten only raise the counter, the next resets it
// and redraws. Other gauges pass the tick to the base class.
int SurveyGauge::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgFocusGained) {
    const int result = GuiWindow::Message(message);
    Redraw();
    return result;
  }
  if (message.type == gui::kMsgPeriodic && countsTicks_) {
    if (++ticks_ >= kTicksPerRedraw) {
      ticks_ = 0;
      Redraw();
    }
    return 0;
  }
  return GuiWindow::Message(message);
}

void SurveyGauge::Outline(gui::GuiDisplay& display, int left, int top, int right, int bottom) const {
  gui::GuiBrush brush;
  brush.lineColor = kGaugeColour;
  display.Rectangle(gui::GuiRect(originX_ + left, originY_ + top, originX_ + right, originY_ + bottom), brush);
}

void SurveyGauge::Fill(gui::GuiDisplay& display, int left, int top, int right, int bottom,
                       gui::GuiColor colour) const {
  display.FillRect(gui::GuiRect(originX_ + left, originY_ + top, originX_ + right, originY_ + bottom), colour);
}

void SurveyGauge::DrawLine(gui::GuiDisplay& display, int x0, int y0, int x1, int y1) const {
  display.Line(originX_ + x0, originY_ + y0, originX_ + x1, originY_ + y1, kGaugeColour);
}

void SurveyGauge::DrawCentredLabel(gui::GuiDisplay& display, const char* text) const {
  const gui::GuiFont* font = ListRowFont();
  // The right edge is inclusive, hence the + 1: on columns 0 to 118 a 40-pixel text starts at (0 +
  // 118 + 1 - 40) / 2 = 39.
  const int x = (rect_.left + rect_.right + 1 - display.TextWidth(text, font)) / 2;
  const int y = (rect_.top + rect_.bottom + 1 - display.TextHeight(font)) / 2;
  gui::GuiBrush brush;
  brush.lineColor = kGaugeLabelColour;
  display.DrawText(x, y, text, brush, font);
}

}  // namespace ostrel
