// A header whose path ends in a message home's (ui/base/program_messages.h)
// but lies elsewhere: bare_numbers.cpp includes it for the place
// message_suffix_home, and the compiler must refuse the message type it
// makes.
#pragma once
#include "platform/gui/base/gui_constants.h"

namespace ostrel::probe_forged {

inline gui::MessageType ForgedMessage() { return gui::MessageType{3}; }  // refused here

}  // namespace ostrel::probe_forged
