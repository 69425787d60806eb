// Vertical and horizontal scroll bars. A bar shows a range, the view's
// position in it and the view's size (GuiScrollInfo) as a thumb in a track
// between two arrow buttons, ids 1000 (up / left) and 1001 (down / right).
//
// The arrows' clicked signals (16136, 16152) arrive at the bar and move the
// position by one step; a pen press in the track before or after the thumb
// moves it by a page; a pen press on the thumb grabs it and the pen's moves
// drag it (the desktop keeps sending them to the bar until the pen is up),
// the position following the thumb's place in the track. Each move is handed to the parent at once as message 23
// (vertical) or 24 (horizontal): parameter = the old position, payload
// scrollPosition = the new one and scrollMove = the signed difference.
// A subclass may replace Message to handle the arrows itself.
#pragma once
#include "platform/gui/core/gui_widget.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel::gui {

class GuiBitmapButton;

class GuiScrollBar : public GuiWidget {
 public:
  GuiScrollBar(const GuiRect& rect, bool vertical, uint16_t id = 0);

  void Reset(const GuiScrollInfo& info);  // new information, redrawn
  const GuiScrollInfo& Info() const { return info_; }
  bool IsVertical() const { return vertical_; }
  int MaxPosition() const;  // max - visible, not below min
  GuiRect TrackRect() const;
  GuiRect ThumbRect() const;

  void Resize(const GuiRect& rect) override;  // also places the arrows
  int Message(const GuiMessage& message) override;
  void Draw() override;
  // The thumb is held by the pen.
  bool IsDragging() const { return dragging_; }

 protected:
  void MoveBy(int delta);

 private:
  // The position whose thumb starts at `start` (pixels along the track).
  int PositionForThumbStart(int start) const;

  bool vertical_;
  GuiScrollInfo info_;
  GuiBitmapButton* back_;
  GuiBitmapButton* forward_;
  bool dragging_ = false;
  int grab_ = 0;  // the pen's distance from the thumb's start
};

class GuiVScrollBar : public GuiScrollBar {
 public:
  explicit GuiVScrollBar(const GuiRect& rect, uint16_t id = 0) : GuiScrollBar(rect, true, id) {}
};

class GuiHScrollBar : public GuiScrollBar {
 public:
  explicit GuiHScrollBar(const GuiRect& rect, uint16_t id = 0) : GuiScrollBar(rect, false, id) {}
};

}  // namespace ostrel::gui
