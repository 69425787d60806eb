// Bytes from the PC on the link's port, framed into sentences: the input
// arrives in pieces (as the port's reader thread puts what it received into
// the ring) and the framer is called after each piece until the ring is
// empty, as the link's worker does.
//
// Input: a steering byte giving the piece length (1 to 255; 0 means 255),
// then the bytes.
//
// The target hands out exactly the sentences of its own reading of the
// framing rules, with their text, and no other:
// - a sentence starts at '$' (a '$' anywhere starts it again) and holds the
//   printable characters and ESC that follow, at most 255 with the '$'; a
//   longer one is dropped, and after a dropped or finished sentence only a
//   '$' starts the next (at the start, bytes before the first '$' are
//   collected as a sentence without one, which is never handed out);
// - CR then LF ends it; a byte that is neither stored nor that CR or LF
//   drops the sentence and whatever the ring still holds (the rest of the
//   piece);
// - it is handed out when it has at least 9 characters and ends with '*'
//   and two hexadecimal digits (upper case) that give the XOR of its
//   characters before that '*', with or without the '$'.
// Where the rules leave the reading open, either outcome passes, and a
// sentence handed out must have the text read: a CR followed by a stored
// character (the sentence goes on without the CR), checksum digits that are
// not upper-case hexadecimal, or a '*' among them.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "comm/pclink/pc_link_framer.h"
#include "comm/pclink/pc_link_state.h"
#include "comm/serial/serial_port_hub.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

constexpr size_t kLongestSentence = 255;
constexpr size_t kShortestSentence = 9;
constexpr uint8_t kEsc = 0x1B;

struct Framed {
  std::string text;
  bool doubtful;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The target's own reading of the byte stream, piece by piece.
class Reading {
 public:
  void Piece(std::string_view bytes) {
    for (char c : bytes) {
      if (!Take(uint8_t(c))) return;  // the rest of the piece is dropped
    }
  }
  const std::vector<Framed>& Sentences() const { return sentences_; }

 private:
  enum class Phase { kWaiting, kCollecting, kCrSeen };

  static bool IsStored(uint8_t c) { return (c >= 0x20 && c <= 0x7E) || c == kEsc; }

  // False when the byte drops what the ring holds.
  bool Take(uint8_t c) {
    if (c == '$') {
      text_ = "$";
      doubtful_ = false;
      phase_ = Phase::kCollecting;
      return true;
    }
    if (c == '\r' && phase_ == Phase::kCollecting) {
      phase_ = Phase::kCrSeen;
      return true;
    }
    if (c == '\n' && phase_ == Phase::kCrSeen) {
      Finish();
      phase_ = Phase::kWaiting;
      return true;
    }
    if (!IsStored(c)) {
      phase_ = Phase::kWaiting;
      return false;
    }
    if (phase_ == Phase::kWaiting) return true;
    if (phase_ == Phase::kCrSeen) doubtful_ = true;
    if (text_.size() >= kLongestSentence) {
      phase_ = Phase::kWaiting;
      return true;
    }
    text_ += char(c);
    return true;
  }

  void Finish() {
    const size_t n = text_.size();
    if (n < kShortestSentence || text_[0] != '$' || text_[n - 3] != '*') return;
    const int high = HexDigit(text_[n - 2]);
    const int low = HexDigit(text_[n - 1]);
    if (high < 0 || low < 0) {
      sentences_.push_back({text_, true});
      return;
    }
    uint8_t x = 0;
    for (size_t i = 0; i + 3 < n; ++i) x ^= uint8_t(text_[i]);
    const int digits = high * 16 + low;
    if (digits == x || digits == (x ^ '$')) sentences_.push_back({text_, doubtful_});
  }

  // As the link's worker starts: collecting, with nothing framed yet (no
  // '$', so nothing before the first '$' is ever handed out).
  Phase phase_ = Phase::kCollecting;
  std::string text_;
  bool doubtful_ = false;
  std::vector<Framed> sentences_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ports = [] {
    fuzz::World();
    DiscoverSerialPorts();
    return SerialPortHub::GetPortCount() > 0;
  }();
  fuzz::Check(ports, "the device root's registry names a port");
  ResetAllPcLinkStates();
  PcLinkState& state = GetPcLinkState(0);
  PcLinkInit(state);  // as the link's worker does when it starts serving the port
  PcLinkReset(state);

  fuzz::InputCursor in(data, size);
  const uint8_t steer = in.Byte();
  const size_t piece = steer == 0 ? 255 : steer;
  Reading reading;
  std::vector<std::string> handedOut;
  while (!in.Empty()) {
    const std::string_view bytes = in.Bytes(piece);
    reading.Piece(bytes);
    SerialPortHub::PutInputForTest(state.port, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    while (!SerialPortHub::IsInputEmptyA(state.port)) {
      const uint32_t length = PcLinkFramer(state);
      if (length == 0) continue;
      fuzz::Check(length <= kLongestSentence && state.buffer[length] == '\0',
                  "a sentence handed out fits its buffer and is terminated");
      handedOut.emplace_back(state.buffer, length);
    }
  }

  const std::vector<Framed>& expected = reading.Sentences();
  size_t next = 0;
  for (const Framed& sentence : expected) {
    const bool out = next < handedOut.size() && handedOut[next] == sentence.text;
    fuzz::Check(out || sentence.doubtful, "every sentence whole and well checked is handed out, with its text");
    if (out) ++next;
  }
  fuzz::Check(next == handedOut.size(), "nothing else is handed out");
  return 0;
}
