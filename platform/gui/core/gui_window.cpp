// Kit windows: frame and background, focus among children, modal run, close
// handling and scroll bars.
#include "platform/gui/core/gui_window.h"

#include <algorithm>

#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/core/gui_scroll_bar.h"

namespace ostrel::gui {

// Keeps a window's client area, focus and scroll bars in step with its children, and turns close
// messages into the end of a modal loop. UpdateScrollBars asks the scroll-info hooks what is
// needed, creates or deletes bars, then has InitClient compute client_ afresh; ChildClip confines
// ordinary children to that area. Message routes up and down keys to MoveFocus and close signals
// to Close. The child pointers are plain addresses, so ChildGone and Remove must clear them before
// a child is forgotten.
GuiWindow::GuiWindow(const GuiRect& rect, uint16_t id, uint16_t style) : GuiWidget(rect, id, style) {
  SetStatus(kStatusAcceptsFocus);
  // Virtual calls made during construction stop at this class, so a subclass's InitClient or
  // BaseClient has no effect yet.
  GuiWindow::InitClient();
}

GuiWindow::~GuiWindow() = default;

// ---- geometry -------------------------------------------------------------

void GuiWindow::InitClient() {
  // Starts from the full area each time because PlaceScrollBars shrinks client_ in place; repeated
  // calls would otherwise keep shrinking it.
  client_ = BaseClient();
  PlaceScrollBars();
}

void GuiWindow::PlaceScrollBars() {
  // Both edges are trimmed before the horizontal bar is placed, so the bars never overlap and the
  // corner stays free. Edges are inclusive: with a bar width of 16, a right edge of 199 becomes
  // 183 and the vertical bar spans 184 to 199.
  if (hbar_) client_.bottom = int16_t(client_.bottom - kScrollBarWidth);
  if (vbar_) {
    client_.right = int16_t(client_.right - kScrollBarWidth);
    vbar_->Resize(GuiRect(client_.right + 1, client_.top, client_.right + kScrollBarWidth, client_.bottom));
  }
  if (hbar_) hbar_->Resize(GuiRect(client_.left, client_.bottom + 1, client_.right, client_.bottom + kScrollBarWidth));
}

bool GuiWindow::IsNonClient(const GuiWidget* child) const {
  return child && (child == vbar_ || child == hbar_);
}

GuiRect GuiWindow::ChildClip(const GuiWidget* child) const {
  // The bars lie outside client_, so clipping them to it would hide them.
  return IsNonClient(child) ? InnerRect() : client_;
}

// ---- drawing --------------------------------------------------------------

void GuiWindow::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  // Fills the inner area rather than client_, which also covers the corner between two bars.
  scope.Display().FillRect(InnerRect(), colors_[kColorNormalBack]);
  DrawFrame();
  DrawChildren();
}

// ---- focus ----------------------------------------------------------------

GuiWidget* GuiWindow::FirstFocusableChild() const {
  for (GuiWidget* child : children_) {
    if (child->AcceptsFocus()) return child;
  }
  return nullptr;
}

GuiWidget* GuiWindow::ChildOnFocusChain() const {
  for (GuiWidget* child : children_) {
    if (child->HasFocus()) return child;
  }
  return nullptr;
}

void GuiWindow::ChildGainedFocus(GuiWidget* child) { focusChild_ = child; }

void GuiWindow::ChildGone(GuiWidget* child) {
  if (child == focusChild_) focusChild_ = nullptr;
  if (child == vbar_) vbar_ = nullptr;
  if (child == hbar_) hbar_ = nullptr;
  GuiWidget::ChildGone(child);
}

GuiWidget* GuiWindow::Remove(GuiWidget* child, bool draw) {
  if (child && child == focusChild_) focusChild_ = nullptr;
  return GuiWidget::Remove(child, draw);
}

bool GuiWindow::MoveFocus(int key) {
  GuiWidget* current = ChildOnFocusChain();
  GuiDesktop* desktop = Desktop();
  // With the focus on the window itself or elsewhere there is no starting child, and nothing
  // moves.
  if (!current || !desktop) return false;
  auto it = std::find(children_.begin(), children_.end(), current);
  const bool forward = key == kKeyDown;
  if (forward) {
    for (++it; it != children_.end(); ++it) {
      if ((*it)->AcceptsFocus()) break;
    }
    if (it == children_.end()) return false;
  } else {
    for (;;) {
      // Tested before stepping back, since an iterator must not go before begin. There is no
      // wrap-around: the first focusable child returns false.
      if (it == children_.begin()) return false;
      --it;
      if ((*it)->AcceptsFocus()) break;
    }
  }
  desktop->SetFocus(*it);
  return true;
}

