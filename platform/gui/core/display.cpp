// GuiDisplay: the surface, drawing brackets, clip, invalidation and pixels.
#include "platform/gui/core/display.h"

#include "platform/gdi/bitmap16.h"

#include "platform/gui/core/display_state.h"

namespace ostrel::gui {

namespace {

// Holds the screen surface, the current clip and a stack of saved clips, and tells the host about
// changes through a generation counter. Primitives write through the shared state and then call
// MarkChanged; the counter moves when the last open bracket or update closes, so many changes
// count as one step. While a bitmap is the draw target, the primitives write into it instead and
// the screen counts as unchanged.
GuiDisplay* g_instance = nullptr;
GuiDisplay::WidgetClipFunction g_widgetClip = nullptr;

GuiRect Union(const GuiRect& a, const GuiRect& b) {
  // An empty rectangle adds nothing, so the first invalidated area is not stretched to reach the
  // empty one's coordinates.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return GuiRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

}  // namespace

GuiDisplay::GuiDisplay() : state_(std::make_unique<State>()) {
  if (!g_instance) g_instance = this;
}

GuiDisplay::~GuiDisplay() {
  // Destroying a display that is not the current instance leaves the current one in place.
  if (g_instance == this) g_instance = nullptr;
}

GuiDisplay* GuiDisplay::Instance() { return g_instance; }
void GuiDisplay::SetInstance(GuiDisplay* d) { g_instance = d; }
void GuiDisplay::SetWidgetClipFunction(WidgetClipFunction f) { g_widgetClip = f; }

void GuiDisplay::BeginDraw(const GuiWidget* widget) {
  GuiRect clip = kScreenRect;
  if (widget && g_widgetClip) clip = g_widgetClip(widget);
  BeginDraw(clip);
}

void GuiDisplay::BeginDraw(const GuiRect& clip) {
  state_->savedClips.push_back(state_->clip);
  // The new clip replaces the old one instead of narrowing it; a nested caller that must stay
  // inside the outer clip intersects with GetClip first.
  state_->clip = clip.Intersect(state_->TargetRect());
}

void GuiDisplay::EndDraw() {
  if (state_->savedClips.empty()) return;
  state_->clip = state_->savedClips.back();
  state_->savedClips.pop_back();
  // If an update is still open, the change stays pending and EndUpdate advances the generation
  // instead.
  if (state_->savedClips.empty() && state_->updateNesting == 0 && state_->changed) {
    state_->changed = false;
    ++state_->generation;
  }
}

int GuiDisplay::DrawNesting() const { return int(state_->savedClips.size()); }

// Closing through EndDraw restores the clip of the outermost bracket and still reports pending
// changes.
void GuiDisplay::UnwindDrawNesting() {
  while (!state_->savedClips.empty()) EndDraw();
}

void GuiDisplay::BeginUpdate() { ++state_->updateNesting; }

void GuiDisplay::EndUpdate() {
  if (state_->updateNesting == 0) return;
  if (--state_->updateNesting == 0 && state_->savedClips.empty() && state_->changed) {
    state_->changed = false;
    ++state_->generation;
  }
}

void GuiDisplay::MarkChanged() {
  if (state_->target) return;
  state_->NoteSurfaceChange();
}

bool GuiDisplay::PresentRgb555(int x, int y, int width, int height, const uint16_t* pixels, size_t stride) {
  if (pixels == nullptr || width < 0 || height < 0) return false;
  // The sums are made in 64 bits, since x + width can exceed int before it is cut to the screen.
  const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t(x) + width - 1, kScreenWidth - 1);
  const int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t(y) + height - 1, kScreenHeight - 1);
  if (left > right || top > bottom) return true;
  for (int64_t row = top; row <= bottom; ++row) {
    // With x = -10 and width 20, left is 0 and right is 9, so copying starts at source column 10.
    const uint16_t* from = pixels + size_t(row - y) * stride + size_t(left - x);
    uint32_t* to = state_->surface.data() + size_t(row) * kScreenWidth + left;
    for (int64_t i = 0; i <= right - left; ++i) to[i] = gdi::Rgb555ToRgb888(from[i]);
  }
  state_->NoteSurfaceChange();
  return true;
}

GuiRect GuiDisplay::GetClip() const { return state_->clip; }

void GuiDisplay::SetClip(const GuiRect& r) { state_->clip = r.Intersect(state_->TargetRect()); }

