#include "tests/fuzz/support/fuzz_world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frame/settings/settings_store.h"
#include "platform/storage/device_files.h"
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
    // No target tests durability (nothing here cuts the power), and a disk
    // flush at every commit would slow the registry and upload targets
    // down to a few inputs a second.
    storage::SetCommitsReachMedium(false);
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
  return Bytes(length);
}

std::string_view InputCursor::Bytes(size_t n) {
  n = std::min(n, size_ - std::min(at_, size_));
  std::string_view bytes(reinterpret_cast<const char*>(data_) + at_, n);
  at_ += n;
  return bytes;
}

bool MountContainer(const std::string& bytes) { return testing::MountContainerBytes(World(), "fuzz.vkx", bytes); }

}  // namespace ostrel::fuzz
