/*
 * An entry field that leaves editing to its parent: a key press is swallowed, used to restore or
 * select text, or queued for the parent as a retargeted copy. Message diverts key presses to
 * FieldKeyDown and leaves everything else to the kit's string edit. The rest is sizing, where both
 * the text constructor and FitToText derive the rectangle from text width, font height and frame
 * style.
 */
#include "ui/entry/field_string_edit.h"

#include <algorithm>

#include "platform/gui/base/gui_message_queue.h"

namespace ostrel {

namespace {

// Rows the frame adds under the text: 4 for frame styles 4 and 8, 2 for 2.
int ExtraHeightOf(uint16_t style) {
  // Other style bits are masked off first, so they can't disturb the comparison; an unlisted frame
  // adds nothing.
  const uint16_t frame = style & gui::kFrameMask;
  if (frame == gui::kFrameRaised || frame == gui::kFrameSunk) return 4;
  if (frame == gui::kFrameThin) return 2;
  return 0;
}

// Resolves the font itself because it runs before the base class is constructed. A text 40 wide at
// x = 10 gives a right edge of 60; a null text is measured as empty.
gui::GuiRect RectForText(int x, int y, const char* text, uint16_t style, const gui::GuiFont* font) {
  const gui::GuiFont* f = font ? font : gui::DefaultTextFont();
  const int right = x + gui::MeasureText(text ? text : "", f) + 10;
  return gui::GuiRect(x, y, right, y + gui::FontHeight(f) + ExtraHeightOf(style));
}

bool IsSwallowedDeviceKey(int key) {
  return key == gui::kKeyZoomIn || key == gui::kKeyZoomOut || key == gui::kKeyPage || key == gui::kKeyMenu ||
         key == gui::kKeyLog;
}

}  // namespace

FieldStringEdit::FieldStringEdit(const gui::GuiRect& rect, const char* text, uint16_t id, uint16_t style,
                                 uint16_t maxLength)
    : gui::GuiStringEdit(rect, text, id, style, maxLength) {
  type_ = gui::kTypeStringEdit;
}

FieldStringEdit::FieldStringEdit(int x, int y, const char* text, uint16_t id, uint16_t style, uint16_t maxLength,
                                 const gui::GuiFont* font)
    : gui::GuiStringEdit(RectForText(x, y, text, style, font), text, id, style, maxLength) {
  type_ = gui::kTypeStringEdit;
  if (font) SetFont(font);
}

// With 100 available, a text 40 wide gives 25..75. One 100 wide would give -5..105 and is cut to
// 2..98.
void FieldStringEdit::FitToText(int availableWidth) {
  const int width = gui::MeasureText(Text(), Font());
  int left = (availableWidth - width) / 2 - 5;
  int right = left + width + 10;
  right = std::min(right, availableWidth - 2);
  left = std::max(left, 2);
  const int top = rect_.top;
  Resize(gui::GuiRect(left, top, right, top + gui::FontHeight(Font()) + ExtraHeightOf(style_)));
}

// The copy is queued, not handled at once; without a queue or a parent the key is dropped.
void FieldStringEdit::PushToParent(const gui::GuiMessage& message) const {
  gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance();
  if (!queue || !parent_) return;
  gui::GuiMessage copy = message;
  copy.target = parent_;
  queue->Push(copy);
}

int FieldStringEdit::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgKeyDown) return FieldKeyDown(message);
  return gui::GuiStringEdit::Message(message);
}

// Typed characters skip every special case below, so one whose code equals a device, mark or arrow
// key still reaches the parent.
int FieldStringEdit::FieldKeyDown(const gui::GuiMessage& message) {
  const int key = message.parameter;
  const bool typed = gui::IsTypedCharacter(message);
  if (!typed && IsSwallowedDeviceKey(key)) return 0;
  if (!typed && key == gui::kKeyMark) {
    if (savedText_) {
      // Copied so that SetText doesn't read from savedText_ while it changes the field.
      const std::string saved = *savedText_;
      SetText(saved.c_str());
      SelectRange(0, TextLength());
    }
    PushToParent(message);
    return 0;
  }
  if (!typed && (message.word & gui::kModifierShift) && (key == gui::kKeyLeft || key == gui::kKeyRight)) {
    ExtendSelection(key);
    Redraw();
    return 0;
  }
  PushToParent(message);
  return 0;
}

}  // namespace ostrel
