// The byte source of the receiver message router over the receiver's port.
// A read returns up to n bytes within 5000 ms. The reader takes what the line
// holds in one system read into its own block and hands the bytes out from
// there, so the frame reader costs no system call per byte; with the block
// empty it sleeps until bytes come (the port's received-character event). A
// system read that returns less than the block took all the line held: the
// next one waits for that event, so an epoch costs one wait and one read
// (not two more reads that find the line empty). A purge of the port's input
// drops what the block still holds too.
// A receiver sends an epoch as one burst, but a line may hand a burst over
// in pieces (a UART's driver pushes what its FIFO gathered, a few bytes at a
// time): a read that ends inside a frame (its last byte is no LF) means
// more of the burst is on its way, so the next wait does not watch the line,
// whose every piece would end it, but pauses for the burst's rest (the burst
// pause, at most what the wait may take) and then takes all that came in one
// read: a burst in pieces costs two wake-ups, not one a piece. Bytes that
// wait already are read at once, without a pause (a line that streams is
// never held back). Bytes are
// handed out as soon as they are read; the pause only holds back the rest of
// a frame already begun, and a burst whose end is lost delays nothing past
// one pause (a pause that brings nothing goes back to waiting on the line).
// Its owner wakes a read in progress by clearing the port's event mask; the
// read then returns what it has (the link thread does this on Stop). With
// kEventError in the mask a line that fails (hangs up, its other side gone,
// a read error) ends a wait at once; a failed line counts as closed.
//
// Test doubles derive from it without a port and give Read, IsClosed and
// HasInput; a reader without a port only pauses in WaitForInput.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "comm/serial/serial_port.h"

namespace ostrel {

inline constexpr uint32_t kReceiverReadTimeoutMs = 5000;
// The most one system read takes from the line.
inline constexpr size_t kReceiverReadBlockSize = 4096;
// The burst pause: at 57600 baud some 230 characters arrive meanwhile, and
// a position is held back by no more than this (far within the map's cycle).
inline constexpr uint32_t kReceiverBurstPauseMs = 40;

// The whole milliseconds from now to deadline, rounded up; 0 once it has
// passed.
uint32_t MillisecondsLeft(std::chrono::steady_clock::time_point deadline);

class ReceiverPortReader {
 public:
  explicit ReceiverPortReader(SerialPort* port, uint32_t burstPauseMs = kReceiverBurstPauseMs)
      : port_(port), burstPauseMs_(burstPauseMs) {}
  virtual ~ReceiverPortReader() = default;
  ReceiverPortReader(const ReceiverPortReader&) = delete;
  ReceiverPortReader& operator=(const ReceiverPortReader&) = delete;

  // The bytes read (up to n) within the time-out; -1 when the port failed
  // before any byte arrived. A time-out is no failure.
  virtual int Read(uint8_t* buffer, int n);
  // Whether the port is closed or its line has failed.
  virtual bool IsClosed();
  // Whether a byte waits to be read now.
  virtual bool HasInput();
  // Sleeps until a byte waits to be read, at most ms; whether one does. A
  // byte that arrives ends the wait at once.
  virtual bool WaitForInput(uint32_t ms);

 protected:
  ReceiverPortReader() : port_(nullptr) {}

 private:
  // Takes what the line holds into the block (which is empty); false when
  // the port failed.
  bool Fill();
  // Bytes of the block not handed out yet (none after a purge of the port).
  size_t Held();
  // Waits up to ms for the line's events, as the port's WaitEvent does; in
  // the middle of a burst it pauses instead and then reports received
  // characters, so that the line is read again.
  bool AwaitBytes(uint32_t ms, uint32_t& events);

  SerialPort* port_;
  uint32_t burstPauseMs_ = kReceiverBurstPauseMs;
  std::array<uint8_t, kReceiverReadBlockSize> block_{};
  size_t at_ = 0;
  size_t end_ = 0;
  uint64_t purgesSeen_ = 0;
  // The last system read took less than the block (the line was emptied).
  bool drained_ = false;
  // The last system read emptied the line inside a frame: the rest of the
  // burst is on its way.
  bool midBurst_ = false;
};

}  // namespace ostrel
