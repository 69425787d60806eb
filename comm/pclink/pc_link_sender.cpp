/*
 * Writes whole sentences to the hub's active port and, when asked, repeats them until the PC
 * acknowledges their checksum. A send first stores the sentence's two checksum digits in the
 * shared PcLinkState; the wait then runs the framer on that same state and compares an arriving
 * acknowledgement with them. Other sentences framed meanwhile go to the pending queue. A stop
 * request ends both the tries and the wait with 0.
 */
#include "comm/pclink/pc_link_sender.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "comm/nmea/sentence_checksum.h"
#include "comm/pclink/pc_link_framer.h"
#include "comm/pclink/pc_link_worker.h"
#include "comm/serial/input_signal.h"
#include "comm/serial/port_write_lock.h"
#include "comm/serial/serial_port_hub.h"

namespace ostrel {
namespace {

constexpr char kAckPrefix[] = "$PZTLCSM,";
constexpr size_t kAckPrefixLength = sizeof(kAckPrefix) - 1;

// Sleeps until the port has bytes for the framer, the worker is asked to
// stop, or the time is up; false when the time is up or the worker stops.
bool WaitForBytes(int16_t port, InputSignal::Clock::time_point until) {
  bool ready = HubInputSignal().WaitUntil(
      until, [port] { return PcLinkStopRequested() || !SerialPortHub::IsInputEmptyA(port); });
  // A stop request also satisfies the predicate above, so it is tested again to turn that wake-up
  // into false.
  return ready && !PcLinkStopRequested();
}

bool IsChecksumAck(const char* sentence, uint32_t length) {
  // The length must cover the 9 prefix characters and both digits, because the caller reads the
  // two digits without a further check.
  return length >= kAckPrefixLength + 2 && std::memcmp(sentence, kAckPrefix, kAckPrefixLength) == 0;
}

void QueuePending(PcLinkState& state, uint32_t length) {
  // With the queue full the new sentence is dropped and the queued ones stay.
  if (state.pendingCount >= state.pending.size()) return;
  PcLinkPendingSentence& slot = state.pending[state.pendingCount++];
  std::memcpy(slot.text, state.buffer, length + 1);
  slot.length = length;
  slot.checksumAtStar = state.checksumAtStar;
}

}  // namespace

int16_t GetPcLinkPort() { return SerialPortHub::GetActivePort(); }

bool WritePcLinkSentence(const char* bytes, size_t n) { return WritePortLocked(bytes, n, GetPcLinkPort()); }

int PcLinkSendSentence(const char* sentence, size_t length, PcLinkState& state, bool wait) {
  if (length >= kSentenceChecksumTail) {
    // In a sentence ending "*3B\r\n", length - 4 is the '3' and length - 3 the 'B'.
    state.expectedAck[0] = sentence[length - 4];
    state.expectedAck[1] = sentence[length - 3];
  }
  if (!wait) {
    WritePcLinkSentence(sentence, length);
    return 1;
  }
  for (int attempt = 0; attempt < GetPcLinkTiming().sendTries; ++attempt) {
    if (PcLinkStopRequested()) return 0;
    WritePcLinkSentence(sentence, length);
    if (WaitChecksumAck(state)) return 1;
  }
  return 0;
}

int WaitChecksumAck(PcLinkState& state) {
  if (!state.handshake || !state.pcTalking) return 1;
  const PcLinkTiming& timing = GetPcLinkTiming();
  int emptyPolls = 0;
  // The pause after an empty poll; bytes that come during it are framed at
  // once, and a sentence they complete ends the pause.
  bool pausing = false;
  InputSignal::Clock::time_point pauseEnds{};
  for (;;) {
    if (PcLinkStopRequested()) return 0;
    uint32_t length = PcLinkFramer(state);
    if (length == 0) {
      if (!pausing) {
        // With ackPolls at 3, three pauses run and the fourth empty poll gives 0. Other sentences
        // arriving in between do not reset the count.
        if (emptyPolls == timing.ackPolls) return 0;
        ++emptyPolls;
        pausing = true;
        pauseEnds = InputSignal::Clock::now() + std::chrono::milliseconds(timing.ackPollMs);
      }
      // Bytes that complete no sentence leave pauseEnds as it is, so a slow trickle cannot stretch
      // the pause.
      if (!WaitForBytes(state.port, pauseEnds)) pausing = false;
      continue;
    }
    pausing = false;
    if (!IsChecksumAck(state.buffer, length)) {
      QueuePending(state, length);
      continue;
    }
    const char* digits = state.buffer + kAckPrefixLength;
    // Wrong digits end the wait at once, so the sender's next try does not sit out the remaining
    // polls.
    if (digits[0] != state.expectedAck[0] || digits[1] != state.expectedAck[1]) return 0;
    state.ackResult = 1;
    return 1;
  }
}

void SendChecksumAck(PcLinkState& state, uint8_t value) {
  if (!state.handshake) return;
  char sentence[kPcLinkSentenceBytes + 1];
  const PcLinkValue values[] = {PcLinkValue(static_cast<int32_t>(value))};
  size_t length = FormatPcLinkSentence(sentence, "%02X*", 0, values);
  WritePcLinkSentence(sentence, length);
}

void SendCommandEnd() { WritePcLinkSentence(kPcLinkEndReply, sizeof(kPcLinkEndReply) - 1); }

void SendCommandUnable() { WritePcLinkSentence(kPcLinkUnableReply, sizeof(kPcLinkUnableReply) - 1); }

}  // namespace ostrel
