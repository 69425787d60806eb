// A scripted PC on the far end of a pseudo-terminal: it writes "$PZTL"
// sentences with checksums it computes itself (either convention), reads the
// handheld's replies line by line, answers acknowledgements, and plays the
// PC's side of an XMODEM transfer (CRC-16 blocks). Shares no code with the
// link it talks to.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/pty_pair.h"

namespace ostrel::testing {

// XOR of the characters.
uint8_t XorOf(std::string_view text);
// "$" + body + "*hh\r\n": hh the standard NMEA checksum (the characters
// after the '$'), or with withDollar the XOR that includes the '$'.
std::string PcSentence(std::string_view body, bool withDollar = false);
// Whether a line ("$...*hh", no CR LF) carries the standard checksum of its
// characters between '$' and '*'.
bool HasStandardChecksum(std::string_view line);
// The two checksum digits of a line ending "*hh" (empty when it has none).
std::string ChecksumDigits(std::string_view line);

class PcPeer {
 public:
  explicit PcPeer(PtyPair& pty) : pty_(pty) {}

  bool Send(std::string_view bytes) { return pty_.Send(bytes); }
  bool SendSentence(std::string_view body, bool withDollar = false) {
    return pty_.Send(PcSentence(body, withDollar));
  }
  // The next line the handheld sent, without CR LF; nothing when none
  // completes within timeoutMs.
  std::optional<std::string> ReadLine(int timeoutMs = 3000);
  // Sends "$PZTLCSM,hh" for the line's checksum digits.
  bool Acknowledge(std::string_view line);

  // The PC's side of a download: asks for CRC mode, takes the blocks and the
  // EOT. The data with the pad bytes of the last block; nothing on failure.
  std::optional<std::string> XmodemReceive(int timeoutMs = 3000);
  // The PC's side of an upload in 128-byte blocks padded with 0x1A; waits
  // for the handheld's 'C' first. True when every block and the EOT were
  // acknowledged.
  bool XmodemSend(std::string_view data, int timeoutMs = 3000);

  // Discards whatever the handheld has sent and not been read.
  void Flush();

 private:
  std::optional<uint8_t> ReadByte(int timeoutMs);

  PtyPair& pty_;
  std::string pending_;
};

}  // namespace ostrel::testing
