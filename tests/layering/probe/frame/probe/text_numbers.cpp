// A UI text number named outside frame/texts/text_ids.h, a bare one in a
// GetUiMessage call, and a window message number named twice outside its
// home: the check finds each. The numbers named in the home pass.
#include "frame/base/base.h"
#include "frame/texts/text_ids.h"

namespace probe {

constexpr int kTitleXte = 647;
constexpr unsigned short kMsgProbeDone = 16389;
constexpr unsigned short kMsgProbeStored = 16389;

const char* LocalTitle() { return GetUiMessage(kTitleXte); }
const char* BareUnit() { return GetUiMessage(855); }
const char* NamedTitle() { return GetUiMessage(text::kXte); }
const char* NamedFollower(int step) { return GetUiMessage(text::kXte + step - 1); }
int ProbeMessages() { return kMsgProbeDone + kMsgProbeStored; }

}  // namespace probe
