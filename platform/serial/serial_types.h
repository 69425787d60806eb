// Numbers and records of the device's serial driver that the program works
// in: line settings, time-outs, purge flags, comm events and modem status
// bits. The values are the device's.
#pragma once
#include <cstdint>

namespace ostrel::serial {

// Parity and stop-bit codes of the line settings.
inline constexpr uint8_t kNoParity = 0;
inline constexpr uint8_t kOddParity = 1;
inline constexpr uint8_t kEvenParity = 2;
inline constexpr uint8_t kOneStopBit = 0;
inline constexpr uint8_t kTwoStopBits = 2;

struct LineSettings {
  uint32_t baud = 9600;
  uint8_t dataBits = 8;  // 5..8
  uint8_t parity = kNoParity;
  uint8_t stopBits = kOneStopBit;
};

// Time-outs in milliseconds, as the device's driver takes them.
//  Read: returns when the buffer is full; or when readTotalMultiplier x n +
//  readTotalConstant have passed since the call (0 and 0: no total limit);
//  or when more than readInterval passed between two bytes after the first
//  (0: no interval limit). readInterval kMaxTimeout with both totals 0
//  returns at once with what has arrived; readInterval and
//  readTotalMultiplier kMaxTimeout with a constant between 1 and
//  kMaxTimeout - 1 returns as soon as any byte is there, or after the
//  constant with none.
//  Write: gives up after writeTotalMultiplier x n + writeTotalConstant (0 and
//  0: no limit) and reports the bytes written until then.
struct Timeouts {
  uint32_t readInterval = 0;
  uint32_t readTotalMultiplier = 0;
  uint32_t readTotalConstant = 0;
  uint32_t writeTotalMultiplier = 0;
  uint32_t writeTotalConstant = 0;
};
inline constexpr uint32_t kMaxTimeout = 0xFFFFFFFF;

// Purge flags.
inline constexpr uint32_t kPurgeTxAbort = 0x0001;
inline constexpr uint32_t kPurgeRxAbort = 0x0002;
inline constexpr uint32_t kPurgeTxClear = 0x0004;
inline constexpr uint32_t kPurgeRxClear = 0x0008;

// Comm events.
inline constexpr uint32_t kEventRxChar = 0x0001;
inline constexpr uint32_t kEventCts = 0x0008;
inline constexpr uint32_t kEventDsr = 0x0010;
inline constexpr uint32_t kEventRlsd = 0x0020;
// A line error. On the host: the line has failed for good (it hung up, its
// other side is gone, a read failed); asked for, it ends a wait at once.
inline constexpr uint32_t kEventError = 0x0080;
inline constexpr uint32_t kEventRing = 0x0100;

// Modem status bits.
inline constexpr uint32_t kModemCtsOn = 0x0010;
inline constexpr uint32_t kModemDsrOn = 0x0020;
inline constexpr uint32_t kModemRingOn = 0x0040;
inline constexpr uint32_t kModemRlsdOn = 0x0080;

// What the driver holds at the moment.
struct QueueStatus {
  uint32_t inQueue = 0;   // bytes received and not yet read
  uint32_t outQueue = 0;  // bytes written and not yet sent
};

}  // namespace ostrel::serial
