// Slider.
#include "platform/gui/controls/gui_slider.h"

#include <algorithm>

#include "platform/gui/core/gui_draw_scope.h"

namespace ostrel::gui {

namespace {
// Maps a value in a range to a knob position and back. Message turns arrow keys and pen positions
// into values and passes them to UserSet, which clamps, redraws and signals a real change. KnobX
// and ValueAt use the same left edge and span, so painting and pen input agree; dragging_ ties pen
// moves and the release to a press that began on the slider.
constexpr int kKnobHalfWidth = 4;
constexpr int kTicks = 10;
}  // namespace

GuiSlider::GuiSlider(const GuiRect& rect, int minimum, int maximum, uint16_t id, uint16_t style, int value)
    : GuiWidget(rect, id, style), minimum_(minimum), maximum_(maximum), value_(minimum) {
  signalMask_ = SignalBit(kSignalSelect);
  GuiSlider::SetStyle(style);
  SetRange(minimum, maximum);
  SetValue(value, false);
}

void GuiSlider::SetRange(int minimum, int maximum) {
  // Swapped bounds are put in order, reading the parameters and not the fields just written;
  // std::clamp needs the lower bound to be no greater than the upper.
  minimum_ = std::min(minimum, maximum);
  maximum_ = std::max(minimum, maximum);
  value_ = std::clamp(value_, minimum_, maximum_);
}

void GuiSlider::SetValue(int value, bool redraw) {
  value_ = std::clamp(value, minimum_, maximum_);
  if (redraw) Redraw();
}

int GuiSlider::KnobX() const {
  const int left = client_.left + kKnobHalfWidth;
  const int span = std::max(0, client_.Width() - 2 * kKnobHalfWidth - 1);
  const int range = maximum_ - minimum_;
  // The product is formed in 64 bits so that a wide range cannot overflow it. An empty range keeps
  // the knob at the left end and avoids dividing by zero.
  return range > 0 ? left + int(int64_t(span) * (value_ - minimum_) / range) : left;
}

int GuiSlider::ValueAt(int x) const {
  const int left = client_.left + kKnobHalfWidth;
  const int span = std::max(0, client_.Width() - 2 * kKnobHalfWidth - 1);
  const int range = maximum_ - minimum_;
  if (span == 0 || range <= 0) return minimum_;
  const int offset = std::clamp(x - left, 0, span);
  // Adding half the span rounds to the nearest value: with span 100 and range 0..10, offset 34
  // gives 3 and offset 35 gives 4.
  return minimum_ + int((int64_t(offset) * range + span / 2) / span);
}

void GuiSlider::SetStyle(uint16_t style) { SetStyleTakingFocusWhenEnabled(style); }

void GuiSlider::UserSet(int value) {
  const int before = value_;
  SetValue(value, true);
  // Compared after clamping, so pressing right at the maximum sends nothing.
  if (value_ != before) SendSignal(kSignalSelect);
}

int GuiSlider::Message(const GuiMessage& message) {
  switch (message.type) {
    case kMsgKeyDown:
      if (IsTypedCharacter(message)) return GuiWidget::Message(message);
      if (message.parameter == kKeyLeft) {
        UserSet(value_ - 1);
        return 0;
      }
      if (message.parameter == kKeyRight) {
        UserSet(value_ + 1);
        return 0;
      }
      return GuiWidget::Message(message);
    case kMsgPointerDown:
      if (!rect_.Contains(message.point.x, message.point.y)) return GuiWidget::Message(message);
      dragging_ = true;
      UserSet(ValueAt(message.point.x));
      return 0;
    case kMsgPointerMove:
      // A drag goes on outside the rectangle, where ValueAt holds the value at the nearer end.
      if (!dragging_) return GuiWidget::Message(message);
      UserSet(ValueAt(message.point.x));
      return 0;
    case kMsgPointerUp:
      if (!dragging_) return GuiWidget::Message(message);
      dragging_ = false;
      UserSet(ValueAt(message.point.x));
      return 0;
    case kMsgFocusLost:
      dragging_ = false;
      return GuiWidget::Message(message);
    default:
      return GuiWidget::Message(message);
  }
}

void GuiSlider::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  GuiDisplay& display = scope.Display();
  display.FillRect(InnerRect(), colors_[kColorNormalBack]);
  DrawFrame();
  const int trackY = client_.top + client_.Height() / 3;
  const int left = client_.left + kKnobHalfWidth;
  const int right = client_.right - kKnobHalfWidth;
  display.FillRect(GuiRect(left, trackY - 1, right, trackY + 1), kColorGray);
  // The scale starts on the row just below the knob, whose last row is trackY + 7.
  const int tickTop = trackY + kKnobHalfWidth * 2;
  for (int i = 0; i <= kTicks; ++i) {
    const int x = left + (right - left) * i / kTicks;
    display.Line(x, tickTop, x, tickTop + (i % 5 == 0 ? 5 : 3), kColorBlack);
  }
  const int knob = KnobX();
  const GuiRect knobRect(knob - kKnobHalfWidth, trackY - kKnobHalfWidth * 2, knob + kKnobHalfWidth,
                         trackY + kKnobHalfWidth * 2 - 1);
  display.FillRect(knobRect, kColorSteelBlue);
  DrawEdge(display, knobRect, kColorWhite, kColorBlack);
  DrawChildren();
}

}  // namespace ostrel::gui
