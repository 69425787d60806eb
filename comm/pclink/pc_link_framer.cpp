#include "comm/pclink/pc_link_framer.h"

#include "comm/pclink/pc_link_sender.h"
#include "comm/serial/serial_port_hub.h"
#include "comm/pclink/pc_link_sentence.h"

namespace ostrel {
namespace {

// Characters a sentence may hold: the buffer keeps one byte for the NUL.
constexpr uint32_t kMaxSentenceChars = kPcLinkSentenceBytes - 1;
// Shortest sentence handed out: longer than "$PZTL*hh".
constexpr uint32_t kMinSentenceChars = 9;

bool IsStored(uint8_t byte) { return (byte >= 0x20 && byte <= 0x7E) || byte == kPcLinkEscape; }

void StoreByte(PcLinkState& state, uint8_t byte) {
  if (state.length >= kMaxSentenceChars) {
    // Overlong: only a new '$' starts a sentence again.
    state.length = 0;
    state.phase = kPcLinkHandedOut;
  }
  if (byte == '*') state.checksumAtStar = state.runningXor;
  state.buffer[state.length++] = static_cast<char>(byte);
  state.runningXor ^= byte;
}

// Takes one byte; true when the sentence is complete, or when a stray
// control character ended the call (then the state is empty).
enum class ByteResult { kMore, kComplete, kDropped };

ByteResult TakeByte(PcLinkState& state, uint8_t byte) {
  if (byte == '$') {
    state.length = 0;
    state.phase = kPcLinkCollecting;
    state.runningXor = 0;
    state.checksumAtStar = 0;
  }
  if (byte == '\r' && state.phase == kPcLinkCollecting) {
    state.phase = kPcLinkCrSeen;
    return ByteResult::kMore;
  }
  if (byte == '\n' && state.phase == kPcLinkCrSeen) {
    state.phase = kPcLinkComplete;
    return ByteResult::kComplete;
  }
  if (IsStored(byte)) {
    StoreByte(state, byte);
    return ByteResult::kMore;
  }
  SerialPortHub::DiscardInputA(state.port);
  state.length = 0;
  state.phase = kPcLinkHandedOut;
  return ByteResult::kDropped;
}

// The checksum of a complete sentence: good when its two digits match the
// XOR at the '*' with or without the '$'.
bool ChecksumGood(PcLinkState& state) {
  const char* text = state.buffer;
  uint32_t n = state.length;
  if (text[0] != '$' || text[n - 3] != '*') return false;
  int digits = ParseHexPair(text[n - 2], text[n - 1]);
  if (digits == state.checksumAtStar) return true;
  int standard = state.checksumAtStar ^ '$';
  if (digits != standard) return false;
  state.checksumAtStar = static_cast<uint8_t>(standard);
  return true;
}

uint32_t CheckComplete(PcLinkState& state) {
  if (state.length < kMinSentenceChars) {
    state.length = 0;
  } else if (!ChecksumGood(state)) {
    SendChecksumAck(state, state.checksumAtStar);
    state.length = 0;
  }
  state.buffer[state.length] = '\0';
  state.phase = kPcLinkHandedOut;
  return state.length;
}

}  // namespace

int ParseHexPair(char high, char low) {
  auto value = [](char c) { return c <= '9' ? c - '0' : c - 55; };
  return value(high) * 16 + value(low);
}

uint32_t PcLinkFramer(PcLinkState& state) {
  uint8_t byte = 0;
  while (SerialPortHub::ReadByteA(byte, state.port)) {
    ByteResult result = TakeByte(state, byte);
    if (result == ByteResult::kDropped) return 0;
    if (result == ByteResult::kComplete) return CheckComplete(state);
  }
  return 0;
}

void PcLinkReset(PcLinkState& state) {
  state.length = 0;
  state.phase = kPcLinkCollecting;
  state.runningXor = 0;
  state.buffer[0] = '\0';
}

void PcLinkInit(PcLinkState& state) {
  SerialPortHub::PurgeInput(state.port);
  state.inputEnabled = 1;
}

}  // namespace ostrel
