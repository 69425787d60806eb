// Sending on the PC link: whole sentences to the port being served, the
// checksum acknowledgement handshake, and the fixed end and unable replies.
//
// Every write to a hub port goes through its write lock (PortWriteLock,
// comm/serial/port_write_lock.h), which the NMEA output takes too: sentences
// of the two writers never interleave inside a sentence. The sentences end
// with the checksum tail of comm/nmea/sentence_checksum.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "comm/pclink/pc_link_state.h"

namespace ostrel {

inline constexpr char kPcLinkEndReply[] = "$PZTLCMD,END*3B\r\n";
inline constexpr char kPcLinkUnableReply[] = "$PZTLCMD,UNABLE*65\r\n";

// The port the link serves at the moment (the hub's active port).
int16_t GetPcLinkPort();
// Writes the bytes to that port; the write result.
bool WritePcLinkSentence(const char* bytes, size_t n);

// Sends a whole sentence (ending "*hh\r\n"). Its checksum digits become the
// expected acknowledgement. Without wait: written once, 1. With wait: up to
// GetPcLinkTiming().sendTries tries, each followed by WaitChecksumAck; 1 at
// the first acknowledgement, else 0.
int PcLinkSendSentence(const char* sentence, size_t length, PcLinkState& state, bool wait);
// 1 at once unless both the handshake and the PC-talking flags are set.
// Otherwise polls the framer: a "$PZTLCSM," sentence with the expected digits
// gives 1, one with other digits 0, and after the set number of empty polls
// the result is 0. Any other sentence that arrives meanwhile is queued for
// the dispatcher and the wait goes on.
int WaitChecksumAck(PcLinkState& state);

// With the handshake flag set, sends "$PZTLCSM,hh*cc\r\n" with value as hh.
void SendChecksumAck(PcLinkState& state, uint8_t value);
// "$PZTLCMD,END*3B\r\n" and "$PZTLCMD,UNABLE*65\r\n".
void SendCommandEnd();
void SendCommandUnable();

}  // namespace ostrel
