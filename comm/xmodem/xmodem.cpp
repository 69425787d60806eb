#include "comm/xmodem/xmodem.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "comm/serial/serial_port_hub.h"
#include "comm/xmodem/xmodem_files.h"
#include "comm/xmodem/xmodem_link.h"
#include "frame/device/alarms.h"
#include "frame/device/device_hooks.h"

namespace ostrel {
namespace {

constexpr size_t kShortBlock = 128;
constexpr size_t kLongBlock = 1024;
// A block of 1024 bytes goes out whenever more than this remains.
constexpr uint32_t kLongBlockThreshold = 896;
constexpr size_t kHeaderBytes = 3;  // start, number, complement
constexpr size_t kFrameBytes = kHeaderBytes + kLongBlock + 2;
constexpr uint8_t kBackspace = 0x08;
constexpr int kCancelBytes = 10;

constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<uint16_t>(crc);
  }
  return table;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

std::atomic<bool>& AbortFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

// One transfer: the port link, the frame buffer and the checksum mode.
struct Transfer {
  explicit Transfer(const XmodemTiming& timing)
      : timing(timing),
        link(SerialPortHub::GetActivePort(), AbortFlag(), timing.progressMs) {}

  const XmodemTiming& timing;
  XmodemLink link;
  std::unique_ptr<uint8_t[]> frame;
  bool crc = true;
  uint8_t nextBlock = 1;
};

int ErrorOf(XmodemRead result) {
  return result == XmodemRead::kAborted ? kXmodemCancelled : kXmodemNoAnswer;
}

bool AllocateFrame(Transfer& t) {
  t.frame.reset(new (std::nothrow) uint8_t[kFrameBytes]);
  return t.frame != nullptr;
}

// After an error: the cancel sequence, so the peer stops too.
void SendCancel(Transfer& t) {
  uint8_t bytes[2 * kCancelBytes];
  std::memset(bytes, kXmodemCan, kCancelBytes);
  std::memset(bytes + kCancelBytes, kBackspace, kCancelBytes);
  t.link.Write(bytes, sizeof bytes);
}

// The transfer-begin and -end steps around both directions.
class TransferScope {
 public:
  explicit TransferScope(std::string_view name) : name_(name) {
    TransferBeginHook();
    SetFileTransferAlarm(true, name_.c_str());
  }
  ~TransferScope() {
    TransferEndHook();
    SetFileTransferAlarm(false, name_.c_str());
    AbortFlag().store(false);
  }

