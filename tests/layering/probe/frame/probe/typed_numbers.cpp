// Typed numbers made from a number outside their homes, one for each rule
// the check holds, beside uses of the named ones that are no finding.
#include "frame/base/base.h"
#include "frame/texts/text_ids.h"

namespace probe {

// A UI text made from a literal (the finding).
constexpr TextId kProbeTitle{855};
// A kit message type made from a literal (the finding).
constexpr MessageType kMsgProbeDone{16389};

// A function that returns a text, and a named text handed on: no finding.
TextId ProbeTitle(int which) { return which == 0 ? kProbeTitle : text::kXte; }
const char* ProbeText() { return GetUiMessage(text::kXte); }

// A kit message type made by a cast (the finding).
void PostProbe(int number) {
  PostProbeMessage(GuiMessage(kMsgProbeDone));
  PostProbeMessage(GuiMessage(static_cast<MessageType>(number)));
}

}  // namespace probe
