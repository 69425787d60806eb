/*
 * Keeps one process-wide table of ports and routes calls to them by index. Discovery fills the
 * table from the registry, OpenAll gives each port it could open a reader thread that moves
 * received bytes into the port's ring, and callers take them out through cursor A or B. The table
 * has no lock of its own, so discovery and CloseAll must not overlap with other calls. CloseAll
 * empties it, so ports must be discovered again before the next OpenAll.
 */
#include "comm/serial/serial_port_hub.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "comm/serial/input_signal.h"
#include "comm/serial/ring_buffer.h"
#include "comm/serial/serial_port.h"
#include "comm/serial/serial_reader_runnable.h"
#include "frame/base/worker_thread.h"
#include "platform/win/registry.h"

namespace ostrel {
namespace {

constexpr uint32_t kHubBaudTable[] = {1200, 4800, 9600, 19200, 57600, 115200};
constexpr char kCom1Name[] = "COM1:";
constexpr char kComPrefix[] = "COM";
// The NAME value is read into 20 bytes of UTF-16: 9 characters and the
// terminator. A longer name does not fit and its device is skipped.
constexpr size_t kMaxDriverNameLength = 9;

struct HubPort {
  HubPort() { ring.SetSignal(&HubInputSignal()); }
  std::string name;
  SerialPort port;
  RingBuffer ring{kHubRingSize};
  // The thread runs this object through a raw pointer, so it must outlive the thread; members are
  // destroyed in reverse order, the thread first.
  std::unique_ptr<SerialReaderRunnable> reader;
  std::unique_ptr<WorkerThread> thread;
};

struct Hub {
  std::vector<std::unique_ptr<HubPort>> ports;
  int16_t activePort = 0;
  int16_t com1Port = 0;
};

Hub& TheHub() {
  static Hub hub;
  return hub;
}

HubPort* PortAt(int16_t i) {
  Hub& hub = TheHub();
  if (i < 0 || static_cast<size_t>(i) >= hub.ports.size()) return nullptr;
  return hub.ports[static_cast<size_t>(i)].get();
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The port name of one active driver, or nothing when it is not a COM port
// the hub serves. Sets usbFunction when its driver is the USB-function one.
std::optional<std::string> DiscoveredName(const std::string& subkey, bool& usbFunction) {
  std::string key = std::string(win::kActiveDriversKey) + "\\" + subkey;
  std::optional<std::string> name = win::ReadRegistryString(key, win::kDriverNameValue);
  if (!name || name->size() > kMaxDriverNameLength) return std::nullopt;
  std::string upper = UpperCase(*name);
  // A name shorter than three characters compares unequal and is skipped too; "com1:" passes as
  // "COM1:".
  if (upper.compare(0, 3, kComPrefix) != 0) return std::nullopt;
  std::optional<std::string> driver = win::ReadRegistryString(key, win::kDriverKeyValue);
  if (driver && *driver == win::kVirtualPortDriverKey) return std::nullopt;
  usbFunction = driver && *driver == win::kUsbFunctionDriverKey;
  return upper;
}

}  // namespace

InputSignal& HubInputSignal() {
  // Never destroyed: a reader thread may notify it while the process ends.
  static auto* signal = new InputSignal;
  return *signal;
}

uint16_t& UsbFunctionPortIndex() {
  static uint16_t index = kNoUsbFunctionPort;
  return index;
}

uint32_t HubBaudRate(int code) {
  if (code < 0 || code >= static_cast<int>(std::size(kHubBaudTable))) return 0;
  return kHubBaudTable[code];
}

void DiscoverSerialPorts() {
  Hub& hub = TheHub();
  UsbFunctionPortIndex() = kNoUsbFunctionPort;
  for (const std::string& subkey : win::EnumRegistrySubkeys(win::kActiveDriversKey)) {
    bool usbFunction = false;
    std::optional<std::string> name = DiscoveredName(subkey, usbFunction);
    // The cap keeps each index within int16_t, the type callers address ports by.
    if (!name || hub.ports.size() >= static_cast<size_t>(INT16_MAX)) continue;
    auto count = static_cast<int16_t>(hub.ports.size());
    // Taken before the push, the count is the new entry's index; if two drivers match, the later
    // one wins.
    if (usbFunction) UsbFunctionPortIndex() = static_cast<uint16_t>(count);
    if (*name == kCom1Name) hub.com1Port = count;
    auto port = std::make_unique<HubPort>();
    port->name = *name;
    hub.ports.push_back(std::move(port));
  }
}

void SerialPortHub::OpenAll() {
  Hub& hub = TheHub();
  for (size_t i = 0; i < hub.ports.size(); ++i) {
    HubPort& p = *hub.ports[i];
    // The table holds at most 32767 ports, so the 65535 that stands for none matches no index
    // here.
    if (i == UsbFunctionPortIndex()) p.port.SetUsbFunction(true);
    p.port.Open(p.name);
    // A port that already has its thread keeps it, so a second call does not put two readers on
    // one ring, which allows a single writer.
    if (!p.port.IsOpen() || p.thread) continue;
    p.reader = std::make_unique<SerialReaderRunnable>(&p.port, &p.ring);
    p.thread = std::make_unique<WorkerThread>(p.reader.get());
  }
}

void SerialPortHub::CloseAll() {
  Hub& hub = TheHub();
  for (auto& p : hub.ports) {
    if (!p->thread) continue;
    // The order matters: the thread uses the reader until Run returns, and the reader's destructor
    // still touches the port, so the thread goes first, then the reader, and the ports last. The
    // reader closes the port itself as Run ends.
    p->thread->StopRunnable();
    p->thread->Wait(kWaitForever);
    p->thread.reset();
    p->reader.reset();
  }
  hub.ports.clear();
  hub.activePort = 0;
  hub.com1Port = 0;
}

int16_t SerialPortHub::GetActivePort() { return TheHub().activePort; }

void SerialPortHub::SetActivePort(int16_t i) { TheHub().activePort = i; }

int16_t SerialPortHub::GetCom1Port() { return TheHub().com1Port; }

int16_t SerialPortHub::GetPortCount() { return static_cast<int16_t>(TheHub().ports.size()); }

std::string SerialPortHub::GetPortName(int16_t i) {
  HubPort* p = PortAt(i);
  return p ? p->name : std::string();
}

bool SerialPortHub::IsPortOpen(int16_t i) {
  HubPort* p = PortAt(i);
  return p && p->thread;
}

bool SerialPortHub::SetBaud(int16_t i, int code) {
  HubPort* p = PortAt(i);
  // Only the low byte counts: 0x0103 gives code 3 and so 19200, while code 6 gives 0 and is
  // refused.
  uint32_t baud = HubBaudRate(code & 0xFF);
  return p && baud != 0 && p->port.IsOpen() && p->port.SetBaud(baud);
}

int SerialPortHub::ReadByteA(uint8_t& out, int16_t i) {
  HubPort* p = PortAt(i);
  return p ? p->ring.GetA(out) : 0;
}

int SerialPortHub::ReadByteB(uint8_t& out, int16_t i) {
  HubPort* p = PortAt(i);
  return p ? p->ring.GetB(out) : 0;
}

bool SerialPortHub::Write(const void* buffer, uint32_t n, int16_t i) {
  HubPort* p = PortAt(i);
  uint32_t written = 0;
  return p && p->port.IsOpen() && p->port.Write(buffer, n, written);
}

void SerialPortHub::DiscardInputA(int16_t i) {
  if (HubPort* p = PortAt(i)) p->ring.DiscardA();
}

void SerialPortHub::DiscardInputB(int16_t i) {
  if (HubPort* p = PortAt(i)) p->ring.DiscardB();
}

void SerialPortHub::PurgeInput(int16_t i) {
  HubPort* p = PortAt(i);
  if (!p) return;
  // The driver's queue goes first, so that bytes the reader puts into the ring in the meantime are
  // dropped by the second step.
  if (p->port.IsOpen()) p->port.Purge(serial::kPurgeRxClear);
  p->ring.DiscardBoth();
}

bool SerialPortHub::IsInputEmptyA(int16_t i) {
  HubPort* p = PortAt(i);
  return !p || p->ring.IsEmptyA();
}

bool SerialPortHub::IsInputEmptyB(int16_t i) {
  HubPort* p = PortAt(i);
  return !p || p->ring.IsEmptyB();
}

void SerialPortHub::WakeInputWaiters() { HubInputSignal().Notify(); }

int SerialPortHub::GetWriteRoom() { return static_cast<int>(kHubRingSize); }

int SerialPortHub::WaitByteB(uint8_t& out, int16_t i, uint32_t timeoutMs) {
  // Fixed once, so waking early does not lengthen the total wait.
  auto deadline = InputSignal::Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (ReadByteB(out, i)) return 1;
    if (InputSignal::Clock::now() >= deadline) return 0;
    // All ports share the signal, so the test looks at this port's ring only. Another reader of
    // cursor B may take the byte before the loop gets to it; the loop then waits again for the
    // time left.
    HubInputSignal().WaitUntil(deadline, [i] { return !IsInputEmptyB(i); });
  }
}

void SerialPortHub::PutInputForTest(int16_t i, const uint8_t* bytes, size_t n) {
  if (HubPort* p = PortAt(i)) p->ring.Put(bytes, n);
}

}  // namespace ostrel
