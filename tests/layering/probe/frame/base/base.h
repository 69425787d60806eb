// The bottom of the probe tree.
#pragma once

namespace probe {
int BaseValue();
// The text of a UI text number.
const char* GetUiMessage(int number);

// A kit message: its type says what it is (window messages from 16384 up).
struct GuiMessage {
  unsigned short type = 0;
  short parameter = 0;
  GuiMessage() = default;
  explicit GuiMessage(unsigned short t, short p = 0) : type(t), parameter(p) {}
};
// Hands a message to the window on top.
void PostProbeMessage(const GuiMessage& message);
}