// ---- messages -------------------------------------------------------------

int GuiWindow::Message(const GuiMessage& message) {
  switch (message.type) {
    case kMsgClose:
      Close(kIdClose);
      return 0;
    case kMsgFocusGained: {
      GuiWidget::Message(message);
      GuiDesktop* desktop = Desktop();
      // A child that already holds the focus keeps it.
      if (desktop && desktop->Focus() == this) {
        GuiWidget* child = (focusChild_ && focusChild_->AcceptsFocus()) ? focusChild_ : FirstFocusableChild();
        if (child) desktop->SetFocus(child);
      }
      return 0;
    }
    case kMsgKeyDown: {
      const int key = message.parameter;
      // At either end MoveFocus returns false and the key goes on to GuiWidget.
      if ((key == kKeyUp || key == kKeyDown) && !IsTypedCharacter(message) && MoveFocus(key)) return 0;
      return GuiWidget::Message(message);
    }
    case kMsgVScroll:
    case kMsgHScroll:
      return 0;
    default:
      if (IsCloseSignal(message)) {
        Close(SignalIdOf(message.type));
        return 0;
      }
      return GuiWidget::Message(message);
  }
}

// The clicked signal of a standard close id; a scroll bar's arrows (ids 1000
// and 1001) are not close buttons.
bool GuiWindow::IsCloseSignal(const GuiMessage& message) {
  if (!IsSignalType(message.type) || SignalNumberOf(message.type) != kSignalClicked) return false;
  if (!IsCloseId(SignalIdOf(message.type))) return false;
  const GuiWidget* source = message.source;
  // Without a source or a parent, the id alone decides.
  return !(source && source->Parent() && dynamic_cast<const GuiScrollBar*>(source->Parent()));
}

int GuiWindow::RunModal() {
  GuiDesktop* desktop = Desktop();
  return desktop ? desktop->RunModal(this) : 0;
}

void GuiWindow::Close(int result) {
  if (modal_) {
    // The loop gets its result while the window still exists; a window that is not modal drops the
    // result.
    if (GuiDesktop* desktop = Desktop()) desktop->EndModal(this, result);
  }
  Destroy();
}

// ---- scroll bars ----------------------------------------------------------

void GuiWindow::SetScrollMode(uint8_t mode) {
  scrollMode_ = mode;
  UpdateScrollBars();
}

bool GuiWindow::VScrollInfo(GuiScrollInfo&) { return false; }

bool GuiWindow::HScrollInfo(GuiScrollInfo&) { return false; }

bool GuiWindow::SyncBar(GuiScrollBar*& bar, bool needed, bool vertical) {
  if (needed == (bar != nullptr)) return false;
  if (needed) {
    bar = vertical ? static_cast<GuiScrollBar*>(new GuiVScrollBar(GuiRect(0, 0, kScrollBarWidth - 1, 47)))
                   : static_cast<GuiScrollBar*>(new GuiHScrollBar(GuiRect(0, 0, 47, kScrollBarWidth - 1)));
    Attach(bar, false);
  } else {
    GuiScrollBar* old = bar;
    // Cleared before the delete, so nothing run by the bar's destructor finds it through the
    // window.
    bar = nullptr;
    delete old;
  }
  return true;
}

namespace {
bool Needed(uint8_t mode, uint8_t bit, bool hasInfo, const GuiScrollInfo& info) {
  if (!(mode & bit)) return false;
  if (!(mode & kScrollOnDemand)) return true;
  // With range 0 to 20, a view of 8 needs a bar and a view of 20 does not.
  return hasInfo && info.visible < info.max - info.min;
}
}  // namespace

bool GuiWindow::UpdateScrollBars() {
  GuiScrollInfo vinfo;
  GuiScrollInfo hinfo;
  const bool hasV = VScrollInfo(vinfo);
  const bool hasH = HScrollInfo(hinfo);
  bool changed = SyncBar(vbar_, Needed(scrollMode_, kScrollVertical, hasV, vinfo), true);
  // SyncBar stands first so that a changed vertical bar cannot short-circuit it.
  changed = SyncBar(hbar_, Needed(scrollMode_, kScrollHorizontal, hasH, hinfo), false) || changed;
  if (changed) {
    InitClient();
    Invalidate();
  }
  // Runs even when no bar changed, so position and range follow the content.
  if (vbar_) vbar_->Reset(vinfo);
  if (hbar_) hbar_->Reset(hinfo);
  return changed;
}

}  // namespace ostrel::gui