void GuiDisplay::SetDrawTarget(GuiBitmap* bitmap) {
  if (bitmap == state_->target) return;
  // The screen clip is saved only on leaving the screen; going from one bitmap straight to another
  // must not overwrite it with a bitmap's clip.
  if (!state_->target) state_->screenClip = state_->clip;
  if (bitmap && (bitmap->width <= 0 || bitmap->height <= 0 ||
                 bitmap->pixels.size() < size_t(bitmap->width) * size_t(bitmap->height))) {
    bitmap = nullptr;  // a malformed bitmap is never drawn into
  }
  state_->target = bitmap;
  state_->clip = bitmap ? state_->TargetRect() : state_->screenClip;
}

GuiBitmap* GuiDisplay::DrawTarget() const { return state_->target; }

void GuiDisplay::PutPixel(int x, int y, GuiColor c) {
  state_->Plot(x, y, c);
  MarkChanged();
}

GuiColor GuiDisplay::GetPixel(int x, int y) const {
  if (state_->target) {
    if (!state_->TargetRect().Contains(x, y)) return kColorWhite;
    return state_->target->pixels[size_t(y) * state_->target->width + x];
  }
  if (!kScreenRect.Contains(x, y)) return kColorWhite;
  // The surface holds RGB values, so the index is looked up by nearest colour; a bitmap target
  // returns its stored index.
  return NearestPaletteColor(state_->surface[size_t(y) * kScreenWidth + x]);
}

void GuiDisplay::FillRect(const GuiRect& r, GuiColor c) {
  state_->Fill(r, c);
  MarkChanged();
}

void GuiDisplay::Rectangle(const GuiRect& r, const GuiBrush& b, int width) {
  width = std::clamp(width, 0, kScreenHeight);
  // The fill leaves out the outline: a 10 x 10 rectangle with width 1 is filled over its inner 8 x
  // 8 pixels.
  if (b.flags & kBrushFill) state_->Fill(r.Inflated(-width), b.fillColor);
  for (int i = 0; i < width; ++i) {
    GuiRect e = r.Inflated(-i);
    if (e.IsEmpty()) break;
    state_->Span(e.left, e.right, e.top, b.lineColor);
    state_->Span(e.left, e.right, e.bottom, b.lineColor);
    for (int y = e.top + 1; y < e.bottom; ++y) {
      state_->Plot(e.left, y, b.lineColor);
      state_->Plot(e.right, y, b.lineColor);
    }
  }
  MarkChanged();
}

void GuiDisplay::Frame3D(const GuiRect& r, bool sunk) {
  // Two rings: light edges top-left and dark edges bottom-right when raised,
  // the other way round when sunk.
  struct Ring { GuiColor topLeft, bottomRight; };
  const Ring raised[2] = {{kColorWhite, kColorBlack}, {kColorWhite, kColorDarkGray}};
  const Ring pressed[2] = {{kColorDarkGray, kColorWhite}, {kColorBlack, kColorGray}};
  const Ring* rings = sunk ? pressed : raised;
  for (int i = 0; i < 2; ++i) {
    GuiRect e = r.Inflated(-i);
    if (e.IsEmpty()) break;
    state_->Span(e.left, e.right, e.top, rings[i].topLeft);
    for (int y = e.top; y <= e.bottom; ++y) state_->Plot(e.left, y, rings[i].topLeft);
    // Drawn after the top and left edges, so the top-right and bottom-left corners take the
    // bottomRight colour.
    state_->Span(e.left, e.right, e.bottom, rings[i].bottomRight);
    for (int y = e.top; y <= e.bottom; ++y) state_->Plot(e.right, y, rings[i].bottomRight);
  }
  MarkChanged();
}

void GuiDisplay::Invalidate(const GuiRect& r) {
  GuiRect a = r.Intersect(kScreenRect);
  if (a.IsEmpty()) return;
  // One bounding box is kept: (0, 0, 9, 9) and (100, 100, 109, 109) together give (0, 0, 109,
  // 109).
  state_->invalid = Union(state_->invalid, a);
  ++state_->invalidations;
}

GuiRect GuiDisplay::TakeInvalid() {
  GuiRect r = state_->invalid;
  state_->invalid = GuiRect();
  return r;
}

GuiRect GuiDisplay::PendingInvalid() const { return state_->invalid; }

uint64_t GuiDisplay::InvalidationCount() const { return state_->invalidations; }

const uint32_t* GuiDisplay::Surface() const { return state_->surface.data(); }

uint32_t* GuiDisplay::MutableSurface() { return state_->surface.data(); }

uint64_t GuiDisplay::Generation() const { return state_->generation; }

}  // namespace ostrel::gui