 private:
  std::string name_;
};

int Finish(Transfer& t, int result) {
  if (result != kXmodemOk) SendCancel(t);
  t.link.DiscardInput();
  return result;
}

// True when the byte after a CAN is a second CAN.
bool SecondCan(Transfer& t) {
  uint8_t byte = 0;
  return t.link.ReadByte(byte, t.timing.byteMs) == XmodemRead::kByte && byte == kXmodemCan;
}

void AppendChecksum(Transfer& t, size_t dataBytes) {
  const uint8_t* data = t.frame.get() + kHeaderBytes;
  uint8_t* end = t.frame.get() + kHeaderBytes + dataBytes;
  if (t.crc) {
    uint16_t crc = Crc16Xmodem(data, dataBytes);
    end[0] = static_cast<uint8_t>(crc >> 8);
    end[1] = static_cast<uint8_t>(crc);
  } else {
    end[0] = Sum8(data, dataBytes);
  }
}

size_t FrameLength(const Transfer& t, size_t dataBytes) {
  return kHeaderBytes + dataBytes + (t.crc ? 2 : 1);
}

// ---- sending ----

int WaitReceiverStart(Transfer& t) {
  for (;;) {
    uint8_t c = 0;
    XmodemRead r = t.link.ReadByte(c, t.timing.byteMs);
    if (r == XmodemRead::kTimeout) continue;  // bounded by the progress deadline
    if (r != XmodemRead::kByte) return ErrorOf(r);
    if (c == kXmodemCrcRequest || c == kXmodemNak) {
      t.crc = c == kXmodemCrcRequest;
      return kXmodemOk;
    }
    if (c == kXmodemCan && SecondCan(t)) return kXmodemCancelled;
    if (c != kXmodemCan) {
      r = t.link.DrainUntilSilent(t.timing.silenceMs);
      if (r != XmodemRead::kTimeout) return ErrorOf(r);
    }
  }
}

// Reads the next block into the frame; its data length, 0 at the end of the
// file or when the file could not be read (then readFailed is set: a short
// read that is not the end of the file is a failure, never padding).
size_t ReadNextBlock(Transfer& t, StorageFile* file, uint32_t& remaining, bool& readFailed) {
  const size_t size = remaining > kLongBlockThreshold ? kLongBlock : kShortBlock;
  uint8_t* data = t.frame.get() + kHeaderBytes;
  const size_t got = StorageRead(file, data, size);
  readFailed = got < size && !StorageIsEof(file);
  if (got == 0 || readFailed) return 0;
  std::memset(data + got, 0, size - got);
  remaining = remaining > got ? remaining - static_cast<uint32_t>(got) : 0;
  t.frame[0] = size == kLongBlock ? kXmodemStx : kXmodemSoh;
  t.frame[1] = t.nextBlock;
  t.frame[2] = static_cast<uint8_t>(255 - t.nextBlock);
  ++t.nextBlock;
  AppendChecksum(t, size);
  return size;
}

enum class Answer { kAccepted, kRepeat, kSilent, kCancelled, kFailed };

// The next byte that comes before the deadline; kTimeout when none came.
XmodemRead NextByteBefore(Transfer& t, XmodemLink::Clock::time_point deadline, uint8_t& c) {
  while (t.link.Now() < deadline) {
    XmodemRead r = t.link.ReadByte(c, t.timing.byteMs);
    if (r != XmodemRead::kTimeout) return r;
  }
  return XmodemRead::kTimeout;
}

// Waits up to totalMs for the answer to what was sent.
Answer WaitAnswer(Transfer& t, uint32_t totalMs, int& error) {
  const auto deadline = t.link.Now() + std::chrono::milliseconds(totalMs);
  while (true) {
    uint8_t c = 0;
    XmodemRead r = NextByteBefore(t, deadline, c);
    if (r == XmodemRead::kTimeout) return Answer::kSilent;
    if (r != XmodemRead::kByte) {
      error = ErrorOf(r);
      return Answer::kFailed;
    }
    if (c == kXmodemAck) return Answer::kAccepted;
    if (c == kXmodemNak) return Answer::kRepeat;
    if (c == kXmodemCan) return Answer::kCancelled;
    // A late start request ('C' sent before the block arrived) is no answer.
    if (c == kXmodemCrcRequest) continue;
    r = t.link.DrainUntilSilent(t.timing.silenceMs);
    if (r != XmodemRead::kTimeout) {
      error = ErrorOf(r);
      return Answer::kFailed;
    }
    return Answer::kRepeat;
  }
}

// Sends bytes until they are accepted, at most `tries` times.
int SendUntilAccepted(Transfer& t, const uint8_t* bytes, size_t n, int tries, uint32_t answerMs,
                      int sendError, int retryError) {
  for (int k = 0; k < tries; ++k) {
    if (!t.link.Write(bytes, n)) return sendError;
    int error = kXmodemOk;
    switch (WaitAnswer(t, answerMs, error)) {
      case Answer::kAccepted:
        t.link.MarkProgress();
        return kXmodemOk;
      case Answer::kCancelled:
        return kXmodemCancelled;
      case Answer::kFailed:
        return error;
      case Answer::kRepeat:
      case Answer::kSilent:
        break;
    }
  }
  return retryError;
}

// Every block has been acknowledged: the receiver holds the whole file. EOT
// is repeated while it is refused, and once when it meets silence (a
// receiver that empties its input right after its last ACK may have dropped
// it); a receiver silent twice has taken it (it may end and drop its
// acknowledgement from the line).
int SendEot(Transfer& t) {
  const uint8_t eot = kXmodemEot;
  int silences = 0;
  for (int k = 0; k < t.timing.eotTries; ++k) {
    if (!t.link.WriteByte(eot)) return kXmodemEotFailed;
    int error = kXmodemOk;
    Answer answer = WaitAnswer(t, t.timing.eotAnswerMs, error);
    if (answer == Answer::kAccepted) return kXmodemOk;
    if (answer == Answer::kSilent && ++silences == 2) return kXmodemOk;
    if (answer == Answer::kCancelled) return kXmodemCancelled;
    if (answer == Answer::kFailed) return error;
  }
  return silences > 0 ? kXmodemOk : kXmodemEotFailed;
}

int SendBlocks(Transfer& t, StorageFile* file, uint32_t size) {
  int result = WaitReceiverStart(t);
  if (result != kXmodemOk) return result;
  uint32_t remaining = size;
  bool readFailed = false;
  size_t dataBytes = ReadNextBlock(t, file, remaining, readFailed);
  if (dataBytes == 0) return kXmodemEmptyFile;
  while (dataBytes != 0) {
    result = SendUntilAccepted(t, t.frame.get(), FrameLength(t, dataBytes), t.timing.blockTries,
                               t.timing.answerMs, kXmodemSendFailed, kXmodemTooManyRetries);
    if (result != kXmodemOk) return result;
    dataBytes = ReadNextBlock(t, file, remaining, readFailed);
    if (readFailed) return kXmodemReadFailed;
  }
  return SendEot(t);
}

// ---- receiving ----

// The start request of the checksum mode, or NAK once a block has come.
void SendStartOrNak(Transfer& t, bool started) {
  t.link.WriteByte(t.crc && !started ? kXmodemCrcRequest : kXmodemNak);
}

enum class BlockStart { kBlock, kEnd, kTimeout, kGarbage, kCancelled, kFailed };

BlockStart WaitBlockStart(Transfer& t, uint32_t totalMs, size_t& dataBytes, int& error) {
  const auto deadline = t.link.Now() + std::chrono::milliseconds(totalMs);
  uint8_t c = 0;
  XmodemRead r = NextByteBefore(t, deadline, c);
  if (r == XmodemRead::kTimeout) return BlockStart::kTimeout;
  if (r != XmodemRead::kByte) {
    error = ErrorOf(r);
    return BlockStart::kFailed;
  }
  if (c == kXmodemSoh || c == kXmodemStx) {
    dataBytes = c == kXmodemStx ? kLongBlock : kShortBlock;
    return BlockStart::kBlock;
  }
  if (c == kXmodemEot) return BlockStart::kEnd;
  if (c == kXmodemCan && SecondCan(t)) return BlockStart::kCancelled;
  return BlockStart::kGarbage;
}

// Reads n bytes into the frame at offset; kByte when all came.
XmodemRead ReadBytes(Transfer& t, size_t offset, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    XmodemRead r = t.link.ReadByte(t.frame[offset + i], t.timing.byteMs);
    if (r != XmodemRead::kByte) return r;
  }
  return XmodemRead::kByte;
}

