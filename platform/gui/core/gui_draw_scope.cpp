// Kit drawing brackets and frames.
#include "platform/gui/core/gui_draw_scope.h"

#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

namespace {
// Brackets a widget's drawing: the constructor works out which part of the widget may be painted
// and opens the display there, and the destructor closes it and has the desktop repaint the
// windows in front. Brackets nest, since a widget's Draw paints its children while its own bracket
// is still open. The depth kept here leaves that repaint to the outermost one. The frame functions
// below draw the edges and give the width from which a widget's inner rectangle is computed.
int g_scopeDepth = 0;

GuiRect PaintRegionNow() {
  const GuiDesktop* desktop = GuiDesktop::Instance();
  return desktop ? desktop->PaintRegion() : GuiRect(0, 0, kScreenWidth - 1, kScreenHeight - 1);
}
}  // namespace

GuiDrawScope::GuiDrawScope(const GuiWidget* widget) : widget_(widget) {
  fit_.emplace(widget, PaintRegionNow());
  GuiDisplay* display = GuiDisplay::Instance();
  GuiDesktop* desktop = GuiDesktop::Instance();
  if (!display || !desktop || !widget || !widget->IsVisible() || !widget->IsAttached()) return;
  if (widget->HasStatus(kStatusHidden)) return;
  clip_ = widget->VisibleRect().Intersect(desktop->PaintRegion());
  // Returning early leaves display_ null, which makes the scope false and ends the destructor's
  // body at once, so g_scopeDepth counts just the brackets that were opened.
  if (clip_.IsEmpty()) return;
  display_ = display;
  display_->BeginDraw(clip_);
  ++g_scopeDepth;
  if (widget->SingleByteText()) singleByte_.emplace();
}

GuiDrawScope::~GuiDrawScope() {
  if (!display_) return;
  display_->EndDraw();
  singleByte_.reset();
  // The windows painted again in front are their own drawing, not this one.
  fit_.reset();
  if (--g_scopeDepth > 0) return;
  if (GuiDesktop* desktop = GuiDesktop::Instance()) {
    desktop->RepaintWindowsInFront(const_cast<GuiWidget*>(widget_), clip_);
  }
}

int FrameWidthOf(uint16_t style) {
  const int frame = style & kFrameMask;
  // Tested widest first, as in DrawFrameStyle, so a style with several frame bits gets the width
  // of the frame that is drawn.
  if (frame & kFrameWide) return 5;
  if (frame & (kFrameRaised | kFrameSunk)) return 2;
  if (frame & kFrameThin) return 1;
  return 0;
}

void DrawEdge(GuiDisplay& display, const GuiRect& r, GuiColor topLeft, GuiColor bottomRight) {
  display.Line(r.left, r.top, r.right, r.top, topLeft);
  display.Line(r.left, r.top, r.left, r.bottom, topLeft);
  display.Line(r.left, r.bottom, r.right, r.bottom, bottomRight);
  display.Line(r.right, r.top, r.right, r.bottom, bottomRight);
}

void DrawFrameStyle(GuiDisplay& display, const GuiRect& r, uint16_t style) {
  const int frame = style & kFrameMask;
  if (frame & kFrameWide) {
    DrawEdge(display, r, kColorBlack, kColorBlack);
    // Black at 0, gray at 1 to 3 and black at 4 make the five pixels FrameWidthOf reports.
    for (int i = 1; i <= 3; ++i) DrawEdge(display, r.Inflated(-i), kColorGray, kColorGray);
    DrawEdge(display, r.Inflated(-4), kColorBlack, kColorBlack);
  } else if (frame & kFrameSunk) {
    DrawEdge(display, r, kColorDarkGray, kColorWhite);
    DrawEdge(display, r.Inflated(-1), kColorBlack, kColorGray);
  } else if (frame & kFrameRaised) {
    DrawEdge(display, r, kColorBlack, kColorBlack);
    DrawEdge(display, r.Inflated(-1), kColorWhite, kColorDarkGray);
  } else if (frame & kFrameThin) {
    DrawEdge(display, r, kColorBlack, kColorBlack);
  }
}

}  // namespace ostrel::gui
