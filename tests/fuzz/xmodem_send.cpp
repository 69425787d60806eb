// A hostile receiver on the PC link's line: the program sends a file by
// XMODEM while the receiver's answers come from the input: start requests,
// ACK, NAK, CAN, noise, or nothing. The line is a scripted one whose clock
// the target steps: a wait for a byte that does not come ends at once at its
// deadline, so a transfer costs no real time, whatever its time-outs (the
// program's own).
//
// Input: three bytes giving the file's length (big-endian, modulo 264 KiB;
// its bytes are a pattern of their offsets), then the receiver's parts, each
// a byte whose low 6 bits give its length and the part's bytes. The first
// part is on the line at the start; each later one comes when the sender
// has written its next frame, or with bit 7 set at once behind the one
// before.
//
// The target judges every write of the sender by what it read since its
// previous write, with its own reading of the protocol:
// - the first block goes out once a start request was read, 'C' (CRC-16) or
//   NAK (8-bit sums), and not after two CAN in a row;
// - a block is SOH and 128 bytes, or STX and 1024 while more than 896 bytes
//   remain, numbered from 1 (modulo 256) with 255 minus the number behind,
//   holding the file's next bytes (the last padded with one pad byte, 0 or
//   0x1A) and the checksum of the start request's kind;
// - the answer to a block is the first byte read that is not 'C': ACK moves
//   on to the next block, or to EOT after the last; NAK, noise or nothing
//   sends the same block again, at most 10 times in all; CAN ends the
//   transfer; the answers to EOT likewise, where nothing twice, or nothing
//   once within three sends, counts as taken;
// - the transfer succeeds exactly when EOT was taken; otherwise it sends the
//   cancel sequence last, and its result names why: two CAN before the start
//   or one after it (cancelled), the tenth refusal of a block (too many
//   retries), three refusals of EOT, or 60 s without a block taken (no
//   answer), and only then.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "comm/xmodem/xmodem.h"
#include "comm/xmodem/xmodem_link.h"
#include "frame/storage/storage_paths.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/fuzz/support/fuzz_xmodem.h"

namespace {

using namespace ostrel;
using Clock = XmodemLine::Clock;

constexpr char kName[] = "DOWNLOAD.BIN";
constexpr size_t kLengthModulus = 264 * 1024;
constexpr uint8_t kLengthBits = 0x3F;
constexpr uint8_t kStreamed = 0x80;
constexpr uint8_t kSoh = 0x01, kStx = 0x02, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18;
constexpr uint8_t kCrcRequest = 'C';
constexpr size_t kShortBlock = 128, kLongBlock = 1024, kLongBlockAbove = 896;
constexpr int kBlockSends = 10, kEotSends = 3;
constexpr auto kProgressBudget = std::chrono::seconds(60);

using Sent = fuzz::XmodemWrite;

std::string FileBytes(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = char((i ^ (i >> 7) ^ (i >> 13)) * 37 + 11);
  return bytes;
}

// How the receiver answered a frame: the first byte read that is not 'C'.
enum class Answer { kAck, kNak, kNoise, kCan, kNothing };

Answer AnswerIn(const std::string& read) {
  for (char c : read) {
    const uint8_t b = uint8_t(c);
    if (b == kCrcRequest) continue;
    if (b == kAck) return Answer::kAck;
    if (b == kNak) return Answer::kNak;
    if (b == kCan) return Answer::kCan;
    return Answer::kNoise;
  }
  return Answer::kNothing;
}

// What a correct sender does.
class Judge {
 public:
  explicit Judge(const std::string& file, Clock::time_point start) : file_(file), progress_(start) {}

  // Judges one write that is not the last cancel sequence.
  void Take(const Sent& w) {
    switch (phase_) {
      case Phase::kStart: Started(w); return;
      case Phase::kBlocks: AfterBlock(w); return;
      case Phase::kEot: AfterEot(w); return;
    }
  }

