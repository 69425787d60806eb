// A UI text number and a window message number named with a brace
// initialiser: the check finds both.
#include "frame/base/base.h"

namespace probe {

constexpr int kContrastTitle{14};
constexpr unsigned short kMsgBraceStored{16390};

const char* ContrastTitle() { return GetUiMessage(kContrastTitle); }
bool IsBraceStored(const GuiMessage& message) { return message.type == kMsgBraceStored; }

}  // namespace probe
