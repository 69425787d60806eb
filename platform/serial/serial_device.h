// One serial device of the host, opened by its path (/dev/ttyS0, /dev/ttyUSB0,
// a pseudo-terminal in tests), with the operations the device's serial driver
// offered: line settings, read and write time-outs, purge, comm events, queue
// and modem status. The line is raw: no echo, no line editing, no character
// translation, no flow control.
//
// Threads: one thread reads, writes and waits; any thread may call
// SetEventMask (to wake the waiter), Purge, GetQueueStatus and
// GetModemStatus. Close must not run while another thread is inside a call.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/serial/serial_types.h"

namespace ostrel::serial {

class SerialDevice {
 public:
  SerialDevice() = default;
  ~SerialDevice();
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  // Opens an existing terminal device for reading and writing, for this
  // process alone (a second open of the same device fails), raw, 8 data bits,
  // no parity, one stop bit, at the baud rate it had; time-outs all 0. False
  // when already open, when the path is no terminal, or on any failure.
  // A pseudo-terminal that is the controlling terminal of a session (a
  // user's shell) is refused, with a line on standard error (once per path):
  // it belongs to that session, and nothing is set or sent on it.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // False when it was not open.
  bool Close();

  bool GetLineSettings(LineSettings& settings) const;
  // False (nothing changed) for a baud rate other than 1200, 2400, 4800,
  // 9600, 19200, 38400, 57600, 115200, 230400, other data bits than 5..8, an
  // unknown parity or stop-bit code, or when the device refuses.
  bool SetLineSettings(const LineSettings& settings);

  bool GetTimeouts(Timeouts& timeouts) const;
  bool SetTimeouts(const Timeouts& timeouts);

  // Reads up to n bytes within the time-outs (see serial_types.h); got is
  // what arrived. False when the device fails (a hung-up line with nothing
  // read) or is closed. A failure marks the line failed (HasFailed).
  bool Read(void* buffer, uint32_t n, uint32_t& got);
  // Takes what the line holds now, up to n bytes, in one read and without
  // waiting (got is 0 when nothing waits, or the line has hung up: then
  // HasFailed tells). False when the device fails or is closed.
  bool ReadNow(void* buffer, uint32_t n, uint32_t& got);
  // Writes n bytes within the write time-out; written is what was taken. True
  // also when the time-out cut the write short (written tells).
  bool Write(const void* buffer, uint32_t n, uint32_t& written);

  // kPurgeRxClear drops received bytes not yet read, kPurgeTxClear bytes not
  // yet sent; the abort flags have nothing to abort here.
  bool Purge(uint32_t flags);

  // The events WaitEvent waits for (kEvent... bits). Setting the mask, from
  // any thread, ends a WaitEvent in progress with no events.
  bool SetEventMask(uint32_t mask);
  bool GetEventMask(uint32_t& mask) const;
  // Waits up to timeoutMs (kMaxTimeout: no limit) for an event of the mask:
  // kEventRxChar while received bytes wait to be read (at once when some are
  // there already), the modem-line events when their line changes,
  // kEventError once the line has failed (at once when it has already).
  // True with the events seen, true with 0 when the mask was set meanwhile
  // or the time ran out, false when the port is closed or the mask is 0. A
  // line that fails while the mask lacks kEventError is watched no more
  // until the time runs out (the wait neither spins nor fails).
  //
  // The wait sleeps in the kernel until one of these can happen: received
  // bytes and mask changes wake it at once. Modem lines are looked at only
  // when the mask asks for their events and the device has them (a
  // pseudo-terminal has none), every kModemPollMs while the wait runs.
  bool WaitEvent(uint32_t& events, uint32_t timeoutMs = kMaxTimeout);
  // The same wait, ended at once (true, no events) when the mask has been set
  // since its user read EventMaskChanges() as `changesSeen`: a wake-up that
  // came between the user's last look and the wait is not lost.
  bool WaitEvent(uint32_t& events, uint32_t timeoutMs, uint64_t changesSeen);
  // How many times the event mask has been set.
  uint64_t EventMaskChanges() const { return maskChanges_.load(); }
  // Sleeps up to ms without watching the line: bytes that arrive meanwhile
  // wait in the driver and do not end the sleep; a setting of the event mask
  // (a wake-up) does. True when the whole time passed, false when the mask
  // has been set since `changesSeen`, is 0, or the port is closed.
  bool Pause(uint32_t ms, uint64_t changesSeen);
  // Whether the device reports modem lines at all.
  bool HasModemLines() const { return hasModemLines_; }
  // Whether the line has failed since it was opened: it hung up (a
  // pseudo-terminal whose other side closed, a USB adapter unplugged), a
  // read found its end or failed. It stays failed until closed; its user
  // closes it and opens the device again.
  bool HasFailed() const { return failed_.load(); }

  // Bytes waiting in each direction (the device's error word is always 0
  // here: a raw host line reports no framing or overrun errors).
  bool GetQueueStatus(QueueStatus& status) const;
  // kModem... bits of the lines; 0 on a device without modem lines (a
  // pseudo-terminal). False only when the port is closed.
  bool GetModemStatus(uint32_t& status) const;

 private:
  bool WaitReadable(int timeoutMs) const;
  bool HasInput() const;
  uint32_t ModemEvents(uint32_t before, uint32_t after, uint32_t mask) const;

  int fd_ = -1;
  int wakeFd_ = -1;
  bool hasModemLines_ = false;
  std::atomic<uint32_t> eventMask_{0};
  std::atomic<bool> failed_{false};
  std::atomic<uint64_t> maskChanges_{0};
  mutable std::mutex timeoutsMutex_;
  Timeouts timeouts_;
};

// Forgets which session terminals were reported: the next refusal of each
// says so again.
void ForgetReportedSessionTerminals();

}  // namespace ostrel::serial
