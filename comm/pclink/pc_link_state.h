// The state of one PC conversation. Every port the PC link serves has its
// own: the sentence being framed, the handshake and PC-talking flags and the
// acknowledgement bookkeeping, so bytes of two ports never merge and a PC on
// one port never changes how another is answered.
//
// Sentences that arrive while a sender waits for an acknowledgement are
// kept in a small queue and handled by the dispatcher afterwards.
//
// Threads: only the PC-link worker touches a state (tests included, they
// call the link's functions on one thread).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "comm/pclink/pc_link_sentence.h"
#include "comm/serial/port_write_lock.h"

namespace ostrel {

// Framer phases.
enum PcLinkPhase : uint8_t {
  kPcLinkCollecting = 0,
  kPcLinkCrSeen = 1,
  kPcLinkComplete = 2,
  kPcLinkHandedOut = 3,  // handed out, or overflowed
};

// Sentences kept while an acknowledgement is awaited; one more than these
// is dropped.
inline constexpr size_t kPcLinkPendingSentences = 4;

struct PcLinkPendingSentence {
  char text[kPcLinkSentenceBytes];  // from the '$', terminated
  uint32_t length;
  uint8_t checksumAtStar;
};

struct PcLinkState {
  int16_t port = 0;  // the hub port this state belongs to
  // The framed sentence from its '$': 255 characters and the NUL.
  char buffer[kPcLinkSentenceBytes] = {};
  uint32_t length = 0;
  uint8_t phase = kPcLinkCollecting;
  uint8_t runningXor = 0;
  uint8_t pcTalking = 0;       // a recognised sentence has arrived
  uint8_t handshake = 0;       // acknowledgements are used (CMD HANON / HANOFF)
  uint8_t ackResult = 0;
  uint8_t checksumAtStar = 0;  // the running XOR when the '*' arrived
  char expectedAck[2] = {};    // checksum digits of the last sentence sent
  uint8_t inputEnabled = 0;    // PcLinkInputFlag at the previous poll

  std::array<PcLinkPendingSentence, kPcLinkPendingSentences> pending{};
  uint32_t pendingCount = 0;
};

// Upper bound of the ports the link keeps a state for; ports above it are
// never served. They are the hub ports with a write lock of their own.
inline constexpr int16_t kPcLinkMaxPorts = kLockedHubPorts;

// The state of hub port i (0 .. kPcLinkMaxPorts - 1); an index out of range
// gets a spare state that belongs to no port.
PcLinkState& GetPcLinkState(int16_t port);
// Every state back to its start (flags clear, nothing framed or queued).
void ResetAllPcLinkStates();

inline constexpr uint32_t kPcLinkSleepUntilInput = UINT32_MAX;

// The link's waits. The defaults are the protocol's; tests shorten them.
struct PcLinkTiming {
  uint32_t ackPollMs = 400;      // pause after an empty acknowledgement poll (a sentence ends it)
  int ackPolls = 13;             // empty polls before the wait gives up
  int sendTries = 5;             // tries of a sender that waits
  // The worker's longest sleep between passes: by default none but the
  // input's (bytes, a queued sentence or a stop end it).
  uint32_t passSleepMs = kPcLinkSleepUntilInput;
  uint32_t baudSettleMs = 100;   // after draining, before a baud change
};

PcLinkTiming& GetPcLinkTiming();
void ResetPcLinkTiming();

}  // namespace ostrel
