// The write lock of each hub port. Every writer that shares a port with
// another (the PC link, the NMEA output, XMODEM) writes through it, so that
// the texts of two writers never interleave inside a sentence or a block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace ostrel {

// Hub ports that have a write lock of their own: 0 .. kLockedHubPorts - 1.
inline constexpr int16_t kLockedHubPorts = 16;

// The write lock of hub port i; indexes outside 0 .. kLockedHubPorts - 1
// share one further lock.
std::mutex& PortWriteLock(int16_t port);
// Writes the n bytes to hub port i in one piece under its write lock; the
// write result.
bool WritePortLocked(const void* bytes, size_t n, int16_t port);

}  // namespace ostrel
