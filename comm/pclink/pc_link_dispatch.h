// The PC link's dispatcher: once per port and poll it drains cursor B while
// the PcLinkInputFlag setting is on, then takes every complete sentence of
// the port (first those queued during an acknowledgement wait), recognises
// it, runs the operation of its code or CMD word and sends the reply that the
// operation's result asks for:
//   0, 1  the acknowledgement of the sentence;
//   2     the acknowledgement (a CMD was acknowledged already), the end reply,
//         and the NMEA output resumes;
//   3     the acknowledgement (unless CMD), the unable reply;
//   4     nothing more.
#pragma once
#include <cstdint>

#include "comm/pclink/pc_link_state.h"

namespace ostrel {

// Results of the operations.
enum PcLinkResult : int {
  kPcLinkAck = 0,
  kPcLinkAckToo = 1,
  kPcLinkEnd = 2,
  kPcLinkUnable = 3,
  kPcLinkNoReply = 4,
};

// True when the text after the '$' begins with one of the sentences the link
// accepts ("PZTL", "PMLR", "PDAS,HRP,", "GPROT", "GPVTG", "GPOSD", "GPVBW",
// "GPGGA", "GPVHW", "GPHDT", "GPBWC", "GPWPL").
bool IsAcceptedPcLinkSentence(const char* sentence);

// Handles one complete sentence (from its '$', terminated) whose checksum
// digits were checksumAtStar.
void HandlePcLinkSentence(PcLinkState& state, const char* sentence, uint8_t checksumAtStar);

void PcLinkDispatch(PcLinkState& state);

}  // namespace ostrel
