// What the job benchmarks share: a count of the program's heap allocations
// (the global operator new of the benchmark program, so include this header
// from the program's one source file only) and a temporary device root with
// the factory settings.
#pragma once
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "frame/settings/settings_store.h"
#include "platform/storage/device_root.h"

namespace ostrel::bench {

inline std::atomic<int64_t> allocations{0};

// Mounts a new temporary device root with an internal-memory folder and the
// factory settings, once per program; false when none could be made.
inline bool MountTemporaryRoot(const char* prefix) {
  static bool mounted = false;
  if (mounted) return true;
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return false;
  std::filesystem::create_directories(std::filesystem::path(pattern) / "DaVadero");
  storage::SetDeviceRoot(pattern);
  ResetSettingsToFactory();
  return mounted = true;
}

}  // namespace ostrel::bench

// Every form of new and delete that the program uses is replaced, so that a
// block is always freed by the allocator that gave it (the sanitizers check
// that too).
void* operator new(std::size_t size) {
  ostrel::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ostrel::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
