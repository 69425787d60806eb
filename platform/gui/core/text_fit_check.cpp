// The text-fit check.
#include "platform/gui/core/text_fit_check.h"

#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <typeinfo>
#include <unordered_map>

#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_widget.h"
#include "platform/gui/core/gui_window.h"

namespace ostrel::gui {

namespace {

struct Frame {
  const GuiWidget* widget;
  GuiRect paintArea;
  uint64_t opened;  // the drawing step at which it began
};

using CutKey = std::tuple<std::string, std::string, int, int, int, int, int, int, int, int>;

// A widget as remembered past its life: its address with its serial.
struct WidgetMark {
  const GuiWidget* widget = nullptr;
  uint64_t serial = 0;
  bool operator==(const WidgetMark&) const = default;
};

WidgetMark MarkOf(const GuiWidget* widget) { return WidgetMark{widget, widget ? widget->Serial() : 0}; }

// A text whose ink some screen pixels show.
struct ScreenText {
  std::string screen, text;
  int x = 0, y = 0;
  const void* font = nullptr;
  uint32_t colour = 0;
  GuiRect ink;
  WidgetMark window;
  std::vector<WidgetMark> drawers;  // the widget that drew it and its parents up to the window
  uint64_t drawn = 0;               // the drawing step
  GuiRect drawerRect;               // where the widget that drew it was then
  bool judged = false;              // drawn by a widget (not outside every widget's drawing)
  int pixels = 0;                   // screen pixels that show its ink
};

using OverlapKey = std::tuple<std::string, std::string, std::string, bool, int, int, int, int>;

// An overlap or a painting over seen while a window draws, judged when the
// drawing ends: a text drawn again where it was, or gone with the one that
// met it, is no fault.
struct PendingOverlap {
  ScreenText first, other;  // other: the painting widget's class for a painting
  GuiRect place;
  bool covered = false;
  uint64_t step = 0;
  int32_t id = 0;            // the painted text's record
  bool sameDrawing = false;  // painted by the drawing that drew it
};

struct CheckState {
  TextFitSink* sink = nullptr;
  std::vector<Frame> frames;
  std::unordered_map<const std::type_info*, std::string> names;
  std::set<std::string> screens;
  std::set<CutKey> cuts;
  std::set<std::pair<std::string, std::string>> drawn;
  // Which text each screen pixel shows (0: none), and the texts.
  std::vector<int32_t> owners;
  std::unordered_map<int32_t, ScreenText> inks;
  int32_t nextInk = 1;
  uint64_t steps = 0;
  std::set<OverlapKey> overlaps;
  std::vector<PendingOverlap> pending;
  int marking = 0;  // open TextMarkPaints
};

CheckState& State() {
  static CheckState state;
  return state;
}

std::string Demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string text = status == 0 && name ? name.get() : type.name();
  const size_t colon = text.rfind("::");
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

// The desktop's child holding the widget; for a text drawn outside any
// widget's drawing, the window on top.
const GuiWidget* WindowOf(const GuiWidget* widget) {
  if (!widget) {
    const GuiDesktop* desktop = GuiDesktop::Instance();
    return desktop ? desktop->TopWindow() : nullptr;
  }
  while (widget->Parent() && !widget->Parent()->IsDesktop()) widget = widget->Parent();
  return widget;
}

const std::string& CachedName(const GuiWidget* window) {
  static const std::string kNone = "(no widget)";
  if (!window) return kNone;
  CheckState& s = State();
  const std::type_info& type = typeid(*window);
  auto it = s.names.find(&type);
  if (it == s.names.end()) it = s.names.emplace(&type, Demangled(type)).first;
  return it->second;
}

// Tells the sink of a cut it has not heard of yet.
void Tell(const CutText& c) {
  CheckState& s = State();
  const CutKey key{c.screen,    c.text,      c.box.left,  c.box.top,    c.box.right,
                   c.box.bottom, c.ink.left, c.ink.top, c.ink.right, c.ink.bottom};
  if (s.cuts.insert(key).second) s.sink->TextCut(c);
}

// The widget that draws now (null outside every widget's drawing).
const Frame* CurrentFrame() {
  const CheckState& s = State();
  return s.frames.empty() ? nullptr : &s.frames.back();
}

void TellOverlap(const ScreenText& first, const std::string& other, const GuiRect& place, bool covered) {
  CheckState& s = State();
  // A text painted over is told once, wherever the painting began.
  const OverlapKey key{first.screen,  first.text, other,
                       covered,       first.ink.left, first.ink.top,
                       covered ? 0 : place.left, covered ? 0 : place.top};
  if (s.sink && s.overlaps.insert(key).second)
    s.sink->TextOverlapped(OverlapText{first.screen, first.text, other, first.ink, place, covered});
}

// The pixel no longer shows the text's ink.
void Release(int32_t id, size_t pixel) {
  CheckState& s = State();
  s.owners[pixel] = 0;
  auto it = s.inks.find(id);
  if (it != s.inks.end() && --it->second.pixels <= 0) s.inks.erase(it);
}

// The text whose ink the pixel still shows: null when none does, or when
// the pixel has been written behind the check's back (a picture copied in).
ScreenText* OwnerAt(int x, int y, const uint32_t* surface) {
  CheckState& s = State();
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight || s.owners.empty()) return nullptr;
  const size_t pixel = size_t(y) * kScreenWidth + size_t(x);
  const int32_t id = s.owners[pixel];
  if (id == 0) return nullptr;
  auto it = s.inks.find(id);
  if (it == s.inks.end() || surface[pixel] != it->second.colour) {
    Release(id, pixel);
    return nullptr;
  }
  return &it->second;
}

bool SameText(const ScreenText& a, const ScreenText& b) {
  return a.window == b.window && a.text == b.text && a.x == b.x && a.y == b.y && a.font == b.font;
}

// A text like it whose ink the screen shows, drawn after the step.
bool ShownSince(const ScreenText& text, uint64_t step) {
  const CheckState& s = State();
  return std::any_of(s.inks.begin(), s.inks.end(), [&](const auto& entry) {
    return entry.second.drawn >= step && SameText(entry.second, text);
  });
}

bool HoldsWidget(const GuiWidget* tree, const WidgetMark& mark) {
  if (tree == mark.widget) return tree->Serial() == mark.serial;
  for (const GuiWidget* child : tree->Children()) {
    if (HoldsWidget(child, mark)) return true;
  }
  return false;
}

// The widget that drew the text is still on the screen where it drew it: a
// text of a widget gone, hidden, moved (a list's row scrolled) or resized
// (a list folded up) is no longer there to be painted over.
bool StillInPlace(const ScreenText& text) {
  if (text.drawers.empty()) return false;
  const WidgetMark& drawer = text.drawers.front();
  const GuiDesktop* desktop = GuiDesktop::Instance();
  if (!desktop || !HoldsWidget(desktop, drawer)) return false;
  return drawer.widget->IsVisible() && !drawer.widget->HasStatus(kStatusHidden) &&
         drawer.widget->Rect() == text.drawerRect;
}

// The drawing has ended: what it left overlapped or painted over is told.
void JudgePending() {
  CheckState& s = State();
  std::vector<PendingOverlap> pending;
  pending.swap(s.pending);
  for (const PendingOverlap& p : pending) {
    if (p.covered) {
      // A text hidden whole behind another widget (a list dropped over it, a
      // panel in its place) is out of sight, not cut; the drawing that drew
      // it must leave it whole, and nothing may leave a part of it.
      const bool partly = s.inks.count(p.id) != 0;
      if ((partly || p.sameDrawing) && StillInPlace(p.first) && !ShownSince(p.first, p.step))
        TellOverlap(p.first, p.other.text, p.place, true);
    } else if (ShownSince(p.first, 0) && ShownSince(p.other, 0)) {
      TellOverlap(p.first, p.other.text, p.place, false);
    }
  }
}

void SetTracking(bool on) {
  CheckState& s = State();
  detail::g_trackScreenInk = on;
  s.inks.clear();
  s.overlaps.clear();
  s.pending.clear();
  s.owners.assign(on ? size_t(kScreenWidth) * kScreenHeight : 0, 0);
}

}  // namespace

