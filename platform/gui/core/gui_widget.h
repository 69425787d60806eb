// The base of every kit widget: a rectangle with a client rectangle inside
// its frame, four colours, a style word, an id, status bits, a parent and
// children, a signal mask and kit timers.
//
// Children are kept front first: Add puts a child in front of the others
// (it becomes the first child), AddToEnd behind them. A widget owns its
// children and deletes them with itself.
//
// Messages the base handles: resize (4), add/remove child (1, 2). Keys,
// pointer messages, clipboard commands and signals it does not use go on to
// the parent, so a screen sees what its focused child left alone.
//
// Signals: SendSignal(n) pushes message type (id + 8) * 16 + n, parameter id,
// to the parent, when the id is not 0 and the signal mask has bit n.
//
// Lifetime: Destroy removes the widget from its parent (with redraw), stops
// its timers, purges its queued messages and queues message 3; the desktop
// deletes it after the message being handled, so a handler may go on using
// the object after destroying it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message.h"
#include "platform/gui/base/gui_types.h"

namespace ostrel::gui {

class GuiDesktop;
class GuiDisplay;
class GuiWidget;

// A check run whenever a widget (a window or a part of one) is destroyed,
// before anything else happens: WinMain installs one with the kit objects it
// makes and removes it when it deletes them (app/startup/program_main.cpp);
// it asserts that the GUI thread holds no lock another thread may wait on
// while the kit works. Null (the default): no check.
using DestroyCheck = void (*)(const GuiWidget* widget);
void SetDestroyCheck(DestroyCheck check);

class GuiWidget : public MessageHandler {
 public:
  // Colour indexes.
  static constexpr int kColorNormalBack = 0;
  static constexpr int kColorFocusBack = 1;
  static constexpr int kColorNormalText = 2;
  static constexpr int kColorFocusText = 3;

  explicit GuiWidget(const GuiRect& rect, uint16_t id = 0, uint16_t style = kFrameNone);
  ~GuiWidget() override;
  GuiWidget(const GuiWidget&) = delete;
  GuiWidget& operator=(const GuiWidget&) = delete;

  // Geometry (screen pixels, inclusive rectangles).
  const GuiRect& Rect() const { return rect_; }
  const GuiRect& ClientRect() const { return client_; }
  void SetClientRect(const GuiRect& r) { client_ = r; }
  virtual void Resize(const GuiRect& rect);  // new rectangle and client; children stay
  virtual void Shift(int dx, int dy);        // moves the widget and its children
  virtual void InitClient();                 // client = rectangle less the frame
  int FrameWidth() const;
  GuiRect InnerRect() const;                 // rectangle less the frame
  GuiRect VisibleRect() const;               // rectangle clipped by the ancestors
  // The area a child of this widget is clipped to (the client area).
  virtual GuiRect ChildClip(const GuiWidget* child) const;

  // Colours: 0 background, 1 focused background, 2 text, 3 focused text.
  void SetColor(int index, GuiColor color);
  GuiColor GetColor(int index) const;

  uint16_t Id() const { return id_; }
  void SetId(uint16_t id) { id_ = id; }
  uint16_t Style() const { return style_; }
  virtual void SetStyle(uint16_t style) { style_ = style; }
  uint16_t Status() const { return status_; }
  void SetStatus(uint16_t bits) { status_ |= bits; }
  void ClearStatus(uint16_t bits) { status_ &= uint16_t(~bits); }
  // Stores the style; an enabled widget (kStyleEnabled) accepts the focus.
  void SetStyleTakingFocusWhenEnabled(uint16_t style) {
    style_ = style;
    if (style & kStyleEnabled) {
      SetStatus(kStatusAcceptsFocus);
    } else {
      ClearStatus(kStatusAcceptsFocus);
    }
  }
  bool HasStatus(uint16_t bits) const { return (status_ & bits) == bits; }
  bool IsVisible() const { return HasStatus(kStatusVisible); }
  bool HasFocus() const { return HasStatus(kStatusFocus); }
  bool AcceptsFocus() const;  // a visible tab stop that is not hidden
  uint16_t Type() const { return type_; }
  void SetType(uint16_t type) { type_ = type; }
  uint32_t SignalMask() const { return signalMask_; }
  void SetSignalMask(uint32_t mask) { signalMask_ = mask; }
  virtual bool IsDesktop() const { return false; }
  // Marks a widget whose texts come from a map (names in the map's
  // single-byte code page): it and its children draw, measure and edit them
  // as single-byte text in every language (SingleByteTextScope, text_codec.h).
  void SetSingleByteText(bool on) { singleByteText_ = on; }
  // True when this widget or one of its ancestors is marked.
  bool SingleByteText() const;

