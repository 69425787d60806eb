// The table of the device's COM ports, found in the registry at start-up
// (DiscoverSerialPorts), each with its SerialPort, a 1400-byte RingBuffer and
// a reader thread while it is open (OpenAll .. CloseAll).
//
// Callers address a port by its index. Every call checks the index (and the
// baud code): with no port discovered, or an index out of range, reads find
// nothing, writes fail and setters do nothing.
//
// Threads: the table is built and torn down on the GUI thread while no
// PC-link worker runs; in between only the rings change, each under its lock.
// Every ring notifies HubInputSignal (input_signal.h) when bytes come, so
// the PC link and XMODEM sleep until then.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrel {

// Index of the port whose driver is the USB-function serial driver; 65535
// when there is none.
inline constexpr uint16_t kNoUsbFunctionPort = 65535;
uint16_t& UsbFunctionPortIndex();

// Baud rate of a hub baud code 0..5 (1200, 4800, 9600, 19200, 57600,
// 115200); 0 for another code.
uint32_t HubBaudRate(int code);

// Fills the hub's tables from the registry's active drivers: every device
// whose upper-cased NAME starts with "COM", except the virtual serial port
// driver's.
void DiscoverSerialPorts();

class SerialPortHub {
 public:
  // Opens every discovered port and starts its reader thread.
  static void OpenAll();
  // Stops every reader thread (waiting for each), closes the ports and
  // empties the table.
  static void CloseAll();

  static int16_t GetActivePort();
  static void SetActivePort(int16_t i);
  // 0 when no port is named "COM1:".
  static int16_t GetCom1Port();
  static int16_t GetPortCount();
  // The port's name, empty for an index out of range.
  static std::string GetPortName(int16_t i);
  // Whether the port is open (and its reader thread runs).
  static bool IsPortOpen(int16_t i);

  // Applies the baud rate of the low byte of code; false when refused.
  static bool SetBaud(int16_t i, int code);
  // 1 with the next byte of that cursor, 0 (out untouched) when none.
  static int ReadByteA(uint8_t& out, int16_t i);
  static int ReadByteB(uint8_t& out, int16_t i);
  // The write result; false for a closed port.
  static bool Write(const void* buffer, uint32_t n, int16_t i);
  static void DiscardInputA(int16_t i);
  static void DiscardInputB(int16_t i);
  // Clears the driver's receive queue and drops both cursors' backlog.
  static void PurgeInput(int16_t i);
  // True also for an index out of range (nothing to read there).
  static bool IsInputEmptyA(int16_t i);
  static bool IsInputEmptyB(int16_t i);
  // Ends the waits for input in progress (WaitByteB and the waits on
  // HubInputSignal), so that their callers look at their flags again.
  static void WakeInputWaiters();
  static int IsWriteReady() { return 1; }
  static int GetWriteRoom();
  // The next byte of cursor B as soon as one comes (1), or 0 once timeoutMs
  // have passed; the caller sleeps meanwhile. A time-out of 0 looks once.
  static int WaitByteB(uint8_t& out, int16_t i, uint32_t timeoutMs);

  // Tests only: puts bytes into port i's ring as its reader thread does with
  // what the port receives (the port need not be open); nothing for an index
  // out of range.
  static void PutInputForTest(int16_t i, const uint8_t* bytes, size_t n);
};

}  // namespace ostrel