namespace detail {
bool g_trackScreenInk = false;
}

void SetTextFitSink(TextFitSink* sink) {
  CheckState& s = State();
  s.sink = sink;
  s.screens.clear();
  s.cuts.clear();
  s.drawn.clear();
  SetTracking(sink != nullptr);
}

bool TextFitCheckOn() { return State().sink != nullptr; }

TextFitPause::TextFitPause() : sink_(State().sink) {
  State().sink = nullptr;
  detail::g_trackScreenInk = false;
}

TextFitPause::~TextFitPause() {
  State().sink = sink_;
  // What was drawn meanwhile is not known: the pixels are taken as they are.
  SetTracking(sink_ != nullptr);
}

std::string ScreenNameOf(const GuiWidget* widget) { return CachedName(WindowOf(widget)); }

TextMarkPaint::TextMarkPaint() { ++State().marking; }

TextMarkPaint::~TextMarkPaint() { --State().marking; }

TextFitScope::TextFitScope(const GuiWidget* widget, const GuiRect& paintArea) {
  CheckState& s = State();
  if (!s.sink) return;
  s.frames.push_back(Frame{widget, paintArea, ++s.steps});
  entered_ = true;
}

TextFitScope::~TextFitScope() {
  CheckState& s = State();
  if (entered_ && !s.frames.empty()) s.frames.pop_back();
  if (entered_ && s.frames.empty() && s.sink) JudgePending();
}

GuiRect TextFitPaintArea() {
  const CheckState& s = State();
  return s.frames.empty() ? kScreenRect : s.frames.back().paintArea;
}