enum class BlockCheck { kNew, kRepeat, kBad };

BlockCheck CheckBlock(const Transfer& t, size_t dataBytes) {
  const uint8_t* f = t.frame.get();
  if (f[1] != static_cast<uint8_t>(255 - f[2])) return BlockCheck::kBad;
  const uint8_t* data = f + kHeaderBytes;
  const uint8_t* sum = data + dataBytes;
  bool good = t.crc ? Crc16Xmodem(data, dataBytes) == ((sum[0] << 8) | sum[1])
                    : Sum8(data, dataBytes) == sum[0];
  if (!good) return BlockCheck::kBad;
  if (f[1] == t.nextBlock) return BlockCheck::kNew;
  return f[1] == static_cast<uint8_t>(t.nextBlock - 1) ? BlockCheck::kRepeat : BlockCheck::kBad;
}

struct ReceiveCounters {
  int errors = 0;    // consecutive errors, time-outs included
  int timeouts = 0;  // consecutive time-outs
  bool started = false;
};

// A damaged or unexpected block: let the line fall silent, then ask again.
int Reject(Transfer& t, ReceiveCounters& n) {
  XmodemRead r = t.link.DrainUntilSilent(t.timing.silenceMs);
  if (r != XmodemRead::kTimeout) return ErrorOf(r);
  t.link.WriteByte(kXmodemNak);
  ++n.errors;
  return kXmodemOk;
}

