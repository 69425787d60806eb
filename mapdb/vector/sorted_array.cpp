/*
 * Keeps raw fixed-size elements in one engine block, compared through the two callbacks given at
 * creation. Insertion grows a full block, finds the place by binary search and shifts the tail up;
 * removal shifts the tail down and leaves the capacity as it is. Find relies on the order
 * insertion keeps, so elements must not be edited in a way that changes how they sort.
 */
#include "mapdb/vector/sorted_array.h"

#include <cstring>

#include "frame/base/engine_alloc.h"

namespace ostrel {
namespace {

bool Grow(SortedArray* a, uint32_t by) {
  // The sum is taken in 32 bits so that passing 65535 shows: 65530 + 10 gives 65540 and is
  // refused, where 16 bits would wrap to 4.
  uint32_t wanted = uint32_t(a->capacity) + by;
  if (by == 0 || wanted > 0xFFFF) return false;
  void* grown = EngineRealloc(a->elements, size_t(wanted) * a->elementSize);
  if (grown == nullptr) return false;
  a->elements = static_cast<uint8_t*>(grown);
  a->capacity = uint16_t(wanted);
  return true;
}

}  // namespace

SortedArray* CreateSortedArray(uint16_t elementSize, uint16_t capacity, uint16_t step, SortedArray::Equality equal,
                               SortedArray::Ordering order) {
  // count is not assigned below, so an empty start relies on the allocation coming zeroed.
  auto* a = static_cast<SortedArray*>(EngineAlloc(sizeof(SortedArray), 1));
  if (a == nullptr) return nullptr;
  a->elementSize = elementSize;
  a->step = step;
  a->equal = equal;
  a->order = order;
  if (capacity > 0) {
    a->elements = static_cast<uint8_t*>(EngineAlloc(size_t(capacity) * elementSize, 1));
    a->capacity = a->elements == nullptr ? 0 : capacity;
  }
  return a;
}

void DestroySortedArray(SortedArray* array) {
  if (array == nullptr) return;
  EngineFree(array->elements);
  EngineFree(array);
}

int32_t SortedArray::Find(const void* key) const {
  int32_t lo = 0, hi = int32_t(count) - 1;
  while (hi > lo) {
    int32_t mid = (lo + hi) / 2;
    if (equal(At(uint16_t(mid)), key)) return mid;
    if (order(At(uint16_t(mid)), key) < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (hi < 0) break;
    }
  }
  if (lo == hi && equal(At(uint16_t(lo)), key)) return lo;
  return -1;
}

bool SortedArray::InsertSorted(const void* element, uint16_t* index) {
  if (count == capacity) {
    // Near the limit a whole step can fail where one more element still fits. A step of 0 makes
    // the capacity fixed.
    if (!Grow(this, step) && !(step >= 2 && Grow(this, 1))) return false;
  }
  uint16_t position;
  if (count == 0 || order(element, At(0)) < 0) {
    position = 0;
  } else if (order(element, At(uint16_t(count - 1))) > 0) {
    position = count;
  } else {
    int32_t lo = 0, hi = int32_t(count) - 1;
    while (lo < hi) {
      int32_t mid = (lo + hi) / 2;
      if (order(At(uint16_t(mid)), element) < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    // Elements below lo sort before the new one and those above hi do not, so a duplicate lands
    // ahead of its equals: 20 into 10, 20, 20, 30 gets position 1.
    position = uint16_t(order(At(uint16_t(lo)), element) < 0 ? lo + 1 : lo);
  }
  std::memmove(At(uint16_t(position + 1)), At(position), size_t(count - position) * elementSize);
  std::memcpy(At(position), element, elementSize);
  ++count;
  if (index != nullptr) *index = position;
  return true;
}

bool SortedArray::RemoveAt(uint32_t index) {
  if (index >= capacity) return false;
  if (index >= count) return true;
  std::memmove(At(uint16_t(index)), At(uint16_t(index + 1)), size_t(count - index - 1) * elementSize);
  --count;
  return true;
}

}  // namespace ostrel
