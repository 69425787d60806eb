// The text-fit check.
#include "platform/gui/core/text_fit_check.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <typeinfo>
#include <unordered_map>

#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_widget.h"

namespace ostrel::gui {

namespace {

struct Frame {
  const GuiWidget* widget;
  GuiRect paintArea;
};

using CutKey = std::tuple<std::string, std::string, int, int, int, int, int, int, int, int>;

struct CheckState {
  TextFitSink* sink = nullptr;
  std::vector<Frame> frames;
  std::unordered_map<const std::type_info*, std::string> names;
  std::set<std::string> screens;
  std::set<CutKey> cuts;
  std::set<std::pair<std::string, std::string>> drawn;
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

}  // namespace

void SetTextFitSink(TextFitSink* sink) {
  CheckState& s = State();
  s.sink = sink;
  s.screens.clear();
  s.cuts.clear();
  s.drawn.clear();
}

bool TextFitCheckOn() { return State().sink != nullptr; }

TextFitPause::TextFitPause() : sink_(State().sink) { State().sink = nullptr; }

TextFitPause::~TextFitPause() { State().sink = sink_; }

std::string ScreenNameOf(const GuiWidget* widget) { return CachedName(WindowOf(widget)); }

TextFitScope::TextFitScope(const GuiWidget* widget, const GuiRect& paintArea) {
  CheckState& s = State();
  if (!s.sink) return;
  s.frames.push_back(Frame{widget, paintArea});
  entered_ = true;
}

TextFitScope::~TextFitScope() {
  CheckState& s = State();
  if (entered_ && !s.frames.empty()) s.frames.pop_back();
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