  // Judges the end: the last write (when it is the cancel sequence), what
  // was read after the last frame, the time and the result.
  void End(bool cancelled, const std::string& read, Clock::time_point now, int result) {
    const Answer a = AnswerIn(read);
    if (!cancelled) {
      fuzz::Check(phase_ == Phase::kEot, "only a transfer past its blocks ends without the cancel sequence");
      const int silences = silences_ + (a == Answer::kNothing ? 1 : 0);
      fuzz::Check(a == Answer::kAck || silences == 2 || (eotSends_ == kEotSends && silences > 0 && a != Answer::kCan),
                  "EOT is taken when acknowledged, or met by nothing twice or once within its three sends");
      fuzz::Check(result == kXmodemOk, "a transfer whose EOT was taken succeeds");
      return;
    }
    fuzz::Check(result != kXmodemOk, "a transfer that sends the cancel sequence fails");
    if (phase_ == Phase::kStart) {
      const Start start = ReadStart(read);
      if (result == kXmodemEmptyFile) {
        fuzz::Check(file_.empty() && start.found, "an empty file fails after the start request");
      } else if (result == kXmodemCancelled) {
        fuzz::Check(start.cancelled, "the transfer is cancelled by two CAN before the start");
      } else {
        fuzz::Check(result == kXmodemNoAnswer && now - progress_ >= kProgressBudget && !start.cancelled &&
                        (!start.found || start.afterCan),
                    "a transfer without a start request ends for want of an answer after 60 s");
      }
      return;
    }
    if (result == kXmodemCancelled) {
      fuzz::Check(a == Answer::kCan, "CAN cancels the transfer");
    } else if (result == kXmodemTooManyRetries) {
      fuzz::Check(phase_ == Phase::kBlocks && sends_ == kBlockSends && a != Answer::kAck && a != Answer::kCan,
                  "a block refused for the tenth time ends the transfer");
    } else if (result == kXmodemEotFailed) {
      fuzz::Check(phase_ == Phase::kEot && eotSends_ == kEotSends && silences_ == 0 &&
                      (a == Answer::kNak || a == Answer::kNoise),
                  "EOT refused three times ends the transfer");
    } else {
      fuzz::Check(result == kXmodemNoAnswer && now - progress_ >= kProgressBudget && a != Answer::kAck &&
                      a != Answer::kCan,
                  "a transfer ends for want of an answer only after 60 s without a block taken");
    }
  }

 private:
  enum class Phase { kStart, kBlocks, kEot };

  // The bytes read before the first block, in the sender's order: a start
  // request ends them; a CAN takes the byte after it as its second, and two
  // CAN cancel; noise empties the line. Whether a start request right after
  // a lone CAN starts the transfer is left open (afterCan).
  struct Start {
    bool found = false;      // the last byte read is a start request
    bool crc = false;
    bool afterCan = false;
    bool cancelled = false;  // the last two bytes read are a pair of CAN
  };
  static Start ReadStart(const std::string& read) {
    Start start;
    for (size_t i = 0; i < read.size(); ++i) {
      const uint8_t b = uint8_t(read[i]);
      const bool last = i + 1 == read.size();
      if (b == kCrcRequest || b == kNak) {
        start = {last, b == kCrcRequest, false, false};
        return start;
      }
      if (b != kCan || last) continue;
      const uint8_t second = uint8_t(read[++i]);
      const bool atEnd = i + 1 == read.size();
      if (second == kCan) {
        start.cancelled = atEnd;
        return start;
      }
      if ((second == kCrcRequest || second == kNak) && atEnd) return {true, second == kCrcRequest, true, false};
    }
    return start;
  }

  void Started(const Sent& w) {
    const Start start = ReadStart(w.read);
    fuzz::Check(start.found, "the first block goes out right after a start request");
    crc_ = start.crc;
    phase_ = Phase::kBlocks;
    ExpectBlock(w);
  }

  void AfterBlock(const Sent& w) {
    const Answer a = AnswerIn(w.read);
    fuzz::Check(a != Answer::kCan, "CAN ends the transfer");
    if (a != Answer::kAck) {
      ExpectBlock(w);
      return;
    }
    progress_ = w.at;
    offset_ += size_;
    ++number_;
    sends_ = 0;
    if (offset_ < file_.size()) {
      ExpectBlock(w);
      return;
    }
    phase_ = Phase::kEot;
    ExpectEot(w);
  }

