// The kit message and the interface of anything that handles one.
//
// A message with a target goes to that widget; a message without one is
// routed by the desktop by its type (keys to the focus widget, periodic
// messages to the top window, draw messages to the desktop, program messages
// to the widget whose id equals the parameter).
#pragma once
#include <cstdint>

#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_types.h"

namespace ostrel::gui {

class GuiWidget;

struct GuiMessage {
  MessageType type{};
  int16_t parameter = 0;
  GuiWidget* target = nullptr;  // null = route by type
  GuiWidget* source = nullptr;
  // Payload; each message type uses the members it documents.
  uintptr_t word = 0;           // first payload word: shift state of keys, a pointer, x | y << 16
  GuiPoint point;               // pointer messages
  GuiRect rect;                 // resize
  int32_t scrollPosition = 0;   // scroll messages: the new position
  int32_t scrollMove = 0;       // scroll messages: new position - old position

  GuiMessage() = default;
  GuiMessage(MessageType t, int16_t p = 0, GuiWidget* tg = nullptr, GuiWidget* src = nullptr)
      : type(t), parameter(p), target(tg), source(src) {}

  void* Pointer() const { return reinterpret_cast<void*>(word); }
  void SetPointer(const void* p) { word = reinterpret_cast<uintptr_t>(p); }
};

// A key message that carries a typed character (kKeyCharacterMark): its
// parameter is text to type, whatever function key has the same number.
inline bool IsTypedCharacter(const GuiMessage& message) {
  return (message.type == kMsgKeyDown || message.type == kMsgKeyUp) && (message.word & kKeyCharacterMark) != 0;
}

// A key-down of any function, navigation or device key (never a typed
// character).
inline bool IsKeyDown(const GuiMessage& message) { return message.type == kMsgKeyDown && !IsTypedCharacter(message); }

// A key-down of the key (a function, navigation or device key, never a typed
// character of the same number).
inline bool IsKeyPressed(const GuiMessage& message, int key) {
  return message.type == kMsgKeyDown && message.parameter == key && !IsTypedCharacter(message);
}

// The message is the signal of the child with the id (clicked by default).
inline bool IsSignalOf(const GuiMessage& message, uint16_t id, int signal = kSignalClicked) {
  return message.type == SignalTypeOf(id, signal);
}

// Anything that can receive kit messages: every widget, and owner objects to
// which a screen forwards its input.
class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  // Handles a message; 0 normally. A non-zero result from a message handled
  // inside a modal window ends that window's modal loop with the result.
  virtual int Message(const GuiMessage& message) = 0;
};

}  // namespace ostrel::gui