void NoteDrawnText(const char* text, int length, const GuiRect& box, const GuiRect& ink, bool cut, bool toBitmap) {
  CheckState& s = State();
  if (!s.sink || ink.IsEmpty()) return;
  const std::string& screen = CachedName(WindowOf(s.frames.empty() ? nullptr : s.frames.back().widget));
  if (s.screens.insert(screen).second) s.sink->ScreenDrawn(screen);
  std::string drawn(text, size_t(length));
  if (s.drawn.emplace(screen, drawn).second) s.sink->TextDrawn(screen, drawn);
  if (cut) Tell(CutText{screen, std::string(text, size_t(length)), box, ink, toBitmap});
}

void NoteRowOutOfView(const GuiWidget* list, const char* text, const GuiRect& box, const GuiRect& place) {
  if (!State().sink || !text || !*text) return;
  Tell(CutText{CachedName(WindowOf(list)), text, box, place, false});
}

}  // namespace ostrel::gui

namespace ostrel::gui {

void NoteScreenTextInk(const ScreenTextInk& ink, const uint32_t* surface) {
  CheckState& s = State();
  if (!s.sink || s.owners.empty() || !ink.pixels || ink.pixels->empty()) return;
  const Frame* frame = CurrentFrame();
  const GuiWidget* drawer = frame ? frame->widget : nullptr;
  ScreenText t;
  t.window = MarkOf(WindowOf(drawer));
  t.screen = CachedName(t.window.widget);
  t.text.assign(ink.text, size_t(ink.length));
  t.x = ink.x;
  t.y = ink.y;
  t.font = ink.font;
  t.colour = ink.colour;
  t.drawn = ++s.steps;
  t.judged = drawer != nullptr;
  if (drawer) t.drawerRect = drawer->Rect();
  for (const GuiWidget* w = drawer; w && !w->IsDesktop(); w = w->Parent()) t.drawers.push_back(MarkOf(w));
  int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  for (const auto& [x, y] : *ink.pixels) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  t.ink = GuiRect(left, top, right, bottom);
  // What the text's glyph pixels fall on or lie right above or below.
  struct Met {
    const ScreenText* text;
    GuiRect place;
  };
  std::vector<Met> met;
  std::vector<int32_t> replaced;
  for (const auto& [x, y] : *ink.pixels) {
    for (int dy : {0, -1, 1}) {
      ScreenText* other = OwnerAt(x, y + dy, surface);
      if (!other || !(other->window == t.window)) continue;
      if (SameText(*other, t)) continue;
      if (std::none_of(met.begin(), met.end(), [&](const Met& m) { return m.text == other; }))
        met.push_back(Met{other, t.ink});
    }
  }
  for (const Met& m : met) {
    if (m.text->judged && t.judged) s.pending.push_back(PendingOverlap{*m.text, t, t.ink, false, s.steps, 0, false});
  }
  const int32_t id = s.nextInk++;
  t.pixels = 0;
  auto& placed = s.inks.emplace(id, std::move(t)).first->second;
  for (const auto& [x, y] : *ink.pixels) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
    const size_t pixel = size_t(y) * kScreenWidth + size_t(x);
    if (s.owners[pixel] == id) continue;
    if (s.owners[pixel] != 0) Release(s.owners[pixel], pixel);
    s.owners[pixel] = id;
    ++placed.pixels;
  }
  if (placed.pixels == 0) s.inks.erase(id);
}

void NoteScreenPaint(int x, int y, const uint32_t* surface) {
  CheckState& s = State();
  ScreenText* text = OwnerAt(x, y, surface);
  if (!text) return;
  const size_t pixel = size_t(y) * kScreenWidth + size_t(x);
  const int32_t id = s.owners[pixel];
  const Frame* frame = CurrentFrame();
  if (frame && text->judged && s.marking == 0) {
    const WidgetMark painter = MarkOf(frame->widget);
    const bool sameWindow = MarkOf(WindowOf(frame->widget)) == text->window;
    // Painting that began before the text was drawn is the drawing that
    // drew it, going on over it; painting that began after it erases it
    // only when it is its own widget's or a parent's repaint.
    const bool repaint = frame->opened > text->drawn &&
                         std::find(text->drawers.begin(), text->drawers.end(), painter) != text->drawers.end();
    // A window opened in front of it inside its screen (a list dropped
    // down, a popup, a panel in its place) hides what lies behind it, and so
    // does what such a window holds.
    bool windowInFront = false;
    for (const GuiWidget* w = frame->widget; !repaint && w && !w->IsDesktop() && !windowInFront; w = w->Parent()) {
      if (std::find(text->drawers.begin(), text->drawers.end(), MarkOf(w)) != text->drawers.end()) break;
      windowInFront = frame->opened > text->drawn && dynamic_cast<const GuiWindow*>(w) != nullptr;
    }
    const bool known = std::any_of(s.pending.begin(), s.pending.end(), [&](const PendingOverlap& p) {
      return p.covered && p.id == id;
    });
    if (sameWindow && !repaint && !windowInFront && !known) {
      ScreenText painting;
      painting.text = CachedName(frame->widget);
      const bool sameDrawing = frame->opened < text->drawn;
      s.pending.push_back(PendingOverlap{*text, painting, GuiRect(x, y, x, y), true, ++s.steps, id, sameDrawing});
    }
  }
  Release(id, pixel);
}

}  // namespace ostrel::gui