  void AfterEot(const Sent& w) {
    const Answer a = AnswerIn(w.read);
    fuzz::Check(a != Answer::kAck && a != Answer::kCan, "an acknowledged EOT ends the transfer");
    if (a == Answer::kNothing) {
      ++silences_;
      fuzz::Check(silences_ < 2, "EOT met by nothing twice counts as taken");
    }
    ExpectEot(w);
  }

  void ExpectEot(const Sent& w) {
    fuzz::Check(w.bytes == std::string(1, char(kEot)), "after the last block is taken EOT goes out");
    ++eotSends_;
    fuzz::Check(eotSends_ <= kEotSends, "EOT goes out at most three times");
  }

  // The write must be the block at the current offset, for the sends_+1-th
  // time.
  void ExpectBlock(const Sent& w) {
    ++sends_;
    fuzz::Check(sends_ <= kBlockSends, "a block goes out at most ten times");
    const size_t remaining = file_.size() - offset_;
    size_ = remaining > kLongBlockAbove ? kLongBlock : kShortBlock;
    const std::string data = file_.substr(offset_, size_);
    fuzz::Check(w.bytes == Frame(data, '\0') || w.bytes == Frame(data, '\x1A'),
                "a block holds its start, number, complement, the file's next bytes and their checksum");
  }

  std::string Frame(const std::string& data, char pad) const {
    std::string frame;
    frame += char(size_ == kLongBlock ? kStx : kSoh);
    frame += char(number_);
    frame += char(uint8_t(255 - number_));
    std::string padded = data;
    padded.resize(size_, pad);
    frame += padded;
    if (crc_) {
      const uint16_t crc = fuzz::XmodemCrc16(padded);
      frame += char(crc >> 8);
      frame += char(crc & 0xFF);
    } else {
      frame += char(fuzz::XmodemSum8(padded));
    }
    return frame;
  }

  const std::string& file_;
  Phase phase_ = Phase::kStart;
  bool crc_ = true;
  size_t offset_ = 0;
  size_t size_ = 0;
  uint8_t number_ = 1;
  int sends_ = 0;
  int eotSends_ = 0;
  int silences_ = 0;
  Clock::time_point progress_;
};

std::vector<fuzz::XmodemPart> Parts(fuzz::InputCursor& in) {
  std::vector<fuzz::XmodemPart> parts;
  while (!in.Empty()) {
    const uint8_t head = in.Byte();
    parts.push_back({(head & kStreamed) != 0, std::string(in.Bytes(head & kLengthBits))});
  }
  return parts;
}

// The file to send, written only when its length changes.
const std::string& SourceFile(size_t length) {
  static std::string bytes = "<none>";
  if (bytes.size() != length) {
    bytes = FileBytes(length);
    fuzz::World().WriteFile(std::string("DaVadero/") + kName, bytes);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputCursor in(data, size);
  size_t length = size_t(in.Byte()) << 16;
  length |= size_t(in.Byte()) << 8;
  length |= in.Byte();
  const std::string& file = SourceFile(length % kLengthModulus);

  fuzz::ScriptedXmodemPeer receiver(Parts(in), true);
  SetXmodemLine(&receiver);
  const int result = XmodemSendFile(kName, kStorageRootInternal);
  SetXmodemLine(nullptr);

  const std::vector<Sent>& writes = receiver.Writes();
  const bool cancelled = !writes.empty() && writes.back().bytes == fuzz::XmodemCancelSequence();
  Judge judge(file, receiver.Start());
  for (size_t i = 0; i + (cancelled ? 1 : 0) < writes.size(); ++i) judge.Take(writes[i]);
  const std::string& lastRead = cancelled ? writes.back().read : receiver.ReadSinceLastWrite();
  const Clock::time_point end = cancelled ? writes.back().at : receiver.Now();
  judge.End(cancelled, lastRead, end, result);
  return 0;
}
