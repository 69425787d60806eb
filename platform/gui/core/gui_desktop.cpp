// The desktop: windows, focus, routing, loops, deferred delete, repainting.
#include "platform/gui/core/gui_desktop.h"

#include <algorithm>

#include "platform/gui/core/display.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel::gui {

namespace {

// Runs the message loops over a tree of windows whose first child is topmost. NextMessage takes a
// message, repainting when the queue is empty, DispatchTo picks a receiver and calls its Message,
// and DeletePending then frees destroyed widgets whose turn has come. RunModal nests the same
// cycle and shares its state with EndModal and WidgetGone through frames_, while loops_ holds the
// numbers that decide when a destroyed widget may go. DrawArea sets paintRegion_ and painting_ for
// as long as it draws.
GuiDesktop* g_desktop = nullptr;

GuiRect WidgetClip(const GuiWidget* widget) { return widget ? widget->VisibleRect() : kScreenRect; }

// From the widget up to (not including) the desktop.
std::vector<GuiWidget*> ChainOf(GuiWidget* widget) {
  std::vector<GuiWidget*> chain;
  for (GuiWidget* w = widget; w && !w->IsDesktop(); w = w->Parent()) chain.push_back(w);
  return chain;
}

bool InChain(const std::vector<GuiWidget*>& chain, const GuiWidget* w) {
  return std::find(chain.begin(), chain.end(), w) != chain.end();
}

// Descends into the first visible child that holds the point, so an earlier child wins where two
// overlap. With no such child the widget itself is the answer.
GuiWidget* DeepestAt(GuiWidget* widget, int x, int y) {
  for (GuiWidget* child : widget->Children()) {
    if (child->IsVisible() && !child->HasStatus(kStatusHidden) && child->VisibleRect().Contains(x, y)) {
      return DeepestAt(child, x, y);
    }
  }
  return widget;
}

}  // namespace

GuiDesktop::GuiDesktop(const GuiRect& rect) : GuiWidget(rect, 0, kFrameNone), paintRegion_(kScreenRect) {
  g_desktop = this;
  SetStatus(kStatusVisible);
  colors_[kColorNormalBack] = kColorWhite;
  GuiDisplay::SetWidgetClipFunction(&WidgetClip);
}

GuiDesktop::~GuiDesktop() {
  // Keeps ChildGone from moving the focus to the next window while the windows are being deleted
  // one by one.
  shuttingDown_ = true;
  focus_ = nullptr;
  capture_ = nullptr;
  for (ModalFrame* frame : frames_) frame->ended = true;
  if (GuiMessageQueue* queue = GuiMessageQueue::Instance()) {
    // Widgets destroyed but not deleted yet go with the desktop.
    std::vector<GuiMessage> kept;
    GuiMessage m;
    while (queue->Take(m)) {
      if (m.type == kMsgDestroy && m.source && m.source != this) {
        pending_.push_back(PendingDelete{m.source, 0});
      } else {
        kept.push_back(m);
      }
    }
    // Pushed back only once the queue is empty: doing it inside the loop above would make Take
    // return the same messages forever.
    for (const GuiMessage& k : kept) queue->Push(k);
  }
  while (!pending_.empty()) {
    GuiWidget* widget = pending_.back().widget;
    // Removed before the delete, because the destructor may itself change pending_.
    pending_.pop_back();
    delete widget;  // its destructor drops any entry of its children
  }
  while (!children_.empty()) delete children_.front();
  // If another desktop has registered itself since, its pointer and clip function stay in place.
  if (g_desktop == this) {
    g_desktop = nullptr;
    GuiDisplay::SetWidgetClipFunction(nullptr);
  }
}

GuiDesktop* GuiDesktop::Instance() { return g_desktop; }

// ---- windows and focus ----------------------------------------------------

void GuiDesktop::Add(GuiWidget* window, bool draw) {
  // A window that contains the desktop would close the tree into a ring, so it is refused.
  if (!window || window == this || window->Contains(this)) return;
  Attach(window, true);
  // The focus is set before the drawing, so the first picture already shows it.
  SetFocus(window);
  if (draw) window->Redraw();
}

