// A kit drawing bracket for one widget, and the frame drawing of the style
// word's low five bits.
//
// GuiDrawScope opens a display bracket clipped to what the widget may paint:
// its rectangle inside its ancestors' client areas, inside the area the
// desktop is repainting. It is inactive (false) when the widget is not shown
// or nothing of it can be painted. When the outermost kit bracket closes and
// windows lie in front of the widget's window, those windows are painted
// again over the area, so a window beneath never paints over one above.
// A widget marked for single-byte text (GuiWidget::SetSingleByteText) draws
// inside the bracket as single-byte text; the windows painted again over it
// draw as their language does.
#pragma once
#include <optional>

#include "platform/gui/core/display.h"
#include "platform/gui/base/gui_types.h"
#include "platform/gui/core/text_fit_check.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel::gui {

class GuiWidget;

class GuiDrawScope {
 public:
  explicit GuiDrawScope(const GuiWidget* widget);
  ~GuiDrawScope();
  GuiDrawScope(const GuiDrawScope&) = delete;
  GuiDrawScope& operator=(const GuiDrawScope&) = delete;

  explicit operator bool() const { return display_ != nullptr; }
  GuiDisplay& Display() const { return *display_; }
  const GuiRect& Clip() const { return clip_; }

 private:
  const GuiWidget* widget_;
  std::optional<TextFitScope> fit_;
  GuiDisplay* display_ = nullptr;
  GuiRect clip_;
  std::optional<SingleByteTextScope> singleByte_;
};

// Width of the frame of a style word: 1 none (0 pixels), 2 one pixel, 4 or 8
// two pixels, 16 five pixels.
int FrameWidthOf(uint16_t style);
void DrawFrameStyle(GuiDisplay& display, const GuiRect& rect, uint16_t style);
// One-pixel 3-D edges: raised (light top-left, dark bottom-right) or sunk.
void DrawEdge(GuiDisplay& display, const GuiRect& rect, GuiColor topLeft, GuiColor bottomRight);

}  // namespace ostrel::gui
