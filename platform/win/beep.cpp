/*
 * Counts in an atomic, so threads may beep at once; the kind is ignored, and a redirected stderr
 * gets no bell byte.
 */
#include "platform/win/beep.h"

#include <atomic>
#include <unistd.h>

namespace ostrel::win {
namespace {

std::atomic<uint64_t> beeps{0};

}  // namespace

void DeviceBeep(uint32_t) {
  beeps.fetch_add(1);
  if (isatty(STDERR_FILENO)) {
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, "\a", 1);
  }
}

uint64_t BeepCount() { return beeps.load(); }

void ResetBeepCount() { beeps.store(0); }

}  // namespace ostrel::win
