#include "tests/fuzz/support/fuzz_world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frame/settings/settings_store.h"
#include "platform/storage/device_root.h"
#include "tests/support/container_mount.h"

namespace ostrel::fuzz {

void Check(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "fuzz target: broken promise: %s\n", promise);
  std::abort();
}

testing::TestRoot& World() {
  static testing::TestRoot* root = [] {
    static testing::TestRoot made(true);
    storage::SetDeviceRoot(made.Path());
    ResetSettingsToFactory();
    return &made;
  }();
  return *root;
}

std::string InputCursor::Line() {
  std::string line;
  while (at_ < size_ && data_[at_] != '\n') line.push_back(static_cast<char>(data_[at_++]));
  if (at_ < size_) ++at_;
  return line;
}

std::string_view InputCursor::Part() {
  size_t length = size_t(Byte()) << 8;
  length |= Byte();
  length = std::min(length, size_ - std::min(at_, size_));
  std::string_view part(reinterpret_cast<const char*>(data_) + at_, length);
  at_ += length;
  return part;
}

bool MountContainer(const std::string& bytes) { return testing::MountContainerBytes(World(), "fuzz.vkx", bytes); }

}  // namespace ostrel::fuzz
