// The PC link's settings commands: the baud rate of the port and the map
// files to start with.
#pragma once
#include <string_view>

#include "comm/pclink/pc_link_state.h"

namespace ostrel {

// Fields after "CMD,": "BAUD," and one of "1200*", "4800*", "9600*",
// "19200*", "57600*", "115200*" (codes 0 to 5). The port's output (the CMD
// acknowledgement) is let out at the old rate first, then the port switches
// and the code is stored in the ninth byte of PcLinkPortSettings. 4, or 3
// for any other text.
int HandleBaudCommand(PcLinkState& state, const char* fields);

// Fields after "CMD,": "MAP," then two digits, the map kind (1 base map,
// 2 detail map) and the choice (0..3), then the file name (1 to 14
// characters, a plain name), either straight after the digits or as the
// next field. Valid fields go to SetMapFromPc; anything else is ignored.
// Result 4.
int HandleMapCommand(const char* fields);

// Stores the map choice and file of the kind, asks for start-up mode 2,
// saves MEMORY.DAT and requests a restart (quit code 999). False, nothing
// changed, for a kind other than 1 and 2 or a name that is not a plain file
// name of 1 to 14 characters. False without a restart, the choice kept in
// memory, when the save failed (its alarm tells the user).
bool SetMapFromPc(int kind, int choice, std::string_view name);

}  // namespace ostrel
