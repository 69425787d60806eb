// The program's single-byte entry field (kit type 22): the kit string edit's
// focus, selection, clipboard, caret movement and drawing, with its own key
// handling. The field never inserts or deletes a character from a key:
// - keys 2, 3, 5, 8 and 9 (zoom, page, menu, data collection) are swallowed;
// - the mark key (17) shows again the text the field had when it gained the
//   focus, selected, and goes on to the parent;
// - Shift with left or right grows or shrinks the selection by one byte;
// - every other key goes to the parent (a copy targeted at it).
#pragma once
#include <cstdint>

#include "platform/gui/controls/gui_string_edit.h"

namespace ostrel {

class FieldStringEdit : public gui::GuiStringEdit {
 public:
  FieldStringEdit(const gui::GuiRect& rect, const char* text, uint16_t id, uint16_t style, uint16_t maxLength);
  // Sized to the text: right edge x + text width + 10, bottom y + text height
  // (+4 for frame styles 4 and 8, +2 for frame style 2). The default text
  // font when font is null.
  FieldStringEdit(int x, int y, const char* text, uint16_t id, uint16_t style, uint16_t maxLength,
                  const gui::GuiFont* font);

  // Centres the field on its text within an available width, kept 2 pixels
  // inside it on both sides.
  void FitToText(int availableWidth);

  int Message(const gui::GuiMessage& message) override;

 protected:
  int FieldKeyDown(const gui::GuiMessage& message);
  void PushToParent(const gui::GuiMessage& message) const;
};

}  // namespace ostrel