  // Tree.
  GuiWidget* Parent() const { return parent_; }
  const std::vector<GuiWidget*>& Children() const { return children_; }
  GuiWidget* FirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  virtual void Add(GuiWidget* child, bool draw = true);
  virtual void AddToEnd(GuiWidget* child, bool draw = true);
  virtual GuiWidget* Remove(GuiWidget* child, bool draw = true);
  GuiWidget* Find(uint16_t id, bool recursive = true) const;  // a child (or deeper) with the id
  bool Contains(const GuiWidget* widget) const;              // the widget is this or below it
  bool IsAttached() const;                                   // reaches the desktop
  GuiWidget* OwningWindow();                                 // the desktop child holding it

  int Message(const GuiMessage& message) override;
  void SendSignal(int signal);
  GuiMessage MakeSignal(int signal, int16_t parameter) const;

  // Drawing. Draw paints the widget and its children at once (clipped, inside
  // a display bracket); Redraw does the same when the widget is shown;
  // Invalidate leaves it to the desktop's next repaint.
  virtual void Draw();
  virtual void DrawFrame();
  void DrawChildren();
  void Redraw();
  void Invalidate();
  void Invalidate(const GuiRect& area);

  // Kit timers of 50 ms ticks, owned by this widget.
  void StartTimer(uint16_t id, uint32_t ticks, uint32_t periodTicks = 0);
  void KillTimer(uint16_t id);

  void Destroy();

  // A number no other widget of this run has had, not even one deleted
  // before this was made. Whoever remembers a widget that may be deleted
  // meanwhile keeps it beside the address, which a widget made later may be
  // given, and follows the pointer only once a search of the tree has found
  // the address and the widget there has this serial.
  uint64_t Serial() const { return serial_; }

 protected:
  friend class GuiDesktop;
  // A child of this widget took the focus (called by the desktop).
  virtual void ChildGainedFocus(GuiWidget* child);
  // A child is being deleted (its destructor runs).
  virtual void ChildGone(GuiWidget* child);
  void Attach(GuiWidget* child, bool front);
  void Detach(GuiWidget* child);
  void ShowTree();
  void HideTree();
  GuiDesktop* Desktop() const;
  // For the widgets that show their focus in their colours: on the focus
  // coming or going (kMsgFocusGained, kMsgFocusLost), the base's handling
  // and a redraw. True when the message was one of the two.
  bool RedrawOnFocusChange(const GuiMessage& message);
  // Their background: the inner rectangle in the focus background when the
  // widget has the focus, else in the normal background unless
  // `transparent`. True when the widget has the focus.
  bool PaintFocusBackground(GuiDisplay& display, bool transparent);

  GuiRect rect_;
  GuiRect client_;
  GuiColor colors_[4] = {kColorWhite, kColorBlue, kColorBlack, kColorWhite};
  uint16_t id_ = 0;
  uint16_t style_ = 0;
  uint16_t status_ = 0;
  uint16_t type_ = kTypeWidget;
  uint32_t signalMask_ = 0;
  GuiWidget* parent_ = nullptr;
  std::vector<GuiWidget*> children_;

 private:
  uint64_t serial_;
  bool singleByteText_ = false;
};

}  // namespace ostrel::gui
