// A hostile sender on the PC link's line: the program receives a file by
// XMODEM while the sender puts the parts of the input on the line, each
// either when the receiver has answered (its start request, ACK or NAK) or
// at once behind the previous part (streaming ahead, no answer awaited):
// blocks whole or cut, wrong numbers, complements and checksums, repeats,
// EOT, CAN, noise. The line is a scripted one whose clock the target steps:
// a wait for a byte that does not come ends at once at its deadline, so a
// transfer costs no real time, whatever its time-outs.
//
// The target judges every answer by what the receiver read since its last
// one, with its own reading of the protocol:
// - an ACK answers EOT, or exactly one whole block (SOH and 128 bytes or STX
//   and 1024, the number, 255 minus the number, the CRC-16 while the
//   receiver asks with 'C', the 8-bit sum once it asks with NAK) numbered as
//   expected next or as the block before (a repeat), and each of these is
//   answered with ACK (block 0 before any block: either answer);
// - anything else read (noise, a damaged, cut or misnumbered block) gets NAK,
//   but two CAN, which cancel the transfer;
// - nothing read and nothing waiting: a time-out, answered with the start
//   request ('C' first, NAK once the receiver has fallen back to sums for
//   good) until a block came, then with NAK; at most 10 answers in a row are
//   not ACKs (the first request not counted).
// At the end: success exactly when EOT was acknowledged, and the file then
// holds the data of the blocks acknowledged as new, in order; any other end
// sends the cancel sequence last, cancelled exactly when two CAN were read,
// and leaves the old file as it was. No other file is left in the folder.
//
// Input: the sender's parts, each a big-endian 16-bit word and that many
// bytes (its low 13 bits). Bit 15 set: the part follows the previous one at
// once; otherwise it waits for the receiver's next answer. Bit 14 set: the
// bytes are the start of a block (start byte, number, complement, data),
// which the sender completes: the data padded with 0x1A to 1024 bytes after
// STX, else to 128, then the CRC-16, or with bit 13 set the 8-bit sum (so a
// mutation of the header keeps the block's checksum true).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "comm/xmodem/xmodem.h"
#include "comm/xmodem/xmodem_link.h"
#include "frame/storage/storage_paths.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/fuzz/support/fuzz_xmodem.h"

namespace {

using namespace ostrel;

constexpr char kName[] = "UPLOAD.BIN";
constexpr char kOldFile[] = "the file as it was before the transfer";
constexpr uint16_t kStreamed = 0x8000;
constexpr uint16_t kCompleted = 0x4000;
constexpr uint16_t kSummed = 0x2000;
constexpr uint16_t kLengthBits = 0x1FFF;
constexpr char kPad = 0x1A;
constexpr uint8_t kSoh = 0x01, kStx = 0x02, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18;
constexpr char kCrcRequest = 'C';
// Errors in a row after which a receiver gives up.
constexpr int kReceiveErrors = 10;

using Part = fuzz::XmodemPart;
using Answer = fuzz::XmodemWrite;

// What a correct receiver makes of the conversation.
class Judge {
 public:
  // Judges one answer that is not the cancel sequence.
  void Take(const Answer& a) {
    fuzz::Check(a.bytes.size() == 1, "the receiver answers with one byte");
    const uint8_t answer = uint8_t(a.bytes[0]);
    if (first_) {
      fuzz::Check(a.read.empty() && answer == uint8_t(kCrcRequest), "the receiver first asks for CRC-16");
      first_ = false;
      return;
    }
    if (a.read.empty()) {
      TimeOut(a, answer);
      return;
    }
    fuzz::Check(a.read != std::string(2, char(kCan)), "two CAN end the transfer");
    const uint8_t number = uint8_t(a.read.size() > 1 ? a.read[1] : 0);
    if (a.read == std::string(1, char(kEot))) {
      fuzz::Check(answer == kAck, "EOT is acknowledged");
      eotAcknowledged_ = true;
    } else if (IsWholeGoodBlock(a.read)) {
      const bool zeroFirst = number == 0 && !started_;
      fuzz::Check(answer == kAck || (zeroFirst && answer == kNak),
                  "a whole block, well checked, numbered as expected or as the one before, is acknowledged");
      if (number == expected_) {
        file_ += a.read.substr(3, BlockBytes(a.read[0]));
        ++expected_;
        started_ = true;
      }
    } else {
      fuzz::Check(answer == kNak, "a damaged, cut or misnumbered block, or noise, gets NAK");
    }
    sinceAck_ = answer == kAck ? 0 : sinceAck_ + 1;
    fuzz::Check(sinceAck_ <= kReceiveErrors, "at most 10 errors in a row");
  }

  // Judges the last answer: the cancel sequence after any end but success.
  void End(const Answer& a, int result) {
    const bool cancelled = a.read == std::string(2, char(kCan));
    fuzz::Check(a.bytes == fuzz::XmodemCancelSequence(), "a transfer that fails sends the cancel sequence");
    fuzz::Check(!eotAcknowledged_, "a transfer whose EOT was acknowledged succeeds");
    if (cancelled) {
      fuzz::Check(result == kXmodemCancelled, "two CAN cancel the transfer");
    } else {
      fuzz::Check(result == kXmodemNoAnswer || result == kXmodemTooManyRetries,
                  "a transfer not cancelled fails for want of an answer or after too many errors");
      fuzz::Check(a.read.empty() || (a.read != std::string(1, char(kEot)) && !IsWholeGoodBlock(a.read)),
                  "a transfer does not end on a good block or EOT");
    }
  }

