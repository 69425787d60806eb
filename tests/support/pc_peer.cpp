/*
 * Plays the PC's end of a serial line on a pseudo-terminal: builds and checks "$...*hh" sentences,
 * reads lines, and transfers data by XMODEM with CRC in both directions. Lines and blocks are read
 * through ReadByte, which uses up pending_ before it asks pty_. ReadLine puts an unfinished line
 * back into pending_, so bytes survive a timeout until a later read or Flush.
 */
#include "tests/support/pc_peer.h"

#include <cstdio>

namespace ostrel::testing {
namespace {

constexpr uint8_t kSoh = 0x01;
constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEot = 0x04;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCrcMode = 'C';
constexpr uint8_t kPad = 0x1A;
constexpr size_t kSmallBlock = 128;
constexpr size_t kLargeBlock = 1024;
constexpr int kStartPollMs = 100;
// A multiple of kStartPollMs, since the repeat is tested with a remainder on a count that grows in
// those steps.
constexpr int kStartRepeatMs = 500;

std::string Hex2(uint8_t value) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", value);
  return digits;
}

// CRC-16 with polynomial 0x1021, bit by bit.
uint16_t Crc16(std::string_view data) {
  // Starts from zero and takes the high bit first, as XMODEM does: the single byte 0x01 gives
  // 0x1021.
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= static_cast<uint16_t>(c << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

}  // namespace

uint8_t XorOf(std::string_view text) {
  uint8_t sum = 0;
  for (unsigned char c : text) sum ^= c;
  return sum;
}

// Body "A" gives "$A*41"; withDollar also folds in '$' (0x24), giving "$A*65".
std::string PcSentence(std::string_view body, bool withDollar) {
  uint8_t sum = XorOf(body);
  if (withDollar) sum ^= '$';
  return "$" + std::string(body) + "*" + Hex2(sum) + "\r\n";
}

bool HasStandardChecksum(std::string_view line) {
  size_t star = line.rfind('*');
  // Exactly two characters must follow the star, so the line has to come without its CR LF, as
  // ReadLine returns it. The digits compare as upper case.
  if (line.empty() || line[0] != '$' || star == std::string_view::npos || star + 3 != line.size()) return false;
  return Hex2(XorOf(line.substr(1, star - 1))) == line.substr(star + 1);
}

std::string ChecksumDigits(std::string_view line) {
  size_t star = line.rfind('*');
  if (star == std::string_view::npos || star + 3 != line.size()) return {};
  return std::string(line.substr(star + 1));
}

std::optional<uint8_t> PcPeer::ReadByte(int timeoutMs) {
  if (!pending_.empty()) {
    auto byte = static_cast<uint8_t>(pending_.front());
    pending_.erase(0, 1);
    return byte;
  }
  std::string got = pty_.Receive(1, timeoutMs);
  if (got.empty()) return std::nullopt;
  return static_cast<uint8_t>(got[0]);
}

// The timeout applies to each byte, not to the whole line. A CR or LF on its own stays part of the
// line.
std::optional<std::string> PcPeer::ReadLine(int timeoutMs) {
  std::string line;
  for (;;) {
    std::optional<uint8_t> byte = ReadByte(timeoutMs);
    if (!byte) {
      pending_ = line + pending_;
      return std::nullopt;
    }
    line.push_back(static_cast<char>(*byte));
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
      line.resize(line.size() - 2);
      return line;
    }
  }
}

// Echoes the digits as received, without checking them against the line; a line without them sends
// nothing and returns false.
bool PcPeer::Acknowledge(std::string_view line) {
  std::string digits = ChecksumDigits(line);
  return !digits.empty() && SendSentence("PZTLCSM," + digits);
}

void PcPeer::Flush() {
  pending_.clear();
  // Ends after the first 20 ms without input.
  while (!pty_.Receive(4096, 20).empty()) {
  }
}

std::optional<std::string> PcPeer::XmodemReceive(int timeoutMs) {
  std::string data;
  uint8_t expected = 1;
  // Asks for CRC mode every kStartRepeatMs until the first block comes.
  int waited = 0;
  for (;;) {
    // The test for empty data matters because `expected` wraps: after 256 blocks it is 1 again,
    // and a request must not go out in mid-transfer.
    if (expected == 1 && data.empty() && waited % kStartRepeatMs == 0) Send(std::string(1, static_cast<char>(kCrcMode)));
    std::optional<uint8_t> start = ReadByte(kStartPollMs);
    if (!start) {
      waited += kStartPollMs;
      if (waited >= timeoutMs) return std::nullopt;
      continue;
    }
    waited = 0;
    // The padding of the last block stays in the result, since XMODEM carries no length.
    if (*start == kEot) {
      Send(std::string(1, static_cast<char>(kAck)));
      return data;
    }
    if (*start != kSoh && *start != kStx) continue;
    size_t size = *start == kSoh ? kSmallBlock : kLargeBlock;
    std::string block;
    // The four extra bytes are the block number, its complement and the CRC, high byte first; the
    // payload starts at index 2.
    for (size_t i = 0; i < size + 4; ++i) {
      std::optional<uint8_t> byte = ReadByte(timeoutMs);
      if (!byte) return std::nullopt;
      block.push_back(static_cast<char>(*byte));
    }
    auto number = static_cast<uint8_t>(block[0]);
    auto complement = static_cast<uint8_t>(block[1]);
    std::string payload = block.substr(2, size);
    uint16_t crc = static_cast<uint16_t>((static_cast<uint8_t>(block[size + 2]) << 8) | static_cast<uint8_t>(block[size + 3]));
    bool good = complement == static_cast<uint8_t>(255 - number) && crc == Crc16(payload);
    // A repeat of a block already taken is acknowledged but not appended, so a sender that missed
    // the ACK can go on without doubling data.
    if (good && number == expected) {
      data += payload;
      ++expected;
    }
    Send(std::string(1, static_cast<char>(good ? kAck : kNak)));
  }
}

bool PcPeer::XmodemSend(std::string_view data, int timeoutMs) {
  for (;;) {
    std::optional<uint8_t> start = ReadByte(timeoutMs);
    if (!start) return false;
    // Other bytes, NAK included, are skipped: sending starts only for a receiver that asks for CRC
    // mode.
    if (*start == kCrcMode) break;
  }
  uint8_t number = 1;
  // The number wraps from 255 to 0, as the protocol expects. Empty data sends no block, only the
  // EOT.
  for (size_t offset = 0; offset < data.size(); offset += kSmallBlock, ++number) {
    std::string payload(data.substr(offset, kSmallBlock));
    // 130 bytes make two blocks, the second with 2 data bytes and 126 of padding.
    payload.resize(kSmallBlock, static_cast<char>(kPad));
    uint16_t crc = Crc16(payload);
    std::string frame = {static_cast<char>(kSoh), static_cast<char>(number), static_cast<char>(255 - number)};
    frame += payload;
    frame.push_back(static_cast<char>(crc >> 8));
    frame.push_back(static_cast<char>(crc & 0xFF));
    Send(frame);
    std::optional<uint8_t> answer = ReadByte(timeoutMs);
    // Each block is sent once; a NAK ends the transfer just as silence does.
    if (!answer || *answer != kAck) return false;
  }
  Send(std::string(1, static_cast<char>(kEot)));
  std::optional<uint8_t> answer = ReadByte(timeoutMs);
  return answer && *answer == kAck;
}

}  // namespace ostrel::testing
