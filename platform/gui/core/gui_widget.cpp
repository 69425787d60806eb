// The base of every kit widget.
#include "platform/gui/core/gui_widget.h"

#include <algorithm>
#include <atomic>

#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/base/gui_message_queue.h"

namespace ostrel::gui {

namespace {

// Keeps widgets in a tree that drawing, messages and lifetime follow. Attach and Detach hold the
// parent pointer and the child list in step, ShowTree and HideTree carry visibility down, and
// input and signals a widget leaves alone climb to its parent. Rectangles are in screen
// coordinates, so moving a widget moves its subtree, and clipping walks up the ancestors. Removal
// and deletion also tell the desktop, and deletion the message queue, since both deal in widget
// pointers. The serial counter is atomic, so widgets made on different threads still get different
// numbers.
uint64_t NextWidgetSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

GuiWidget::GuiWidget(const GuiRect& rect, uint16_t id, uint16_t style)
    : rect_(rect), id_(id), style_(style), serial_(NextWidgetSerial()) {
  // A subclass's InitClient cannot run during this constructor, so the client area starts as the
  // rectangle less the frame; a subclass that wants another must set it itself.
  GuiWidget::InitClient();
}

GuiWidget::~GuiWidget() {
  while (!children_.empty()) delete children_.front();  // each child detaches itself
  if (GuiDesktop* desktop = Desktop()) desktop->WidgetGone(this);
  if (parent_) parent_->ChildGone(this);
  if (GuiMessageQueue* queue = GuiMessageQueue::Instance()) {
    // Messages and timers naming this widget must go with it, or a later delivery would use a
    // deleted object.
    queue->Purge(this);
    queue->ForgetSource(this);
    queue->KillTimers(this);
  }
}

GuiDesktop* GuiWidget::Desktop() const { return GuiDesktop::Instance(); }

// ---- geometry -------------------------------------------------------------

void GuiWidget::Resize(const GuiRect& rect) {
  rect_ = rect;
  InitClient();
}

void GuiWidget::Shift(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  rect_ = rect_.Shifted(dx, dy);
  // Shifted, not computed again, so a client area set through SetClientRect survives a move.
  // Resize, in contrast, sets it anew through InitClient.
  client_ = client_.Shifted(dx, dy);
  for (GuiWidget* child : children_) child->Shift(dx, dy);
}

void GuiWidget::InitClient() { client_ = InnerRect(); }

int GuiWidget::FrameWidth() const { return FrameWidthOf(style_); }

// A raised frame is 2 wide, so columns 10 to 59 leave 12 to 57 inside.
GuiRect GuiWidget::InnerRect() const { return rect_.Inflated(-FrameWidth()); }

GuiRect GuiWidget::VisibleRect() const {
  GuiRect r = rect_;
  const GuiWidget* child = this;
  // Each ancestor is asked for the clip of its own child on the path, since a ChildClip override
  // may answer differently for different children. The walk stops below the desktop; a window is
  // cut by the screen alone.
  for (const GuiWidget* p = parent_; p && !p->IsDesktop(); p = p->parent_) {
    r = r.Intersect(p->ChildClip(child));
    child = p;
  }
  return r.Intersect(GuiRect(0, 0, kScreenWidth - 1, kScreenHeight - 1));
}

GuiRect GuiWidget::ChildClip(const GuiWidget*) const { return client_; }

// ---- attributes -----------------------------------------------------------

void GuiWidget::SetColor(int index, GuiColor color) {
  if (index >= 0 && index < 4) colors_[index] = color;
}

GuiColor GuiWidget::GetColor(int index) const { return (index >= 0 && index < 4) ? colors_[index] : GuiColor(kColorBlack); }

bool GuiWidget::AcceptsFocus() const {
  return HasStatus(kStatusAcceptsFocus) && IsVisible() && !HasStatus(kStatusHidden);
}

// ---- tree -----------------------------------------------------------------

void GuiWidget::Attach(GuiWidget* child, bool front) {
  // A widget has one parent at a time, so moving it takes it out of the old tree first, without a
  // redraw there.
  if (child->parent_) child->parent_->Remove(child, false);
  if (front) {
    children_.insert(children_.begin(), child);
  } else {
    children_.push_back(child);
  }
  child->parent_ = this;
  if (IsVisible()) child->ShowTree();
}

void GuiWidget::Detach(GuiWidget* child) {
  std::erase(children_, child);
  child->parent_ = nullptr;
}

void GuiWidget::Add(GuiWidget* child, bool draw) {
  // Refuses the widget itself and its ancestors as children: either would close a loop in the
  // tree, and the walks along parent_ would not end.
  if (!child || child == this || child->Contains(this)) return;
  Attach(child, true);
  if (draw) child->Redraw();
}

void GuiWidget::AddToEnd(GuiWidget* child, bool draw) {
  if (!child || child == this || child->Contains(this)) return;
  Attach(child, false);
  if (draw) child->Redraw();
}

GuiWidget* GuiWidget::Remove(GuiWidget* child, bool draw) {
  if (!child || child->parent_ != this) return nullptr;
  GuiDesktop* desktop = Desktop();
  // Asked while the child is still in the tree. With no focused widget Contains gets null and
  // answers false.
  const bool hadFocus = desktop && child->Contains(desktop->Focus());
  if (desktop) desktop->BeforeRemoval(child);
  // Area and shown state are taken before Detach, because VisibleRect and IsAttached follow the
  // parent link it cuts.
  const GuiRect area = child->VisibleRect();
  const bool wasShown = child->IsVisible() && IsAttached();
  Detach(child);
  child->HideTree();
  if (hadFocus) desktop->AfterFocusRemoved(this);
  if (draw && wasShown) Invalidate(area);
  // The child is not deleted; from here it belongs to the caller.
  return child;
}

void GuiWidget::ChildGainedFocus(GuiWidget*) {}

// Also lets the destructor's loop over the children end. An override has to erase the child as
// well, or the list keeps a pointer to a deleted widget.
void GuiWidget::ChildGone(GuiWidget* child) { std::erase(children_, child); }

void GuiWidget::ShowTree() {
  if (IsVisible()) return;
  SetStatus(kStatusVisible);
  Message(GuiMessage(kMsgShow, 0, this));
  // The show handler may add or remove children, so the loop runs over a copy, and the parent test
  // passes over a child taken away meanwhile. HideTree and DrawChildren do the same.
  const std::vector<GuiWidget*> kids = children_;
  for (GuiWidget* child : kids) {
    if (child->parent_ == this) child->ShowTree();
  }
}

void GuiWidget::HideTree() {
  // A widget already hidden ends the descent here, so its subtree gets no second hide message.
  if (!IsVisible()) return;
  ClearStatus(kStatusVisible);
  Message(GuiMessage(kMsgHide, 0, this));
  const std::vector<GuiWidget*> kids = children_;
  for (GuiWidget* child : kids) {
    if (child->parent_ == this) child->HideTree();
  }
}

GuiWidget* GuiWidget::Find(uint16_t id, bool recursive) const {
  // All direct children are tried before the search goes deeper, so with duplicate ids a direct
  // child wins over a nested one.
  for (GuiWidget* child : children_) {
    if (child->id_ == id) return child;
  }
  if (!recursive) return nullptr;
  for (GuiWidget* child : children_) {
    if (GuiWidget* found = child->Find(id, true)) return found;
  }
  return nullptr;
}

bool GuiWidget::Contains(const GuiWidget* widget) const {
  for (const GuiWidget* w = widget; w; w = w->parent_) {
    if (w == this) return true;
  }
  return false;
}

bool GuiWidget::IsAttached() const {
  for (const GuiWidget* w = this; w; w = w->parent_) {
    if (w->IsDesktop()) return true;
  }
  return false;
}

GuiWidget* GuiWidget::OwningWindow() {
  GuiWidget* w = this;
  while (w->parent_ && !w->parent_->IsDesktop()) w = w->parent_;
  // The loop also stops at the top of a tree that is not attached, and at the desktop itself; both
  // give null. A window gives itself.
  return (w->parent_ && w->parent_->IsDesktop()) ? w : nullptr;
}

// ---- messages -------------------------------------------------------------

int GuiWidget::Message(const GuiMessage& message) {
  switch (message.type) {
    case kMsgResize:
      Resize(message.rect);
      return 0;
    case kMsgAddChild:
      Add(message.source);
      return 0;
    case kMsgRemoveChild:
      Remove(message.source);
      return 0;
    case kMsgFocusGained:
      if (signalMask_ & SignalBit(kSignalFocus)) SendSignal(kSignalFocus);
      return 0;
    case kMsgKeyDown:
    case kMsgKeyUp:
    case kMsgPointerDown:
    case kMsgPointerUp:
    case kMsgCut:
    case kMsgCopy:
    case kMsgPaste:
      return parent_ ? parent_->Message(message) : 0;
    default:
      // Signals climb from parent to parent until a widget handles them; other unknown types end
      // here with 0.
      if (IsSignalType(message.type) && parent_) return parent_->Message(message);
      return 0;
  }
}

GuiMessage GuiWidget::MakeSignal(int signal, int16_t parameter) const {
  // A signal that does not fit is no message (SendSignal sends none).
  return GuiMessage(SignalTypeOf(id_, signal).value_or(MessageType()), parameter, parent_,
                    const_cast<GuiWidget*>(this));
}

void GuiWidget::SendSignal(int signal) {
  if (id_ == 0 || !parent_ || !(signalMask_ & SignalBit(signal))) return;
  if (!SignalFits(id_, signal)) return;  // would read as a program message
  // Goes through the queue instead of calling the parent. With id 1000, signal 8 has the type
  // (1000 + 8) * 16 + 8 = 16136.
  if (GuiMessageQueue* queue = GuiMessageQueue::Instance()) queue->Push(MakeSignal(signal, int16_t(id_)));
}

// ---- drawing --------------------------------------------------------------

bool GuiWidget::SingleByteText() const {
  for (const GuiWidget* w = this; w != nullptr; w = w->parent_) {
    if (w->singleByteText_) return true;
  }
  return false;
}

void GuiWidget::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  DrawFrame();
  DrawChildren();
}

void GuiWidget::DrawFrame() {
  if (GuiDisplay* display = GuiDisplay::Instance()) DrawFrameStyle(*display, rect_, style_);
}

bool GuiWidget::RedrawOnFocusChange(const GuiMessage& message) {
  if (message.type != kMsgFocusGained && message.type != kMsgFocusLost) return false;
  // Names the base class so that a Message override using this helper is not entered again.
  GuiWidget::Message(message);
  Redraw();
  return true;
}

bool GuiWidget::PaintFocusBackground(GuiDisplay& display, bool transparent) {
  const bool focused = HasFocus();
  if (focused || !transparent) {
    display.FillRect(InnerRect(), focused ? colors_[kColorFocusBack] : colors_[kColorNormalBack]);
  }
  return focused;
}

void GuiWidget::DrawChildren() {
  const std::vector<GuiWidget*> kids = children_;
  // The first child is the front one, so it must be painted last to cover the others.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {  // back to front
    if ((*it)->parent_ == this && (*it)->IsVisible()) (*it)->Draw();
  }
}

