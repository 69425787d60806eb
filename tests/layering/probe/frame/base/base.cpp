/*
 * Answers with fixed values: text 647 is "XTE", every other number gives an empty text, never
 * null.
 */
#include "frame/base/base.h"

namespace probe {

int BaseValue() { return 7; }

const char* GetUiMessage(TextId text) { return text.Number() == 647 ? "XTE" : ""; }

void PostProbeMessage(const GuiMessage&) {}

}  // namespace probe
