// The PC link's sentence framer: collects the bytes of one port (read through
// the ring's cursor A) into that port's state until a sentence from '$' to
// CR LF is complete, then checks its "*hh" checksum. It knows nothing of
// what a sentence means.
//
// Both checksum conventions are accepted: the XOR from the '$' on (the
// link's own) and the standard NMEA XOR of the characters after the '$'.
#pragma once
#include <cstdint>

#include "comm/pclink/pc_link_state.h"

namespace ostrel {

// Value of two hexadecimal characters: a character up to '9' counts as a
// digit, any other as a letter (its code - 55).
int ParseHexPair(char high, char low);

// Reads the port of state until a sentence is complete or the port has
// nothing more. Returns the length (from the '$', CR LF not counted) of a
// complete sentence with a good checksum, terminated in state.buffer, else
// 0. A sentence in progress stays in the state for the next call.
uint32_t PcLinkFramer(PcLinkState& state);

// Points the state at an empty sentence (length, phase and XOR cleared);
// the flags keep their values.
void PcLinkReset(PcLinkState& state);
// Purges the port's input (both cursors) and sets the input-enabled memory.
void PcLinkInit(PcLinkState& state);

}  // namespace ostrel
