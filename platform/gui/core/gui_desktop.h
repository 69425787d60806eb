// The desktop: the root of the widget tree, whose children are the windows
// (the first child is the topmost window). It owns the focus, routes the
// messages of the queue, runs the execute loop and the modal loops, deletes
// destroyed widgets, repaints invalid areas and keeps the clipboard text.
//
// Routing of a message without a target: key and clipboard messages go to the
// focus widget (the top window when nothing has the focus), the periodic
// message to the top window, pointer messages to the widget under the pen
// (pen-up to the widget that got the pen-down), draw messages to the desktop,
// a program message (16384 and up) to the widget whose id equals the
// parameter (none for parameter 0), close/show/hide/resize to the top window.
//
// Focus: the focus chain runs from the focus widget up to its window; each
// widget on it has status bit 0x0002. A widget that leaves the chain gets
// message 16, one that joins it message 15 (synchronously). When the top
// window goes, the window beneath becomes topmost and gets the focus (15).
//
// Deferred delete: message 3 (queued by GuiWidget::Destroy) deletes its
// source once the handler that destroyed it has returned: a nested modal loop
// started by that handler keeps the widget until control is back in the loop
// that ran the handler (or that loop has ended). A widget destroyed outside
// every loop is deleted by the execute loop.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

class GuiWindow;

class GuiDesktop : public GuiWidget {
 public:
  explicit GuiDesktop(const GuiRect& rect);
  ~GuiDesktop() override;  // deletes every window still added
  static GuiDesktop* Instance();
  bool IsDesktop() const override { return true; }

  // Add puts a window in front, makes it topmost with the focus and draws it
  // when asked; AddToEnd puts it behind the others (not drawn by default).
  void Add(GuiWidget* window, bool draw = true) override;
  void AddToEnd(GuiWidget* window, bool draw = false) override;
  GuiWidget* TopWindow() const { return FirstChild(); }
  GuiWidget* Focus() const { return focus_; }
  void SetFocus(GuiWidget* widget);  // an attached widget, or null
  void InvalidateAll();

  // Loops. Execute runs until message 19 and returns its parameter (0 when the
  // input ended). RunModal runs a nested loop until the window is closed, it
  // leaves the desktop, a message handled inside it returns non-zero, or 19
  // arrives (result 19; the quit is put back for the loops outside).
  int Execute();
  int RunModal(GuiWindow* window);
  void EndModal(GuiWindow* window, int result);
  int LoopDepth() const { return int(loops_.size()); }
  bool NextMessage(GuiMessage& out);  // takes the next message, pumping while empty
  int Dispatch(const GuiMessage& message);

  void SetClipboardText(const std::string& text) { clipboard_ = text; }
  const std::string& ClipboardText() const { return clipboard_; }

  int Message(const GuiMessage& message) override;
  void Draw() override;                // the whole screen
  void DrawArea(const GuiRect& area);  // the windows over an area, back to front
  void DrawInvalid();                  // the area invalidated on the display
  GuiRect PaintRegion() const { return paintRegion_; }

  // Used by the widgets.
  void BeforeRemoval(GuiWidget* child);
  // The focus widget left the tree with a child of `parent`: the parent
  // takes the focus, or for a window the new top window.
  void AfterFocusRemoved(GuiWidget* parent);
  void WidgetGone(GuiWidget* widget);
  void QueueDelete(GuiWidget* widget);
  void RepaintWindowsInFront(GuiWidget* widget, const GuiRect& area);

 protected:
  void ChildGone(GuiWidget* child) override;

 private:
  struct ModalFrame {
    GuiWindow* window;
    bool ended;
    int result;
  };
  struct PendingDelete {
    GuiWidget* widget;
    uint64_t loop;  // the loop running when it was destroyed, 0 for none
  };
  int DispatchTo(const GuiMessage& message, GuiWidget** receiver);
  int DispatchPointer(const GuiMessage& message, GuiWidget** receiver);
  GuiWidget* RouteTarget(const GuiMessage& message) const;
  GuiWidget* HitTest(int x, int y) const;
  void HandleDestroy(const GuiMessage& message);
  bool CanDeleteNow(uint64_t loop) const;
  void DeletePending();
  uint64_t EnterLoop();
  void LeaveLoop(uint64_t loop);
  void EndFramesOf(const GuiWidget* window);

  GuiWidget* focus_ = nullptr;
  GuiWidget* capture_ = nullptr;
  std::vector<ModalFrame*> frames_;
  std::vector<PendingDelete> pending_;
  std::vector<uint64_t> loops_;  // the running loops, innermost last
  uint64_t nextLoop_ = 1;
  int executeLoops_ = 0;
  GuiRect paintRegion_;
  bool painting_ = false;
  bool shuttingDown_ = false;
  std::string clipboard_;
};

}  // namespace ostrel::gui
