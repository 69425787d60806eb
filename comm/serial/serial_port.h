// One serial port of the device, opened by its device name ("COM1:",
// "GPS2:"), which the registry maps to a host device. Opening sets the
// program's fixed line (8 data bits, no parity, one stop bit; the baud rate
// stays what the line had) and time-outs: writes 10 ms a byte plus 1000 ms,
// reads interval 1 ms, 30 ms a byte plus 1000 ms.
//
// Calls answer like the device driver's: true/non-zero for success.
// Destroying a port does not close it: its user closes it (the reader thread
// at its end, or the receiver link).
//
// Opening, closing, writing, purging and the baud rate take the port's handle
// lock, so a port that one thread closes and opens again (the reader of the
// USB-function port after a carrier change) never has its handle closed or
// replaced under another thread's write (the PC link's replies, the NMEA
// output, the baud page): a close waits for a write in progress, and a write
// after it fails cleanly on the closed port.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/serial/serial_device.h"

namespace ostrel {

class SerialPort {
 public:
  SerialPort() = default;
  virtual ~SerialPort() = default;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Does nothing when already open; otherwise the port stays closed when the
  // name has no host device or any step of the set-up fails.
  void Open(const std::string& portName);
  bool IsOpen() const { return device_.IsOpen(); }
  // The close result, or -1 when the port was already closed.
  int Close();

  bool SetTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant);
  // Sets the read total constant; the old value is kept when refused.
  bool SetReadTimeout(uint32_t ms);
  // The old rate is kept when the line refuses the new one.
  bool SetBaud(uint32_t baud);
  uint32_t GetBaud() const { return line_.baud; }
  bool Write(const void* buffer, uint32_t n, uint32_t& written);
  // Reads with the read total constant set to timeoutMs first.
  bool Read(void* buffer, uint32_t n, uint32_t& got, uint32_t timeoutMs);
  // Takes what the line holds now, up to n bytes, in one read without
  // waiting; got is 0 when nothing waits. False when the port fails.
  bool ReadNow(void* buffer, uint32_t n, uint32_t& got);
  bool Purge(uint32_t flags);
  // How often received input has been purged (kPurgeRxClear); a reader that
  // holds bytes it took from the line drops them when this changes.
  uint64_t InputPurges() const { return inputPurges_.load(); }
  bool SetEventMask(uint32_t mask);
  // Waits for an event of the mask; a finite time-out keeps a waiter that
  // missed a wake-up from sleeping for ever.
  bool WaitEvent(uint32_t& events, uint32_t timeoutMs);
  // The same wait, ended at once when the mask has been set since
  // EventMaskChanges() gave `changesSeen`.
  bool WaitEvent(uint32_t& events, uint32_t timeoutMs, uint64_t changesSeen);
  uint64_t EventMaskChanges() const { return device_.EventMaskChanges(); }
  // Sleeps up to ms without watching the line (received bytes wait for the
  // next read); a setting of the event mask since `changesSeen` ends it.
  // True when the whole time passed.
  bool Pause(uint32_t ms, uint64_t changesSeen) { return device_.Pause(ms, changesSeen); }
  // Bytes queued for reading (the error word is always 0 here).
  bool ClearError(uint32_t& errors, uint32_t& inQueue);
  bool IsCarrierOn() const;
  // Whether the line has modem lines whose changes can be waited for.
  bool HasModemLines() const { return device_.HasModemLines(); }
  // Whether the line has failed since it was opened (hung up, its other side
  // gone, a read error): it stays so until closed and opened again.
  bool HasFailed() const { return device_.HasFailed(); }

  bool IsUsbFunction() const { return usbFunction_ != 0; }
  void SetUsbFunction(bool flag) { usbFunction_ = flag ? 1 : 0; }
  const std::string& GetName() const { return name_; }

 private:
  bool SetUp();

  serial::SerialDevice device_;
  serial::LineSettings line_;
  serial::Timeouts timeouts_;
  uint32_t usbFunction_ = 0;
  std::string name_;
  std::atomic<uint64_t> inputPurges_{0};
  std::mutex handleMutex_;
};

// Read time-outs every port starts with.
inline constexpr uint32_t kPortReadInterval = 1;
inline constexpr uint32_t kPortReadMultiplier = 30;
inline constexpr uint32_t kPortReadConstant = 1000;

}  // namespace ostrel
