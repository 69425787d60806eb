// The growable array of the job model: one shape for every list of the open
// job (feature types, feature entries, attribute definitions, menu items,
// attribute values, geometry parts, vertices). Count and capacity are u16, so
// an array holds at most 65535 elements; growth never wraps past that, and
// an append to a full array is refused rather than losing elements.
//
// Every reservation charges capacity x the element's size on the device to
// the record memory counter (record_memory.h): 4 bytes for record and text
// pointers, 8 for a vertex, 12 for a feature entry. Elements that own what
// they point to (std::unique_ptr, std::string) free it when they are dropped.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "gis/job/record_memory.h"

namespace ostrel {

inline constexpr uint16_t kGrowableArrayMaxCount = 0xFFFF;

template <typename T, int32_t kDeviceElementBytes>
class GrowableArray {
 public:
  explicit GrowableArray(uint16_t step = 16) : step_(step) {}
  GrowableArray(const GrowableArray&) = delete;
  GrowableArray& operator=(const GrowableArray&) = delete;

  uint16_t Count() const { return count_; }
  uint16_t Capacity() const { return capacity_; }
  uint16_t Step() const { return step_; }
  void SetStep(uint16_t step) { step_ = step; }
  bool IsEmpty() const { return count_ == 0; }
  bool IsFull() const { return count_ == capacity_; }

  T& operator[](size_t index) { return items_[index]; }
  const T& operator[](size_t index) const { return items_[index]; }
  T& Back() { return items_[count_ - 1]; }
  const T& Back() const { return items_[count_ - 1]; }
  T* begin() { return items_.get(); }
  T* end() { return items_.get() + count_; }
  const T* begin() const { return items_.get(); }
  const T* end() const { return items_.get() + count_; }

  // Room for exactly n elements. Nothing happens when n is 0 or the capacity
  // already. Otherwise the first min(count, n) elements move into new
  // storage (new elements are value-initialised, so entries start as zero),
  // the others are dropped, and n x element size is charged. False when the
  // memory could not be had; the array is then unchanged.
  bool Reserve(uint16_t n) {
    if (n == 0 || n == capacity_) return true;
    std::unique_ptr<T[]> fresh(new (std::nothrow) T[n]());
    if (!fresh) return false;
    uint16_t kept = std::min(count_, n);
    std::move(items_.get(), items_.get() + kept, fresh.get());
    items_ = std::move(fresh);
    ChargeRecordMemory(int64_t(n) * kDeviceElementBytes);
    capacity_ = n;
    count_ = kept;
    return true;
  }

  // Stores the element at the end, first growing by one step when the array
  // is full; the new index, or -1 when the array holds 65535 elements or the
  // memory could not be had (the element is then not taken).
  int Append(T element) {
    if (count_ == capacity_) {
      int grown = std::min<int>(int(capacity_) + std::max<int>(step_, 1), kGrowableArrayMaxCount);
      if (grown <= capacity_ || !Reserve(uint16_t(grown))) return -1;
    }
    items_[count_] = std::move(element);
    return count_++;
  }

  // Removes the element at index (dropping what it owns); later elements
  // move down by one.
  void RemoveAt(uint16_t index) {
    if (index >= count_) return;
    std::move(items_.get() + index + 1, items_.get() + count_, items_.get() + index);
    items_[--count_] = T();
  }

  // Frees the storage (and what the elements own); count and capacity 0.
  void Clear() {
    items_.reset();
    count_ = 0;
    capacity_ = 0;
  }

 private:
  std::unique_ptr<T[]> items_;
  uint16_t count_ = 0;
  uint16_t capacity_ = 0;
  uint16_t step_;
};

// Element sizes on the device.
inline constexpr int32_t kDevicePointerBytes = 4;
inline constexpr int32_t kDeviceVertexBytes = 8;
inline constexpr int32_t kDeviceFeatureEntryBytes = 12;

// An owning list of records.
template <typename R>
using RecordArray = GrowableArray<std::unique_ptr<R>, kDevicePointerBytes>;

}  // namespace ostrel