  bool EotAcknowledged() const { return eotAcknowledged_; }
  const std::string& File() const { return file_; }

 private:
  static size_t BlockBytes(char start) { return uint8_t(start) == kStx ? 1024 : 128; }

  bool IsWholeGoodBlock(const std::string& read) const {
    const uint8_t start = uint8_t(read[0]);
    if (start != kSoh && start != kStx) return false;
    const size_t n = BlockBytes(read[0]);
    if (read.size() != 3 + n + (crc_ ? 2 : 1)) return false;
    const uint8_t number = uint8_t(read[1]);
    if (uint8_t(read[2]) != uint8_t(255 - number)) return false;
    const std::string data = read.substr(3, n);
    const uint16_t crc = fuzz::XmodemCrc16(data);
    const bool checked = crc_ ? uint8_t(read[3 + n]) == crc >> 8 && uint8_t(read[4 + n]) == (crc & 0xFF)
                              : uint8_t(read[3 + n]) == fuzz::XmodemSum8(data);
    return checked && (number == expected_ || number == uint8_t(expected_ - 1));
  }

  void TimeOut(const Answer& a, uint8_t answer) {
    fuzz::Check(!a.waiting, "the receiver answers a time-out only when nothing is waiting");
    if (started_) {
      fuzz::Check(answer == kNak, "after the first block a time-out gets NAK");
    } else {
      fuzz::Check(answer == kNak || (crc_ && answer == uint8_t(kCrcRequest)),
                  "before the first block a time-out gets the start request, 'C' or, for good once sent, NAK");
      crc_ = answer == uint8_t(kCrcRequest);
    }
    sinceAck_ += 1;
    fuzz::Check(sinceAck_ <= kReceiveErrors, "at most 10 errors in a row");
  }

  bool first_ = true;
  bool crc_ = true;
  bool started_ = false;
  uint8_t expected_ = 1;
  int sinceAck_ = 0;
  bool eotAcknowledged_ = false;
  std::string file_;
};

// A block from its start: data padded to the size its start byte gives,
// checksum appended.
std::string CompletedBlock(std::string bytes, bool summed) {
  const size_t n = !bytes.empty() && uint8_t(bytes[0]) == kStx ? 1024 : 128;
  if (bytes.size() > 3 + n) bytes.resize(3 + n);
  bytes.resize(3 + n, kPad);
  const std::string data = bytes.substr(3);
  if (summed) return bytes + char(fuzz::XmodemSum8(data));
  const uint16_t crc = fuzz::XmodemCrc16(data);
  return bytes + char(crc >> 8) + char(crc & 0xFF);
}

std::vector<Part> Parts(const uint8_t* data, size_t size) {
  fuzz::InputCursor in(data, size);
  std::vector<Part> parts;
  while (!in.Empty()) {
    const uint8_t high = in.Byte();
    const uint16_t word = uint16_t(high << 8 | in.Byte());
    std::string bytes(in.Bytes(word & kLengthBits));
    if ((word & kCompleted) != 0) bytes = CompletedBlock(std::move(bytes), (word & kSummed) != 0);
    parts.push_back({(word & kStreamed) != 0, std::move(bytes)});
  }
  return parts;
}

std::string Stored() {
  const std::filesystem::path path = fuzz::World().Internal() / kName;
  return std::filesystem::exists(path) ? fuzz::World().ReadFile(std::string("DaVadero/") + kName) : "<missing>";
}

// The names in the folder of the received file.
std::vector<std::string> FolderFiles() {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(fuzz::World().Internal()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::World().WriteFile(std::string("DaVadero/") + kName, kOldFile);
  const std::vector<std::string> before = FolderFiles();
  fuzz::ScriptedXmodemPeer sender(Parts(data, size), false);
  SetXmodemLine(&sender);
  const int result = XmodemReceiveFile(kName, kStorageRootInternal);
  SetXmodemLine(nullptr);

  const std::vector<Answer>& answers = sender.Writes();
  fuzz::Check(!answers.empty(), "the receiver asks for the file");
  Judge judge;
  const bool failed = answers.back().bytes == fuzz::XmodemCancelSequence();
  for (size_t i = 0; i + (failed ? 1 : 0) < answers.size(); ++i) {
    fuzz::Check(!judge.EotAcknowledged(), "nothing follows the acknowledged EOT");
    judge.Take(answers[i]);
  }
  const std::string stored = Stored();
  if (failed) {
    judge.End(answers.back(), result);
    fuzz::Check(stored == kOldFile, "a failed transfer leaves the old file as it was");
  } else {
    fuzz::Check(judge.EotAcknowledged() && result == kXmodemOk, "a transfer ends on the acknowledged EOT, with success");
    fuzz::Check(stored == judge.File(), "the received file is the data of the blocks acknowledged as new, in order");
  }
  fuzz::Check(FolderFiles() == before, "no temporary file is left");
  return 0;
}
