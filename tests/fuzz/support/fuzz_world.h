// What the fuzz targets share: one device root for the whole process (the
// internal storage and a card, in a temporary folder removed at exit) with
// the factory settings, and small helpers to cut an input into parts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_root.h"

namespace ostrel::fuzz {

// Stops the run (a crash libFuzzer records) when a promise of the reader
// does not hold for what it returned.
void Check(bool holds, const char* promise);

// The process's device root, made and selected on first use; from then on
// commits no longer wait for the disk (storage::SetCommitsReachMedium).
testing::TestRoot& World();

// The input as text (its bytes unchanged).
inline std::string_view AsText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Reads the input from its front: bytes that steer a target (which reader,
// which setting) are taken first, the rest is the reader's input.
class InputCursor {
 public:
  InputCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The next byte, or 0 once the input is used up.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The text up to the next LF (not included), or to the end.
  std::string Line();
  // A part whose length is the next big-endian 16-bit word (cut to what is
  // left).
  std::string_view Part();
  // The next n bytes (cut to what is left).
  std::string_view Bytes(size_t n);
  // Fills n bytes of a record with the next bytes (zeros once the input is
  // used up).
  void Take(void* out, size_t n) {
    auto* bytes = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) bytes[i] = Byte();
  }
  template <typename T>
  T Take() {
    T value{};
    Take(&value, sizeof value);
    return value;
  }
  // Everything not yet taken.
  std::string_view Rest() const { return {reinterpret_cast<const char*>(data_) + at_, size_ - at_}; }
  bool Empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace ostrel::fuzz

namespace ostrel::fuzz {

// Writes the bytes as a map container file on the internal storage and opens
// it as container 0, as the start-up opener would (every container closed
// first); false when its directory is refused.
bool MountContainer(const std::string& bytes);

}  // namespace ostrel::fuzz
