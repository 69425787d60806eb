/*
 * Hands out one mutex per hub port and sends whole writes through it.
 */
#include "comm/serial/port_write_lock.h"

#include <array>

#include "comm/serial/serial_port_hub.h"

namespace ostrel {

std::mutex& PortWriteLock(int16_t port) {
  static auto* locks = new std::array<std::mutex, kLockedHubPorts + 1>;
  // The extra slot 16 serves ports -1 and 16 alike, so their writers wait for each other.
  if (port < 0 || port >= kLockedHubPorts) return (*locks)[kLockedHubPorts];
  return (*locks)[static_cast<size_t>(port)];
}

bool WritePortLocked(const void* bytes, size_t n, int16_t port) {
  std::lock_guard lock(PortWriteLock(port));
  return SerialPortHub::Write(bytes, static_cast<uint32_t>(n), port);
}

}  // namespace ostrel