void GuiDesktop::AddToEnd(GuiWidget* window, bool draw) {
  if (!window || window == this || window->Contains(this)) return;
  Attach(window, false);
  if (!focus_) SetFocus(TopWindow());
  if (draw) window->Redraw();
}

void GuiDesktop::BeforeRemoval(GuiWidget* child) {
  if (child->Parent() == this) EndFramesOf(child);
  // The pen may be held on any descendant of the removed child, so the whole subtree is tested.
  if (capture_ && child->Contains(capture_)) capture_ = nullptr;
}

void GuiDesktop::AfterFocusRemoved(GuiWidget* parent) {
  if (parent && !parent->IsDesktop() && parent->IsAttached()) {
    SetFocus(parent);
  } else {
    SetFocus(TopWindow());
  }
}

// Moves the focus and tells only the widgets whose place on the chain changes. Going from one
// field to another in the same window sends a loss to the first and a gain to the second; the
// window, on both chains, hears nothing. Null empties the chain.
void GuiDesktop::SetFocus(GuiWidget* widget) {
  if (widget == focus_) return;
  if (widget && (widget == this || !widget->IsAttached())) return;
  const std::vector<GuiWidget*> oldChain = ChainOf(focus_);
  const std::vector<GuiWidget*> newChain = ChainOf(widget);
  focus_ = widget;
  std::vector<GuiWidget*> leaving;
  std::vector<GuiWidget*> entering;
  for (GuiWidget* w : oldChain) {
    if (!InChain(newChain, w)) leaving.push_back(w);  // deepest first
  }
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
    if (!(*it)->HasFocus()) entering.push_back(*it);  // outermost first
  }
  // Status bits are settled for both chains before the first message goes out, so a handler sees
  // the final state and not a half-moved focus.
  for (GuiWidget* w : leaving) w->ClearStatus(kStatusFocus);
  for (GuiWidget* w : entering) w->SetStatus(kStatusFocus);
  for (GuiWidget* w : leaving) {
    // An earlier handler may have given the focus back, in which case the loss is no longer true
    // and is not sent.
    if (!w->HasFocus()) w->Message(GuiMessage(kMsgFocusLost, 0, w));
  }
  for (GuiWidget* w : entering) {
    if (!w->HasFocus()) continue;  // a handler moved the focus on meanwhile
    if (GuiWidget* parent = w->Parent()) parent->ChildGainedFocus(w);
    w->Message(GuiMessage(kMsgFocusGained, 0, w));
  }
}

void GuiDesktop::InvalidateAll() { Invalidate(client_); }

void GuiDesktop::WidgetGone(GuiWidget* widget) {
  if (focus_ == widget) {
    GuiWidget* parent = widget->Parent();
    // Set directly, without focus messages, as the widget is on its way out. For a window this
    // leaves null, and ChildGone then picks the new top window.
    focus_ = (parent && !parent->IsDesktop()) ? parent : nullptr;
  }
  if (capture_ == widget) capture_ = nullptr;
  for (ModalFrame* frame : frames_) {
    if (frame->window == widget) {
      // RunModal still holds this frame; the null tells it not to touch the window again.
      frame->window = nullptr;
      frame->ended = true;
    }
  }
  std::erase_if(pending_, [widget](const PendingDelete& p) { return p.widget == widget; });
}

void GuiDesktop::ChildGone(GuiWidget* child) {
  GuiWidget::ChildGone(child);
  if (!shuttingDown_ && !focus_) SetFocus(TopWindow());
}

void GuiDesktop::EndFramesOf(const GuiWidget* window) {
  for (ModalFrame* frame : frames_) {
    if (frame->window == window) frame->ended = true;
  }
}

// ---- loops ----------------------------------------------------------------

