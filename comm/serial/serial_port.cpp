/*
 * Wraps one host device and keeps copies of its line settings and time-outs. Opening resolves the
 * port name, opens the device and reads its current settings into those copies before changing
 * them; later setters edit a copy and hand the whole structure to the device. Opening, closing,
 * writes, purges and baud changes hold the handle mutex, while reads and event waits do not, since
 * a waiting reader would otherwise hold up the writers.
 */
#include "comm/serial/serial_port.h"

#include <optional>

#include "comm/serial/carrier_detector.h"
#include "platform/win/registry.h"

namespace ostrel {
namespace {

constexpr uint32_t kWriteMsPerByte = 10;
constexpr uint32_t kWriteConstantMs = 1000;
// Port names hold at most 19 characters (20 with the terminator).
constexpr size_t kMaxPortNameLength = 19;

}  // namespace

void SerialPort::Open(const std::string& portName) {
  std::lock_guard lock(handleMutex_);
  if (IsOpen() || portName.empty() || portName.size() > kMaxPortNameLength) return;
  std::optional<std::string> hostPath = win::PortHostPath(portName);
  if (!hostPath || !device_.Open(*hostPath)) return;
  // Without the close after a failed set-up, IsOpen would report a half-configured port as open
  // and a later Open would do nothing.
  if (!SetUp()) {
    device_.Close();
    return;
  }
  // Set only after a complete set-up and left alone by Close, so a reader can close the port and
  // reopen it by the same name.
  name_ = portName;
}

bool SerialPort::SetUp() {
  if (!device_.GetLineSettings(line_) || !device_.GetTimeouts(timeouts_)) return false;
  line_.dataBits = 8;
  line_.parity = serial::kNoParity;
  line_.stopBits = serial::kOneStopBit;
  device_.SetLineSettings(line_);  // the line keeps whatever it could not take
  // A write of 100 bytes may thus take 100 * 10 + 1000 = 2000 ms before it times out.
  timeouts_.writeTotalMultiplier = kWriteMsPerByte;
  timeouts_.writeTotalConstant = kWriteConstantMs;
  return SetTimeouts(kPortReadInterval, kPortReadMultiplier, kPortReadConstant);
}

int SerialPort::Close() {
  std::lock_guard lock(handleMutex_);
  if (!IsOpen()) return -1;
  return device_.Close() ? 1 : 0;
}

bool SerialPort::SetTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant) {
  timeouts_.readInterval = interval;
  timeouts_.readTotalMultiplier = multiplier;
  timeouts_.readTotalConstant = constant;
  return device_.SetTimeouts(timeouts_);
}

bool SerialPort::SetReadTimeout(uint32_t ms) {
  uint32_t old = timeouts_.readTotalConstant;
  timeouts_.readTotalConstant = ms;
  if (device_.SetTimeouts(timeouts_)) return true;
  // The copy must match what the device uses: Read compares against it and skips the call when the
  // time-out already seems right.
  timeouts_.readTotalConstant = old;
  return false;
}

bool SerialPort::SetBaud(uint32_t baud) {
  std::lock_guard lock(handleMutex_);
  uint32_t old = line_.baud;
  line_.baud = baud;
  if (device_.SetLineSettings(line_)) return true;
  line_.baud = old;
  return false;
}

bool SerialPort::Write(const void* buffer, uint32_t n, uint32_t& written) {
  std::lock_guard lock(handleMutex_);
  written = 0;
  return IsOpen() && device_.Write(buffer, n, written);
}

bool SerialPort::Read(void* buffer, uint32_t n, uint32_t& got, uint32_t timeoutMs) {
  got = 0;
  if (timeouts_.readTotalConstant != timeoutMs) SetReadTimeout(timeoutMs);
  return device_.Read(buffer, n, got);
}

bool SerialPort::ReadNow(void* buffer, uint32_t n, uint32_t& got) { return device_.ReadNow(buffer, n, got); }

bool SerialPort::Purge(uint32_t flags) {
  std::lock_guard lock(handleMutex_);
  if (flags & serial::kPurgeRxClear) ++inputPurges_;
  return device_.Purge(flags);
}

bool SerialPort::SetEventMask(uint32_t mask) { return device_.SetEventMask(mask); }

bool SerialPort::WaitEvent(uint32_t& events, uint32_t timeoutMs) { return device_.WaitEvent(events, timeoutMs); }

bool SerialPort::WaitEvent(uint32_t& events, uint32_t timeoutMs, uint64_t changesSeen) {
  return device_.WaitEvent(events, timeoutMs, changesSeen);
}

bool SerialPort::ClearError(uint32_t& errors, uint32_t& inQueue) {
  errors = 0;
  serial::QueueStatus status;
  bool ok = device_.GetQueueStatus(status);
  inQueue = status.inQueue;
  return ok;
}

bool SerialPort::IsCarrierOn() const { return IsOpen() && ActiveCarrierDetector().IsCarrierOn(device_); }

}  // namespace ostrel
