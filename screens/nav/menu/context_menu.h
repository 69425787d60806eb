// ContextMenu: the "Menu" popup that the MENU key opens over a navigation
// page, the route list and editor, the search and result screens and the
// data-collection screens. Its rows come from the opener's type code alone
// (menu_commands.h): the general rows of the pages (File Manager, Mark,
// GOTO outside cursor mode, Routes, Setup, the page's Customize, About...,
// Exit, then Alarms, Database and Tips, and on the map page the profile
// source chooser), the route list's and route editor's commands (a route's
// menu ends with the profile source chooser), the waypoint list's Edit/Delete
// WPT and, under a separator, Projection, and Setup, About..., Exit for a
// type without rows of its own. The rows that open screens beyond the
// menu's first set (from Alarms on, the chooser, Projection) come last, so
// that the first set keeps its places. Each row's widget id is its command;
// the window takes the rectangle of its type. Where the rows do not all fit
// the window, the list scrolls with the highlight and shows its scroll bar,
// as the kit's other scrolling lists do, and the window widens by the bar's
// width so that the rows keep theirs.
//
// The menu is the program's command dispatcher. ENTER carries out the
// highlighted command: the menu leaves the desktop first, so that the
// screen that opened it is on top again, and then quits the program, opens
// a screen (added with drawing), or hands the command to that screen as a
// program message by a direct call of its handler. MENU while open returns
// the highlight to the top row; Up and Down wrap; ESC, the device keys 5, 9
// and 17, and the loss of the focus close it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/texts/text_id.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class ContextMenu : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;

  struct Row {
    uint16_t command;
    TextId text;            // UI message
    bool ellipsis = false;  // "..." follows: the row opens a further choice
  };
  struct Layout {
    std::vector<Row> rows;  // top to bottom
    gui::GuiRect rect;
    bool separator = false;           // a separator below the rows
    std::vector<Row> belowSeparator = {};  // top to bottom, under the separator
  };
  // The rows and the window of a type code as the program state has them
  // now (cursor mode, the map page's strip, the topographic layer).
  static Layout LayoutFor(int typeCode);
  // The text a row shows in the current language.
  static std::string RowText(const Row& row);

  explicit ContextMenu(int typeCode);

  int Message(const gui::GuiMessage& message) override;

  int TypeCode() const { return typeCode_; }
  uint16_t SelectedCommand() const { return selected_; }
  gui::GuiVerticalList* List() const { return list_; }

  // Carries out a command as ENTER on its row does (also the commands that
  // no row carries): the menu is gone from the desktop before the command
  // acts, and nothing of it is used afterwards.
  void CarryOut(uint16_t command);

 private:
  ContextMenu(uint16_t typeCode, const Layout& layout);

  uint16_t typeCode_;
  uint16_t selected_ = 0;
  gui::GuiVerticalList* list_ = nullptr;
};

// Adds a new menu of the type code to the desktop, drawn.
void OpenContextMenu(int typeCode);

}  // namespace ostrel
