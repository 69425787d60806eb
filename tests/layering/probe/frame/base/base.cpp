#include "frame/base/base.h"

namespace probe {

int BaseValue() { return 7; }

const char* GetUiMessage(int number) { return number == 647 ? "XTE" : ""; }

void PostProbeMessage(const GuiMessage&) {}

}  // namespace probe
