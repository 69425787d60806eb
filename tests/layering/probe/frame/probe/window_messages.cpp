// Window message numbers outside their homes: one under a name that does
// not begin with kMsg, posted and compared, and the first program message
// number itself. The check finds both.
#include "frame/base/base.h"

namespace probe {

constexpr unsigned short kWaypointStoredMessage = 16391;
constexpr unsigned short kMsgProbeFirst = 16384;

void AnnounceStored() { PostProbeMessage(GuiMessage(kWaypointStoredMessage)); }

int Handle(const GuiMessage& message) {
  switch (message.type) {
    case kMsgProbeFirst: return 1;
    default: return 0;
  }
}

}  // namespace probe