void GuiWidget::Redraw() {
  if (IsVisible() && IsAttached()) Draw();
}

void GuiWidget::Invalidate() {
  if (IsVisible() && IsAttached()) Invalidate(VisibleRect());
}

void GuiWidget::Invalidate(const GuiRect& area) {
  if (area.IsEmpty()) return;
  if (GuiDisplay* display = GuiDisplay::Instance()) display->Invalidate(area);
}

// ---- timers and lifetime --------------------------------------------------

void GuiWidget::StartTimer(uint16_t id, uint32_t ticks, uint32_t periodTicks) {
  if (GuiMessageQueue* queue = GuiMessageQueue::Instance()) queue->SetTimer(this, id, ticks, periodTicks);
}

void GuiWidget::KillTimer(uint16_t id) {
  if (GuiMessageQueue* queue = GuiMessageQueue::Instance()) queue->KillTimer(this, id);
}

namespace {
void StopTree(GuiWidget* widget, GuiMessageQueue* queue) {
  queue->KillTimers(widget);
  queue->Purge(widget);
  // The children stay attached to the destroyed widget until it is deleted, so their timers and
  // messages have to be stopped as well.
  for (GuiWidget* child : widget->Children()) StopTree(child, queue);
}
}  // namespace

namespace {
DestroyCheck destroyCheck = nullptr;
}  // namespace

void SetDestroyCheck(DestroyCheck check) { destroyCheck = check; }

void GuiWidget::Destroy() {
  if (destroyCheck) destroyCheck(this);
  // Removal comes first, while the tree is intact, so the desktop can move the focus and the
  // uncovered area is repainted.
  if (parent_) parent_->Remove(this, true);
  GuiMessageQueue* queue = GuiMessageQueue::Instance();
  if (!queue) return;
  StopTree(this, queue);
  if (GuiDesktop* desktop = Desktop()) desktop->QueueDelete(this);
}

}  // namespace ostrel::gui
