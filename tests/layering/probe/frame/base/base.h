// The bottom of the probe tree.
#pragma once
#include "frame/texts/text_id.h"

namespace probe {
int BaseValue();
// The text of a UI text.
const char* GetUiMessage(TextId text);

// A kit message's type: a type of its own, named only in its homes.
enum class MessageType : unsigned short {};
// A kit message: its type says what it is.
struct GuiMessage {
  MessageType type{};
  short parameter = 0;
  GuiMessage() = default;
  explicit GuiMessage(MessageType t, short p = 0) : type(t), parameter(p) {}
};
// Hands a message to the window on top.
void PostProbeMessage(const GuiMessage& message);
}