bool GuiDesktop::NextMessage(GuiMessage& out) {
  GuiMessageQueue* queue = GuiMessageQueue::Instance();
  if (!queue) return false;
  for (;;) {
    // Waiting messages come before painting, so several invalidations can be painted in one go.
    if (queue->Take(out)) return true;
    DrawInvalid();
    // Painting may have queued messages, so the queue is tried once more before Pump is asked for
    // input.
    if (queue->Take(out)) return true;
    if (!queue->Pump()) return false;
  }
}

uint64_t GuiDesktop::EnterLoop() {
  // Numbers count up from 1 and are not reused, so 0 can stand for no loop and an ended loop is
  // not mistaken for a new one.
  loops_.push_back(nextLoop_++);
  return loops_.back();
}

void GuiDesktop::LeaveLoop(uint64_t loop) { std::erase(loops_, loop); }

int GuiDesktop::Execute() {
  const uint64_t loop = EnterLoop();
  ++executeLoops_;
  // Must follow the increment above: widgets destroyed outside a loop are deletable only while
  // executeLoops_ is above 0.
  DeletePending();
  int code = 0;
  GuiMessage message;
  while (NextMessage(message)) {
    if (message.type == kMsgQuit) {
      code = message.parameter;
      break;
    }
    Dispatch(message);
    DeletePending();
  }
  --executeLoops_;
  LeaveLoop(loop);
  return code;
}

int GuiDesktop::RunModal(GuiWindow* window) {
  if (!window) return 0;
  if (!window->IsAttached()) Add(window, true);
  // The frame lives on this call's stack and frames_ holds its address, so it has to be erased
  // from there before returning.
  ModalFrame frame{window, false, 0};
  frames_.push_back(&frame);
  window->SetModalFlag(true);
  const uint64_t loop = EnterLoop();
  GuiMessage message;
  while (!frame.ended) {
    if (!NextMessage(message)) {
      frame.result = MessageNumber(kMsgQuit);
      break;
    }
    if (message.type == kMsgQuit) {
      // Put at the front so that the next loop out sees it first; nested modal loops each do the
      // same until Execute takes it and returns its parameter.
      if (GuiMessageQueue* queue = GuiMessageQueue::Instance()) queue->PushFront(message);
      frame.result = MessageNumber(kMsgQuit);
      break;
    }
    GuiWidget* receiver = nullptr;
    const int result = DispatchTo(message, &receiver);
    // A non-zero result counts only from a receiver inside the modal window. If EndModal has
    // already ended the frame, its result is kept, and the window may be null by now.
    if (!frame.ended && result != 0 && frame.window && receiver && frame.window->Contains(receiver)) {
      frame.ended = true;
      frame.result = result;
    }
    DeletePending();
  }
  LeaveLoop(loop);
  std::erase(frames_, &frame);
  if (frame.window) frame.window->SetModalFlag(false);
  return frame.result;
}

void GuiDesktop::EndModal(GuiWindow* window, int result) {
  // Searched from the innermost frame outwards; a frame that has already ended keeps its first
  // result.
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    if ((*it)->window == window && !(*it)->ended) {
      (*it)->ended = true;
      (*it)->result = result;
      return;
    }
  }
}

int GuiDesktop::Dispatch(const GuiMessage& message) {
  GuiWidget* receiver = nullptr;
  return DispatchTo(message, &receiver);
}

int GuiDesktop::DispatchTo(const GuiMessage& message, GuiWidget** receiver) {
  // Handled here without setting the receiver, so a deletion cannot end a modal loop.
  if (message.type == kMsgDestroy && (!message.target || message.target == this)) {
    HandleDestroy(message);
    return 0;
  }
  if (!message.target && message.type >= kMsgPointerMove && message.type <= kMsgPointerUp) {
    return DispatchPointer(message, receiver);
  }
  GuiWidget* target = RouteTarget(message);
  *receiver = target;
  return target ? target->Message(message) : 0;
}

