// What the live start-up tests share: the receiver emulator they start on a
// pseudo-terminal, and the wait for what its epochs drive the program to.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "tests/build_paths.h"

namespace ostrel::testing {

inline const std::string kEmulator = std::string(OSTREL_BINARY_DIR) + "/receiver_emulator";

// True once done() holds; false when it still does not after ms.
inline bool WaitUntil(const std::function<bool()>& done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace ostrel::testing
