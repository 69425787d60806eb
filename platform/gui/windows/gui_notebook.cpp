// Notebook with tabs.
#include "platform/gui/windows/gui_notebook.h"

#include <algorithm>

#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/controls/gui_text_part.h"

namespace ostrel::gui {

namespace {
// Shows one page at a time below a strip of tabs. pages_ owns the contents, but only the page on
// show is a child: ShowPage detaches the old page and attaches the new one, and the destructor
// deletes those that are not children. Arrow keys and presses on a tab both go through ShowPage.
// TabHeight sets both the tab rectangles and the top of the client area, so drawing, hit testing
// and layout agree.
constexpr int kTabPadding = 6;
}  // namespace

GuiNotebook::GuiNotebook(const GuiRect& rect, int pageCount, uint16_t id, uint16_t style, const GuiFont* font)
    : GuiWindow(rect, id, style),
      tabs_(size_t(std::max(pageCount, 0))),
      pages_(size_t(std::max(pageCount, 0)), nullptr),
      font_(font) {
  // BaseClient needs font_ through TabHeight, and font_ is set only after the GuiWindow
  // constructor has finished.
  GuiNotebook::InitClient();
}

GuiNotebook::~GuiNotebook() {
  for (GuiWidget* page : pages_) {
    if (page && page->Parent() != this) delete page;  // pages shown are deleted as children
  }
}

int GuiNotebook::TabHeight() const { return FontHeight(font_ ? font_ : DefaultTextFont()) + kTabPadding; }

GuiRect GuiNotebook::BaseClient() const {
  GuiRect client = InnerRect();
  client.top = int16_t(client.top + TabHeight());
  return client;
}

GuiRect GuiNotebook::TabRect(int page) const {
  if (page < 0 || page >= PageCount()) return GuiRect();
  const GuiRect inner = InnerRect();
  // The range check above also rules out a division by zero pages.
  const int width = inner.Width() / PageCount();
  const int left = inner.left + page * width;
  // The last tab takes the remainder of the division: 100 pixels and 3 pages give widths of 33, 33
  // and 34.
  const int right = page == PageCount() - 1 ? inner.right : left + width - 1;
  return GuiRect(left, inner.top, right, inner.top + TabHeight() - 1);
}

void GuiNotebook::ChildGone(GuiWidget* child) {
  for (GuiWidget*& page : pages_) {
    // A slot left pointing at a child that is gone would be deleted again by SetPage or the
    // destructor.
    if (page == child) page = nullptr;
  }
  GuiWindow::ChildGone(child);
}

void GuiNotebook::SetTabText(int page, const char* text) {
  if (page >= 0 && page < PageCount()) tabs_[size_t(page)] = text ? text : "";
}

const char* GuiNotebook::TabText(int page) const {
  return (page >= 0 && page < PageCount()) ? tabs_[size_t(page)].c_str() : "";
}

void GuiNotebook::SetPage(int page, GuiWidget* content) {
  if (page < 0 || page >= PageCount() || !content) return;
  GuiWidget* old = pages_[size_t(page)];
  // Setting the same content again must stop here, or the delete below would destroy the page just
  // stored.
  if (old == content) return;
  // The slot is refilled before the old page leaves, so a ChildGone for the old page cannot clear
  // the new entry.
  pages_[size_t(page)] = content;
  if (old) {
    if (old->Parent() == this) Remove(old, false);
    delete old;
  }
  if (page == current_) Add(content, false);
}

GuiWidget* GuiNotebook::Page(int page) const {
  return (page >= 0 && page < PageCount()) ? pages_[size_t(page)] : nullptr;
}

void GuiNotebook::ShowPage(int page) {
  if (page < 0 || page >= PageCount() || !pages_[size_t(page)]) return;
  // Read before the old page is detached, since the focus may sit inside that page.
  const bool hadFocus = HasFocus();
  if (current_ >= 0 && pages_[size_t(current_)] && pages_[size_t(current_)]->Parent() == this) {
    Remove(pages_[size_t(current_)], false);
  }
  current_ = page;
  GuiWidget* shown = pages_[size_t(page)];
  Add(shown, false);
  GuiDesktop* desktop = Desktop();
  if (hadFocus && desktop && shown->AcceptsFocus()) desktop->SetFocus(shown);
  Redraw();
}

int GuiNotebook::Message(const GuiMessage& message) {
  switch (message.type) {
    case kMsgKeyDown:
      if (IsTypedCharacter(message)) return GuiWindow::Message(message);
      if ((message.parameter == kKeyLeft || message.parameter == kKeyRight) && PageCount() > 1) {
        // Adding PageCount() - 1 is one step back without a negative remainder: with 4 pages, left
        // from page 0 gives (0 + 3) % 4 = 3.
        const int step = message.parameter == kKeyLeft ? PageCount() - 1 : 1;
        ShowPage((std::max(current_, 0) + step) % PageCount());
        return 0;
      }
      return GuiWindow::Message(message);
    case kMsgPointerDown:
      for (int page = 0; page < PageCount(); ++page) {
        if (TabRect(page).Contains(message.point.x, message.point.y)) {
          if (page != current_) ShowPage(page);
          return 0;
        }
      }
      return GuiWindow::Message(message);
    default:
      return GuiWindow::Message(message);
  }
}

void GuiNotebook::Draw() {
  GuiDrawScope scope(this);
  if (!scope) return;
  GuiDisplay& display = scope.Display();
  display.FillRect(InnerRect(), colors_[kColorNormalBack]);
  DrawFrame();
  const GuiFont* font = font_ ? font_ : DefaultTextFont();
  for (int page = 0; page < PageCount(); ++page) {
    const GuiRect tab = TabRect(page);
    display.FillRect(tab, page == current_ ? kColorBlue : kColorDarkGray);
    DrawEdge(display, tab, kColorWhite, kColorBlack);
    const char* text = tabs_[size_t(page)].c_str();
    const int x = tab.left + (tab.Width() - MeasureText(text, font)) / 2;
    const int y = tab.top + (tab.Height() - FontHeight(font)) / 2;
    // The clip stays one pixel inside the tab, so a long text cannot paint over the tab's edge or
    // its neighbours.
    display.BeginDraw(scope.Clip().Intersect(tab.Inflated(-1)));
    PaintText(x, y, text, GuiBrush{tabTextColor_, tabTextColor_, 0}, font);
    display.EndDraw();
  }
  // The page is drawn last because the fill above covers its area too.
  DrawChildren();
}

}  // namespace ostrel::gui
