// Scroll bars.
#include "platform/gui/core/gui_scroll_bar.h"

#include <algorithm>

#include "platform/gui/core/gui_bitmap_button.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/core/gui_kit_bitmaps.h"

namespace ostrel::gui {

namespace {
// Turns arrow clicks, page presses and thumb drags into one clamped position and reports each
// change to the parent. TrackRect is the space the two arrow buttons leave free, ThumbRect maps
// the position to pixels in it, and PositionForThumbStart maps pixels back for dragging. User
// moves meet in MoveBy, which stores the position and redraws before it calls the parent, so the
// parent finds the bar up to date. Reset replaces the whole range without telling the parent. The
// constant is the shortest thumb in pixels, where the track has room for it.
constexpr int kMinThumb = 8;
}  // namespace

GuiScrollBar::GuiScrollBar(const GuiRect& rect, bool vertical, uint16_t id)
    : GuiWidget(rect, id, kFrameNone), vertical_(vertical) {
  back_ = GuiBitmapButton::MakeKitButton(rect, &KitArrowBitmap(vertical ? GuiArrow::kUp : GuiArrow::kLeft),
                                         kIdScrollUp);
  forward_ = GuiBitmapButton::MakeKitButton(rect, &KitArrowBitmap(vertical ? GuiArrow::kDown : GuiArrow::kRight),
                                            kIdScrollDown);
  Attach(back_, false);
  Attach(forward_, false);
  // Both buttons were made with the bar's full rectangle; this call gives them their places at the
  // ends.
  GuiScrollBar::Resize(rect);
}

void GuiScrollBar::Resize(const GuiRect& rect) {
  GuiWidget::Resize(rect);
  // Each arrow is as long as the bar is thick. A vertical bar 16 wide with rows 0 to 99 gets
  // arrows at 0 to 15 and 84 to 99, which leaves 16 to 83 as the track.
  const int side = vertical_ ? rect.Width() : rect.Height();
  if (vertical_) {
    back_->Resize(GuiRect(rect.left, rect.top, rect.right, rect.top + side - 1));
    forward_->Resize(GuiRect(rect.left, rect.bottom - side + 1, rect.right, rect.bottom));
  } else {
    back_->Resize(GuiRect(rect.left, rect.top, rect.left + side - 1, rect.bottom));
    forward_->Resize(GuiRect(rect.right - side + 1, rect.top, rect.right, rect.bottom));
  }
}

int GuiScrollBar::MaxPosition() const { return std::max(info_.min, info_.max - info_.visible); }

void GuiScrollBar::Reset(const GuiScrollInfo& info) {
  info_ = info;
  // The view may have shrunk or grown, so a position past the new end is pulled back into the
  // range.
  info_.position = std::clamp(info_.position, info_.min, MaxPosition());
  Redraw();
}

GuiRect GuiScrollBar::TrackRect() const {
  if (vertical_) return GuiRect(rect_.left, back_->Rect().bottom + 1, rect_.right, forward_->Rect().top - 1);
  return GuiRect(back_->Rect().right + 1, rect_.top, forward_->Rect().left - 1, rect_.bottom);
}

GuiRect GuiScrollBar::ThumbRect() const {
  const GuiRect track = TrackRect();
  const int length = vertical_ ? track.Height() : track.Width();
  const int range = std::max(1, info_.max - info_.min);
  // With a track of 100 pixels, a range of 0 to 50 and 10 visible, the thumb is 100 * 10 / 50 = 20
  // long; at position 20 of at most 40 it starts 80 * 20 / 40 = 40 pixels in. The lower bound
  // drops to the track's length in a short track, so std::clamp gets its bounds in order.
  int thumb = std::clamp(info_.visible >= range ? length : length * std::max(0, info_.visible) / range,
                         std::min(kMinThumb, length), std::max(0, length));
  const int travel = length - thumb;
  const int span = MaxPosition() - info_.min;
  const int offset = span > 0 ? travel * (info_.position - info_.min) / span : 0;
  if (vertical_) return GuiRect(track.left, track.top + offset, track.right, track.top + offset + thumb - 1);
  return GuiRect(track.left + offset, track.top, track.left + offset + thumb - 1, track.bottom);
}

int GuiScrollBar::PositionForThumbStart(int start) const {
  const GuiRect track = TrackRect();
  const GuiRect thumb = ThumbRect();
  const int travel = vertical_ ? track.Height() - thumb.Height() : track.Width() - thumb.Width();
  const int span = MaxPosition() - info_.min;
  // With no room to move, the position stays as it is and the division by travel is avoided.
  if (travel <= 0 || span <= 0) return info_.position;
  const int offset = std::clamp(start - (vertical_ ? track.top : track.left), 0, travel);
  // Rounded to the nearest position, so the thumb stays under the pen.
  return info_.min + int((int64_t(offset) * span + travel / 2) / travel);
}

void GuiScrollBar::MoveBy(int delta) {
  const int old = info_.position;
  const int position = std::clamp(old + delta, info_.min, MaxPosition());
  // A move stopped by the end of the range neither redraws nor sends a message.
  if (position == old) return;
  info_.position = position;
  Redraw();
  if (!parent_) return;
  // The parameter has 16 bits, so an old position of 40000 goes out as 32767.
  GuiMessage message(vertical_ ? kMsgVScroll : kMsgHScroll, int16_t(std::clamp(old, -32768, 32767)), parent_, this);
  message.scrollPosition = position;
  message.scrollMove = position - old;
  parent_->Message(message);
}

int GuiScrollBar::Message(const GuiMessage& message) {
  const int step = std::max(1, info_.step);
  const int page = std::max(1, info_.visible);
  if (message.type == SignalType(kIdScrollUp, kSignalClicked)) {
    MoveBy(-step);
    return 0;
  }
  if (message.type == SignalType(kIdScrollDown, kSignalClicked)) {
    MoveBy(step);
    return 0;
  }
  if (message.type == kMsgPointerDown) {
    const GuiRect thumb = ThumbRect();
    const int at = vertical_ ? message.point.y : message.point.x;
    const int start = vertical_ ? thumb.top : thumb.left;
    const int end = vertical_ ? thumb.bottom : thumb.right;
    // The thumb's ends were read before any move, so the three tests exclude one another and a
    // press does one thing.
    if (at < start) MoveBy(-page);
    if (at > end) MoveBy(page);
    if (at >= start && at <= end) {
      dragging_ = true;
      grab_ = at - start;
    }
    return 0;
  }
  if (message.type == kMsgPointerMove) {
    if (dragging_) {
      const int at = vertical_ ? message.point.y : message.point.x;
      // Taking off grab_ keeps the grabbed spot of the thumb under the pen instead of jumping its
      // start there. MoveBy wants a difference, hence the subtraction of the current position.
      MoveBy(PositionForThumbStart(at - grab_) - info_.position);
    }
    return 0;
  }
  if (message.type == kMsgPointerUp) {
    dragging_ = false;
    return 0;
  }
  return GuiWidget::Message(message);
}

void GuiScrollBar::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  GuiDisplay& display = scope.Display();
  const GuiRect track = TrackRect();
  display.FillRect(track, kColorGray);
  const GuiRect thumb = ThumbRect();
  if (!thumb.IsEmpty()) {
    display.FillRect(thumb, kColorCream);
    DrawEdge(display, thumb, kColorWhite, kColorBlack);
  }
  DrawChildren();
}

}  // namespace ostrel::gui
