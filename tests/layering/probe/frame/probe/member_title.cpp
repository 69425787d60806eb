// Text numbers held in members: a default member initialiser and a
// constructor's initialiser list. The check finds both.
#include "frame/base/base.h"

namespace probe {

class ProbeCaption {
 public:
  ProbeCaption() : footer_(96) {}
  const char* Title() const { return GetUiMessage(title_); }
  const char* Footer() const { return GetUiMessage(footer_); }

 private:
  int title_{147};
  int footer_;
};

const char* CaptionTitle() { return ProbeCaption().Title(); }
const char* CaptionFooter() { return ProbeCaption().Footer(); }

}  // namespace probe
