// A kit window: a widget that paints its background and frame, keeps track of
// which child last held the focus, moves the focus between its children with
// the up and down keys, runs modally, closes on the standard close signals and
// carries scroll bars by its scroll mode.
//
// Close handling: message 6 closes with result 1000; the clicked signal of a
// button with id 1000 or 1002..1008 (not 1004) closes with that id. Closing
// ends the window's modal loop with the result and destroys the window.
//
// Focus: when the window itself receives the focus it passes it on to the
// child that had it last, or else to its first child that takes the focus.
//
// Scroll bars: with scroll mode bit 0x01 (vertical) or 0x02 (horizontal) the
// window carries a bar along its right or bottom edge, inside the frame; with
// bit 0x80 only while VScrollInfo/HScrollInfo say the content does not fit.
// The bars' moves arrive as messages 23 and 24.
#pragma once
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiScrollBar;

// What a scroll bar shows: the range min..max, the position of the view in
// it, the step of one arrow press and the size of the view (a page).
struct GuiScrollInfo {
  int min = 0;
  int max = 0;
  int position = 0;
  int step = 1;
  int visible = 0;
};

class GuiWindow : public GuiWidget {
 public:
  explicit GuiWindow(const GuiRect& rect, uint16_t id = 0, uint16_t style = kFrameThin);
  ~GuiWindow() override;

  int Message(const GuiMessage& message) override;
  void Draw() override;
  void InitClient() override;
  GuiRect ChildClip(const GuiWidget* child) const override;
  GuiWidget* Remove(GuiWidget* child, bool draw = true) override;

  // Runs the window modally (adding it to the desktop when it is not there)
  // and returns the result its loop ended with.
  virtual int RunModal();
  bool IsModal() const { return modal_; }
  virtual void Close(int result);

  GuiWidget* FocusChild() const { return focusChild_; }
  static bool IsCloseSignal(const GuiMessage& message);
  bool MoveFocus(int key);  // 10 previous, 11 next child that takes the focus

  virtual void SetScrollMode(uint8_t mode);
  uint8_t ScrollMode() const { return scrollMode_; }
  virtual bool VScrollInfo(GuiScrollInfo& info);  // false: nothing to scroll
  virtual bool HScrollInfo(GuiScrollInfo& info);
  // Shows or hides the bars the scroll mode asks for and sets them from the
  // scroll information; true when a bar appeared or went (the client changed).
  bool UpdateScrollBars();
  GuiScrollBar* VerticalBar() const { return vbar_; }
  GuiScrollBar* HorizontalBar() const { return hbar_; }

 protected:
  friend class GuiDesktop;
  // The client area before the scroll bars are taken from it.
  virtual GuiRect BaseClient() const { return InnerRect(); }
  // Children outside the client area (bars, title bar), clipped to the frame.
  virtual bool IsNonClient(const GuiWidget* child) const;
  void ChildGainedFocus(GuiWidget* child) override;
  void ChildGone(GuiWidget* child) override;
  GuiWidget* FirstFocusableChild() const;
  GuiWidget* ChildOnFocusChain() const;
  void SetModalFlag(bool modal) { modal_ = modal; }

  bool modal_ = false;
  GuiWidget* focusChild_ = nullptr;
  uint8_t scrollMode_ = 0;
  GuiScrollBar* vbar_ = nullptr;
  GuiScrollBar* hbar_ = nullptr;

 private:
  void PlaceScrollBars();
  bool SyncBar(GuiScrollBar*& bar, bool needed, bool vertical);
};

}  // namespace ostrel::gui
