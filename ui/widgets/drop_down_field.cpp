/*
 * Shows the chosen text in a prompt and offers the other choices in a list that exists only while
 * the field is open. Open enlarges the field and fills the list, whose select signals update
 * currentValue_; Choose then shows that value, closes the list and signals it through the base
 * handler. A pen release is rewritten as ENTER, so Key serves both pen and keyboard. closedRect_
 * holds the bounds that CloseList restores.
 */
#include "ui/widgets/drop_down_field.h"

#include "platform/gui/core/gui_bitmap_button.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_kit_bitmaps.h"
#include "platform/gui/controls/gui_separator.h"

namespace ostrel {

namespace {
constexpr uint16_t kRowStyleMask = 0x7FE0;
constexpr uint16_t kRowStyleBits = gui::kStyleEnabled | gui::kFrameNone;
}  // namespace

DropDownField::DropDownField(const gui::GuiRect& rect, const DropDownChoice* choices, uint16_t visibleRows,
                             int16_t initialValue, uint16_t id, uint16_t promptStyle)
    : gui::GuiWindow(rect, id, gui::kFrameNone),
      closedRect_(rect),
      choices_(choices),
      visibleRows_(visibleRows),
      currentValue_(initialValue) {
  type_ = kTypeDropDownField;
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  prompt_ = new gui::GuiPrompt(client_, "", id, promptStyle);
  AddToEnd(prompt_, false);
  // Not enabled: a tap on the arrow goes on to the field, which opens.
  const gui::GuiRect arrow(client_.right - kArrowWidth + 1, client_.top, client_.right, client_.bottom);
  Add(new gui::GuiBitmapButton(arrow, &gui::KitArrowBitmap(gui::GuiArrow::kDown), kArrowButtonId,
                                    gui::kFrameNone),
           false);
  // Needs prompt_, which SetSelection uses without a check.
  SetSelection(nullptr);
}

void DropDownField::SetSelection(const char* text) {
  if (text) {
    prompt_->SetText(text);
  } else {
    for (const DropDownChoice* c = choices_; c && c->text; ++c) {
      // Both sides are compared as unsigned, so a current value of -1 matches a table value of
      // 65535. The scan does not stop at a match: of two entries with the same value, the later
      // one's text stays.
      if (c->value == uint16_t(currentValue_)) prompt_->SetText(*c->text);
    }
  }
  prompt_->Redraw();
}

void DropDownField::FocusPrompt() {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (desktop && prompt_->IsAttached()) desktop->SetFocus(prompt_);
}

// The list under the field, or above it when it would pass the parent's
// bottom; the field grows to cover the list.
gui::GuiRect DropDownField::PlaceList() {
  // With 12-pixel rows and 4 visible, span is 51. A field (10, 100, 109, 115) with limit 200 grows
  // to bottom 166 and its list is (11, 116, 108, 166). With limit 150 it grows up to top 49
  // instead, and the list is (10, 49, 109, 99).
  const int span = gui::FontRowHeight(prompt_->Font()) * visibleRows_ + 3;
  const gui::GuiRect& r = closedRect_;
  const int limit = parent_ ? parent_->ClientRect().bottom : gui::kScreenHeight - 1;
  if (r.bottom + span <= limit) {
    Resize(gui::GuiRect(r.left, r.top, r.right, r.bottom + span));
    return gui::GuiRect(r.left + 1, r.bottom + 1, r.right - 1, r.bottom + span);
  }
  Resize(gui::GuiRect(r.left, r.top - span, r.right, r.bottom));
  return gui::GuiRect(r.left, r.top - span, r.right, r.top - 1);
}

void DropDownField::FillList() {
  const int height = gui::FontRowHeight(prompt_->Font());
  // Keeps bits 5 to 14 of the prompt's style, among them the justification bits, so rows align
  // like the prompt.
  const uint16_t style = uint16_t((prompt_->Style() & kRowStyleMask) | kRowStyleBits);
  gui::GuiWidget* chosen = nullptr;
  int count = 0;
  for (const DropDownChoice* c = choices_; c && c->text; ++c, ++count) {
    gui::GuiWidget* separator = nullptr;
    // The index counts table entries and 0 means no separator. Index 2 puts it between entries 1
    // and 2 in either order, since it is added just before its row.
    if (separatorIndex_ != 0 && separatorIndex_ == count) separator = new gui::GuiSeparator();
    // Row ids are the value plus 1, which Message takes off again: value 0 has id 1.
    auto* row = new gui::GuiPrompt(gui::GuiRect(0, 0, 10, height - 1), *c->text, uint16_t(c->value + 1), style,
                                   prompt_->Font());
    if (c->value == uint16_t(currentValue_)) chosen = row;
    if (tableOrder_) {
      if (separator) choiceList_->AddToEnd(separator, false);
      choiceList_->AddToEnd(row, false);
    } else {
      if (separator) choiceList_->Add(separator, false);
      choiceList_->Add(row, false);
    }
  }
  if (chosen) choiceList_->SetSelected(chosen);
  if (count > visibleRows_) choiceList_->SetScrollMode(gui::kScrollVertical);
}

void DropDownField::Open() {
  isOpen_ = true;
  // Must be saved before PlaceList, which reads it and then resizes the field.
  closedRect_ = rect_;
  choiceList_ = new gui::GuiVerticalList(PlaceList(), id_, kListStyle);
  FillList();
  Add(choiceList_, false);
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->SetFocus(choiceList_);
  Redraw();
}

// The list is deleted after the message being handled (it may be on the
// way up from one of its rows).
void DropDownField::CloseList() {
  // Cleared first, so a focus loss arriving while the list is being removed does not close it a
  // second time.
  isOpen_ = false;
  if (choiceList_) {
    Remove(choiceList_, false);
    choiceList_->Destroy();
    choiceList_ = nullptr;
  }
  // The smaller field no longer covers the list's area, so the parent has to repaint it.
  Resize(closedRect_);
  if (parent_) {
    parent_->Invalidate();
    parent_->Redraw();
  }
}

void DropDownField::Choose() {
  SetSelection(nullptr);
  CloseList();
  FocusPrompt();
  gui::GuiMessage chosen = MakeSignal(gui::kSignalSelect, currentValue_);
  gui::GuiWindow::Message(chosen);
}

int DropDownField::Key(const gui::GuiMessage& message) {
  const int key = message.parameter;
  if (gui::IsTypedCharacter(message)) return gui::GuiWindow::Message(message);
  if (isOpen_ && key == gui::kKeyEsc) {
    CloseList();
    FocusPrompt();
    return 0;
  }
  if (key == gui::kKeyEnter) {
    if (isOpen_) {
      Choose();
    } else {
      Open();
    }
    return 0;
  }
  if (isOpen_ && (key == gui::kKeyLeft || key == gui::kKeyRight)) return 0;
  return gui::GuiWindow::Message(message);
}

int DropDownField::Message(const gui::GuiMessage& message) {
  // The list carries the field's own id, so only the source tells its signal from one of another
  // sender.
  if (message.type == gui::SignalTypeOf(id_, gui::kSignalSelect) && choiceList_ && message.source == choiceList_) {
    currentValue_ = int16_t(message.parameter - 1);
    return 0;
  }
  switch (message.type) {
    case gui::kMsgPointerUp: {
      gui::GuiMessage enter = message;
      enter.type = gui::kMsgKeyDown;
      enter.parameter = gui::kKeyEnter;
      enter.word = 0;
      return Key(enter);
    }
    case gui::kMsgFocusLost:
      if (isOpen_) CloseList();
      return gui::GuiWindow::Message(message);
    case gui::kMsgKeyDown:
      return Key(message);
    default:
      return gui::GuiWindow::Message(message);
  }
}

}  // namespace ostrel