GuiWidget* GuiDesktop::RouteTarget(const GuiMessage& message) const {
  if (message.target) return message.target;
  switch (message.type) {
    case kMsgKeyDown:
    case kMsgKeyUp:
    case kMsgCut:
    case kMsgCopy:
    case kMsgPaste:
      return focus_ ? focus_ : TopWindow();
    case kMsgPeriodic:
    case kMsgMapCursor:  // the map cursor moved: to the map screen on top
    case kMsgClose:
    case kMsgHide:
    case kMsgShow:
    case kMsgResize:
      return TopWindow();
    default:
      break;
  }
  if (message.type >= kFirstProgramMessage) {
    return message.parameter > 0 ? Find(uint16_t(message.parameter)) : nullptr;
  }
  // What is left, such as a draw or refocus message, is handled by the desktop's own Message.
  return const_cast<GuiDesktop*>(this);
}

int GuiDesktop::DispatchPointer(const GuiMessage& message, GuiWidget** receiver) {
  GuiWidget* target = nullptr;
  if (message.type == kMsgPointerDown) {
    target = HitTest(message.point.x, message.point.y);
    capture_ = target;
    GuiWidget* focusable = target;
    while (focusable && !focusable->IsDesktop() && !focusable->AcceptsFocus()) focusable = focusable->Parent();
    // If the ancestor found is already on the focus chain, the focus stays where it is, perhaps on
    // a deeper widget.
    if (focusable && !focusable->IsDesktop() && !focusable->HasFocus()) SetFocus(focusable);
  } else {
    // The widget pressed keeps getting moves and the pen-up even when the pen has left it, which
    // lets a button notice a release outside.
    target = capture_ ? capture_ : HitTest(message.point.x, message.point.y);
    if (message.type == kMsgPointerUp) capture_ = nullptr;
  }
  *receiver = target;
  return target ? target->Message(message) : 0;
}

GuiWidget* GuiDesktop::HitTest(int x, int y) const {
  // While a modal loop runs, only its window can be hit. A press elsewhere finds no target and is
  // dropped.
  if (!frames_.empty() && frames_.back()->window) {
    GuiWidget* modal = frames_.back()->window;
    return modal->IsVisible() && modal->Rect().Contains(x, y) ? DeepestAt(modal, x, y) : nullptr;
  }
  for (GuiWidget* window : children_) {
    if (window->IsVisible() && window->Rect().Contains(x, y)) return DeepestAt(window, x, y);
  }
  return nullptr;
}

// ---- deferred delete ------------------------------------------------------

void GuiDesktop::QueueDelete(GuiWidget* widget) {
  GuiMessageQueue* queue = GuiMessageQueue::Instance();
  if (!queue || !widget) return;
  for (const PendingDelete& p : pending_) {
    if (p.widget == widget) return;  // destroyed twice: its delete is already waiting
  }
  GuiMessage message(kMsgDestroy, 0, this, widget);
  // Records the loop whose handler is running now, as the message may be taken by a loop nested
  // deeper.
  message.word = loops_.empty() ? 0 : uintptr_t(loops_.back());
  queue->Push(message);
}

// Safe when the loop that ran the destroying handler is the innermost loop
// (the handler has returned) or has ended; a widget destroyed outside every
// loop waits for the execute loop.
bool GuiDesktop::CanDeleteNow(uint64_t loop) const {
  if (loop == 0) return executeLoops_ > 0;
  // Example: a handler in loop 1 destroys a widget and then starts modal loop 2. Loop 2 takes the
  // message, but the innermost number is 2 and 1 is still running, so the widget waits. Once loop
  // 2 has left, 1 is innermost again and the widget is deleted.
  if (!loops_.empty() && loops_.back() == loop) return true;
  return std::find(loops_.begin(), loops_.end(), loop) == loops_.end();
}

void GuiDesktop::HandleDestroy(const GuiMessage& message) {
  GuiWidget* widget = message.source;
  if (!widget || widget == this) return;
  const uint64_t loop = uint64_t(message.word);
  if (CanDeleteNow(loop)) {
    delete widget;
  } else {
    pending_.push_back(PendingDelete{widget, loop});
  }
}

