// A virtual X server (Xvfb) for a window opened by a test or a benchmark, on
// a display number it picks itself (it writes it once it accepts
// connections); stopped when the object goes. Name() is empty when Xvfb is
// missing or did not start.
#pragma once
#include <sys/types.h>

#include <string>

namespace ostrel::testing {

class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty.
  const std::string& Name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Whether Xvfb is installed (scripts/deps installs it).
bool HasXvfb();

}  // namespace ostrel::testing
