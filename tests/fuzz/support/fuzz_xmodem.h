// The far end of an XMODEM transfer for the fuzz targets: a line whose clock
// the target steps (a wait for a byte that does not come ends at once at its
// deadline, so a transfer with the program's own time-outs costs no real
// time), and a peer that puts its parts on the line, each when the program
// has written (a block, an answer), or with `streamed` at once behind the
// part before. Also the checks every XMODEM judge needs.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "comm/xmodem/xmodem_link.h"

namespace ostrel::fuzz {

struct XmodemPart {
  bool streamed;
  std::string bytes;
};

// One write of the program: its bytes, what it had read since its previous
// write, whether bytes were still waiting unread, and when it wrote.
struct XmodemWrite {
  std::string bytes;
  std::string read;
  bool waiting;
  XmodemLine::Clock::time_point at;
};

class ScriptedXmodemPeer final : public XmodemLine {
 public:
  // With firstAtStart the first part is on the line before the program
  // writes anything (a receiver's start request); otherwise it waits for the
  // program's first write, as every later part does.
  ScriptedXmodemPeer(std::vector<XmodemPart> parts, bool firstAtStart);

  Clock::time_point Now() override { return now_; }
  bool ReadByte(uint8_t& out) override;
  void WaitForInput(Clock::time_point until, const std::atomic<bool>& abort) override;
  bool Write(const uint8_t* bytes, size_t n) override;
  void DiscardInput() override;

  const std::vector<XmodemWrite>& Writes() const { return writes_; }
  // What the program read after its last write.
  const std::string& ReadSinceLastWrite() const { return read_; }
  Clock::time_point Start() const { return start_; }

 private:
  void Put(const XmodemPart& part);
  void SendStreamedParts();

  std::vector<XmodemPart> parts_;
  size_t next_ = 0;
  std::string line_;
  size_t at_ = 0;
  std::string read_;
  const Clock::time_point start_ = Clock::time_point{} + std::chrono::hours(1);
  Clock::time_point now_ = start_;
  std::vector<XmodemWrite> writes_;
};

// CRC-16 (polynomial 0x1021, from 0) and the 8-bit sum of a block's data.
uint16_t XmodemCrc16(const std::string& data);
uint8_t XmodemSum8(const std::string& data);
// What a transfer that fails sends last: ten CAN and ten backspaces.
std::string XmodemCancelSequence();

}  // namespace ostrel::fuzz
