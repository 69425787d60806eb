// A UI text number named outside frame/texts/text_ids.h, a table of rows
// holding text numbers of its own reached through a reference to a row, a
// bare number in a GetUiMessage call, and a window message number named
// twice outside its home: the check finds each. The numbers named in the
// home pass.
#include "frame/base/base.h"
#include "frame/texts/text_ids.h"

namespace probe {

constexpr int kTitleXte = 647;
constexpr unsigned short kMsgProbeDone = 16389;
constexpr unsigned short kMsgProbeStored = 16389;

struct ProbeTopic {
  int titleMessage;
  int pageCount;
};
const ProbeTopic ProbeTopicTable[2] = {{712, 5}, {text::kXte, 16}};

const char* TopicTitle(int topic) {
  const ProbeTopic& entry = ProbeTopicTable[topic];
  return GetUiMessage(entry.titleMessage);
}
const char* LocalTitle() { return GetUiMessage(kTitleXte); }
const char* BareUnit() { return GetUiMessage(855); }
const char* NamedTitle() { return GetUiMessage(text::kXte); }
const char* NamedFollower(int step) { return GetUiMessage(text::kXte + step - 1); }
int ProbeMessages() { return kMsgProbeDone + kMsgProbeStored; }

}  // namespace probe