void GuiDesktop::DeletePending() {
  for (size_t i = 0; i < pending_.size();) {
    if (CanDeleteNow(pending_[i].loop)) {
      GuiWidget* widget = pending_[i].widget;
      // Erased before the delete, since WidgetGone also edits pending_ and would shift the index.
      pending_.erase(pending_.begin() + long(i));
      delete widget;  // its destructor may change pending_: start over
      i = 0;
    } else {
      ++i;
    }
  }
}

// ---- drawing --------------------------------------------------------------

int GuiDesktop::Message(const GuiMessage& message) {
  switch (message.type) {
    case kMsgDraw: {
      GuiDisplay* display = GuiDisplay::Instance();
      const GuiRect area = display ? display->TakeInvalid() : GuiRect();
      // With no invalid area recorded, a draw message repaints the whole desktop.
      if (area.IsEmpty()) {
        Draw();
      } else {
        DrawArea(area);
      }
      return 0;
    }
    case kMsgDesktopRefocus:
      if (!focus_) SetFocus(TopWindow());
      return 0;
    default:
      return 0;
  }
}

void GuiDesktop::Draw() { DrawArea(rect_); }

void GuiDesktop::DrawArea(const GuiRect& area) {
  GuiDisplay* display = GuiDisplay::Instance();
  const GuiRect region = area.Intersect(rect_).Intersect(kScreenRect);
  if (!display || region.IsEmpty()) return;
  // Saved and restored so that a DrawArea called from within another leaves the outer one's region
  // intact.
  const GuiRect savedRegion = paintRegion_;
  const bool savedPainting = painting_;
  paintRegion_ = region;
  painting_ = true;
  // Holds back the host's view of the surface, so it does not see the bare background before the
  // windows are drawn over it.
  display->BeginUpdate();
  display->BeginDraw(region);
  display->FillRect(region, colors_[kColorNormalBack]);
  display->EndDraw();
  // A copy, because a Draw may change children_ during the loop; the parent test below skips a
  // window detached meanwhile.
  const std::vector<GuiWidget*> windows = children_;
  // The first child is topmost, so going backwards paints it last, over the others.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->Parent() == this && (*it)->IsVisible() && (*it)->Rect().Overlaps(region)) (*it)->Draw();
  }
  display->EndUpdate();
  paintRegion_ = savedRegion;
  painting_ = savedPainting;
}

void GuiDesktop::DrawInvalid() {
  GuiDisplay* display = GuiDisplay::Instance();
  if (!display) return;
  // Taking the area also clears it on the display, so changes invalidated during the drawing are
  // left for the next round.
  const GuiRect area = display->TakeInvalid();
  if (!area.IsEmpty()) DrawArea(area);
}

void GuiDesktop::RepaintWindowsInFront(GuiWidget* widget, const GuiRect& area) {
  // During a DrawArea the windows in front get their turn anyway, and repainting them here would
  // draw them twice.
  if (painting_ || !widget || area.IsEmpty()) return;
  GuiWidget* window = widget->IsDesktop() ? nullptr : widget->OwningWindow();
  if (!window) return;
  std::vector<GuiWidget*> inFront;
  for (GuiWidget* w : children_) {
    // Windows listed before this one lie in front of it; those behind cannot have been painted
    // over by it.
    if (w == window) break;
    if (w->IsVisible() && w->Rect().Overlaps(area)) inFront.push_back(w);
  }
  if (inFront.empty()) return;
  const GuiRect savedRegion = paintRegion_;
  // Narrows the paint region to the area just drawn over while the windows in front redraw
  // themselves, rearmost first.
  paintRegion_ = area;
  painting_ = true;
  for (auto it = inFront.rbegin(); it != inFront.rend(); ++it) (*it)->Draw();
  paintRegion_ = savedRegion;
  painting_ = false;
}

}  // namespace ostrel::gui
