// A scratch array of the renderer that grows to the largest size asked for
// and is then reused, so that drawing allocates (and may make the engine
// purge its caches) only when a larger object comes.
#pragma once
#include <cstdint>
#include <memory>
#include <new>

namespace ostrel {

template <typename T>
class GrowingBuffer {
 public:
  // Room for n elements; null (the old contents kept) when it cannot grow.
  T* Reserve(uint32_t n) {
    if (n > capacity_) {
      std::unique_ptr<T[]> bigger(new (std::nothrow) T[n]);
      if (!bigger) return nullptr;
      items_ = std::move(bigger);
      capacity_ = n;
    }
    return items_.get();
  }
  uint32_t Capacity() const { return capacity_; }

 private:
  std::unique_ptr<T[]> items_;
  uint32_t capacity_ = 0;
};

}  // namespace ostrel
