// The kit's display: a 240 x 320 surface of palette colours that every widget
// draws into, and from which the host backend shows or snapshots the screen.
//
// Drawing is bracketed: BeginDraw(widget) ... EndDraw() nest, and every
// primitive is clipped to the current clip rectangle (the screen, narrowed by
// SetClip). BeginUpdate/EndUpdate batch changes: the host sees the surface as
// changed when the outermost EndUpdate (or EndDraw outside an update) ends.
//
// The pixels live in one RGB surface (0x00RRGGBB per pixel), so that the map
// canvas can blit its own 16-bit images into the same screen.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/base/gui_types.h"

namespace ostrel::gui {

class GuiWidget;

// Off-screen bitmap of palette indexes (4-bpp icons, 1-bpp glyphs, text
// rendered into a bitmap). Index kNoTransparency = no transparent colour.
struct GuiBitmap {
  static constexpr int kNoTransparency = -1;
  int width = 0;
  int height = 0;
  int transparent = kNoTransparency;
  std::vector<uint8_t> pixels;  // width * height palette indexes, row by row
  GuiBitmap() = default;
  GuiBitmap(int w, int h, GuiColor fill = kColorWhite) : width(w), height(h), pixels(size_t(w) * h, fill) {}
};

class GuiDisplay {
 public:
  GuiDisplay();
  virtual ~GuiDisplay();

  // The one display: the one SetInstance named, else the first constructed
  // while none was set; null again when that display is destroyed.
  static GuiDisplay* Instance();
  static void SetInstance(GuiDisplay* d);

  GuiRect ScreenRect() const { return GuiRect(0, 0, kScreenWidth - 1, kScreenHeight - 1); }
  int XOrigin() const { return 0; }
  int YOrigin() const { return 0; }

  // Drawing brackets. BeginDraw(widget) clips to the widget's visible rect
  // (through the widget clip function; the whole screen for null or when no
  // function is installed); BeginDraw(rect) clips to a rectangle. Each
  // bracket saves the clip it found and EndDraw restores it.
  void BeginDraw(const GuiWidget* widget = nullptr);
  void BeginDraw(const GuiRect& clip);
  using WidgetClipFunction = GuiRect (*)(const GuiWidget* widget);
  static void SetWidgetClipFunction(WidgetClipFunction f);
  void EndDraw();
  int DrawNesting() const;
  void UnwindDrawNesting();  // back to 0, ending every open bracket
  void BeginUpdate();
  void EndUpdate();

  // Clip rectangle.
  GuiRect GetClip() const;
  void SetClip(const GuiRect& r);  // intersected with the screen

  // Primitives (screen coordinates; everything is clipped). A line's pattern
  // gives one bit per pixel along it, bit 31 first, repeating (0 = solid);
  // end points may lie anywhere in int range. Rectangles, circles and
  // polygons draw an outline `width` pixels wide in the brush's line colour
  // (none for width 0) and, with kBrushFill, fill the inside in its fill
  // colour. Bitmap skips its transparent index; inverted draws the
  // complementary RGB colours. MonoBitmap inverted draws the clear bits.
  // ScrollArea moves the pixels of r by (dx, dy) and fills the uncovered part.
  void PutPixel(int x, int y, GuiColor c);
  GuiColor GetPixel(int x, int y) const;   // nearest palette index
  void Line(int x0, int y0, int x1, int y1, GuiColor c, int width = 1, uint32_t pattern = 0);
  void Rectangle(const GuiRect& r, const GuiBrush& b, int width = 1);
  void FillRect(const GuiRect& r, GuiColor c);
  void Frame3D(const GuiRect& r, bool sunk);
  void Circle(int cx, int cy, int radius, const GuiBrush& b, int width = 1);
  void Polygon(const GuiPoint* points, int count, const GuiBrush& b, int width = 1);
  void Polyline(const GuiPoint* points, int count, GuiColor c, int width = 1);
  void Bitmap(int x, int y, const GuiBitmap& bm, bool inverted = false);
  // 1-bpp strip image (rows of bytesPerRow, MSB first), set bits in c.
  void MonoBitmap(int x, int y, int w, int h, int bytesPerRow, const uint8_t* bits, GuiColor c, bool inverted = false);
  void ScrollArea(const GuiRect& r, int dx, int dy, GuiColor fill);

  // Text, double-byte aware (see the text module). count -1 = to the NUL.
  int TextWidth(const char* text, const GuiFont* font, int count = -1) const;
  int TextHeight(const GuiFont* font) const;
  void DrawText(int x, int y, const char* text, const GuiBrush& b, const GuiFont* font, int count = -1);

  // Ask the host to repaint (an invalidated area is redrawn by the desktop).
  void Invalidate(const GuiRect& r);
  GuiRect TakeInvalid();  // the area invalidated since the last call (empty if none)
  GuiRect PendingInvalid() const;  // the same, without taking it
  uint64_t InvalidationCount() const;  // increases with every Invalidate of a visible area

  // Off-screen drawing: while a bitmap is the target, every primitive draws
  // palette indexes into it, clipped to it; null returns to the screen (and
  // restores the screen clip).
  void SetDrawTarget(GuiBitmap* bitmap);
  GuiBitmap* DrawTarget() const;

  // Records a change made straight into the surface (a blit through
  // MutableSurface): counted like a primitive's change.
  void MarkChanged();

  // Copies a width x height block of RGB 5-5-5 pixels (the first at pixels,
  // rows stride pixels apart) to (x, y) of the screen, whatever the clip or
  // draw target, cut to the screen; each 5-bit channel v becomes
  // (v << 3) | (v >> 2). The change is marked for the host. False when there
  // are no pixels or the size is negative.
  bool PresentRgb555(int x, int y, int width, int height, const uint16_t* pixels, size_t stride);

  // The RGB surface, row by row.
  const uint32_t* Surface() const;
  uint32_t* MutableSurface();
  uint64_t Generation() const;  // increases whenever a bracket ends with changes

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ostrel::gui