void OnTimeout(Transfer& t, ReceiveCounters& n) {
  ++n.errors;
  ++n.timeouts;
  // A sender that ignores 'C' may still answer NAK (8-bit sums).
  if (!n.started && n.timeouts > 2) t.crc = false;
  SendStartOrNak(t, n.started);
}

// Reads the rest of a block and handles it; kXmodemOk unless the transfer
// must end.
int ReceiveBlock(Transfer& t, XmodemUpload& upload, size_t dataBytes, ReceiveCounters& n) {
  XmodemRead r = ReadBytes(t, 1, 2 + dataBytes + (t.crc ? 2 : 1));
  if (r == XmodemRead::kAborted || r == XmodemRead::kNoProgress) return ErrorOf(r);
  BlockCheck check = r == XmodemRead::kByte ? CheckBlock(t, dataBytes) : BlockCheck::kBad;
  if (check == BlockCheck::kBad) return Reject(t, n);
  if (check == BlockCheck::kNew) {
    if (!upload.Append(t.frame.get() + kHeaderBytes, dataBytes)) return kXmodemWriteFailed;
    ++t.nextBlock;
    n.started = true;
    t.link.MarkProgress();
  }
  n.errors = 0;
  n.timeouts = 0;
  t.link.WriteByte(kXmodemAck);
  return kXmodemOk;
}

int ReceiveBlocks(Transfer& t, XmodemUpload& upload) {
  ReceiveCounters n;
  SendStartOrNak(t, false);
  for (;;) {
    if (n.timeouts >= t.timing.receiveErrors) return kXmodemNoAnswer;
    if (n.errors >= t.timing.receiveErrors) return kXmodemTooManyRetries;
    size_t dataBytes = 0;
    int error = kXmodemOk;
    uint32_t waitMs = n.started ? t.timing.nextBlockMs : t.timing.firstBlockMs;
    switch (WaitBlockStart(t, waitMs, dataBytes, error)) {
      case BlockStart::kBlock:
        error = ReceiveBlock(t, upload, dataBytes, n);
        break;
      case BlockStart::kEnd:
        t.link.WriteByte(kXmodemAck);
        return upload.Commit() ? kXmodemOk : kXmodemWriteFailed;
      case BlockStart::kTimeout:
        OnTimeout(t, n);
        break;
      case BlockStart::kGarbage:
        error = Reject(t, n);
        break;
      case BlockStart::kCancelled:
        return kXmodemCancelled;
      case BlockStart::kFailed:
        break;
    }
    if (error != kXmodemOk) return error;
  }
}

}  // namespace

uint16_t Crc16Xmodem(const uint8_t* block, size_t length, uint16_t start) {
  uint16_t crc = start;
  for (size_t i = 0; i < length; ++i) {
    crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ block[i]) & 0xFF]);
  }
  return crc;
}

uint8_t Sum8(const uint8_t* block, size_t length, uint8_t start) {
  uint8_t sum = start;
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint8_t>(sum + block[i]);
  return sum;
}

XmodemTiming& GetXmodemTiming() {
  static XmodemTiming timing;
  return timing;
}

void XmodemAbort() {
  AbortFlag().store(true);
  SerialPortHub::WakeInputWaiters();
}

int XmodemSendFile(std::string_view name, int root) {
  TransferScope scope(name);
  Transfer t(GetXmodemTiming());
  if (!AllocateFrame(t)) return Finish(t, kXmodemNoMemory);
  uint32_t size = 0;
  StorageFile* file = OpenXmodemSource(name, root, size);
  if (file == nullptr) return Finish(t, kXmodemOpenFailed);
  int result = SendBlocks(t, file, size);
  StorageClose(file);
  return Finish(t, result);
}

int XmodemReceiveFile(std::string_view name, int root) {
  TransferScope scope(name);
  Transfer t(GetXmodemTiming());
  if (!AllocateFrame(t)) return Finish(t, kXmodemNoMemory);
  XmodemUpload upload(name, root);
  if (!upload.Open()) return Finish(t, kXmodemOpenFailed);
  return Finish(t, ReceiveBlocks(t, upload));
}

}  // namespace ostrel
