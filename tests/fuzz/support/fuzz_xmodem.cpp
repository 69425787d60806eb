/*
 * Plays the far end of a transfer from a list of parts, with no real waiting. Each write of the
 * program is logged with what it read before, then brings the next part and the streamed ones
 * behind it; a wait only moves the clock.
 */
#include "tests/fuzz/support/fuzz_xmodem.h"

#include <algorithm>

namespace ostrel::fuzz {

ScriptedXmodemPeer::ScriptedXmodemPeer(std::vector<XmodemPart> parts, bool firstAtStart) : parts_(std::move(parts)) {
  if (firstAtStart && next_ < parts_.size()) Put(parts_[next_++]);
  SendStreamedParts();
}

bool ScriptedXmodemPeer::ReadByte(uint8_t& out) {
  if (at_ >= line_.size()) return false;
  out = uint8_t(line_[at_++]);
  read_ += char(out);
  return true;
}

// Nothing comes while the program waits: its wait ends at its deadline.
void ScriptedXmodemPeer::WaitForInput(Clock::time_point until, const std::atomic<bool>&) {
  // A deadline already past must not turn the clock back.
  now_ = std::max(now_, until);
}

bool ScriptedXmodemPeer::Write(const uint8_t* bytes, size_t n) {
  writes_.push_back({std::string(reinterpret_cast<const char*>(bytes), n), read_, at_ < line_.size(), now_});
  read_.clear();
  if (next_ < parts_.size()) {
    Put(parts_[next_++]);
    SendStreamedParts();
  }
  return true;
}

void ScriptedXmodemPeer::DiscardInput() {
  line_.clear();
  at_ = 0;
}

void ScriptedXmodemPeer::Put(const XmodemPart& part) {
  // Drops only the bytes already read; unread ones stay ahead of the new part.
  line_.erase(0, at_);
  at_ = 0;
  line_ += part.bytes;
}

void ScriptedXmodemPeer::SendStreamedParts() {
  while (next_ < parts_.size() && parts_[next_].streamed) Put(parts_[next_++]);
}

uint16_t XmodemCrc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= uint16_t(c << 8);
    // For the single byte 0x01, seven shifts take 0x0100 to 0x8000, and the eighth drops the top
    // bit and leaves 0x1021.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
  }
  return crc;
}

uint8_t XmodemSum8(const std::string& data) {
  unsigned sum = 0;
  for (unsigned char c : data) sum += c;
  return uint8_t(sum);
}

std::string XmodemCancelSequence() { return std::string(10, char(0x18)) + std::string(10, '\b'); }

}  // namespace ostrel::fuzz
