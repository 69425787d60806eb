// The byte source of the receiver message router: reads from the receiver's
// port one byte at a time, waiting at most 5000 ms for the whole request.
// Its owner wakes a read in progress by clearing the port's event mask; the
// read then returns what it has (the link thread does this on Stop).
#pragma once
#include <cstdint>

#include "comm/serial/serial_port.h"

namespace ostrel {

inline constexpr uint32_t kReceiverReadTimeoutMs = 5000;

class ReceiverPortReader {
 public:
  explicit ReceiverPortReader(SerialPort* port) : port_(port) {}
  virtual ~ReceiverPortReader() = default;
  ReceiverPortReader(const ReceiverPortReader&) = delete;
  ReceiverPortReader& operator=(const ReceiverPortReader&) = delete;

  // The bytes read (up to n) within the time-out; -1 when the port failed
  // before any byte arrived. A time-out is no failure.
  virtual int Read(uint8_t* buffer, int n);
  virtual bool IsClosed();
  // Whether a byte waits to be read now.
  virtual bool HasInput();

 protected:
  ReceiverPortReader() : port_(nullptr) {}

 private:
  SerialPort* port_;
};

}  // namespace ostrel
