// A growable array of fixed-size elements kept in the order of a
// comparison, searched by binary search. Its storage is engine memory.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct SortedArray {
  // Non-zero when the element holds the key.
  using Equality = int (*)(const void* element, const void* key);
  // Negative, zero or positive as a sorts before, with or after b.
  using Ordering = int (*)(const void* a, const void* b);

  uint16_t elementSize;
  uint16_t capacity;
  uint16_t count;
  uint16_t step;
  uint8_t* elements;
  Equality equal;
  Ordering order;

  void* At(uint16_t index) { return elements + size_t(index) * elementSize; }
  const void* At(uint16_t index) const { return elements + size_t(index) * elementSize; }

  // The index of the element equal to the key, or -1.
  int32_t Find(const void* key) const;
  // Copies the element in at its place; false when the array cannot grow.
  bool InsertSorted(const void* element, uint16_t* index);
  // False for an index at or beyond the capacity; an index at or beyond the
  // count does nothing.
  bool RemoveAt(uint32_t index);
};

// Null when even the array record cannot be allocated; a failed storage
// allocation leaves capacity 0 (the first insertion tries again).
SortedArray* CreateSortedArray(uint16_t elementSize, uint16_t capacity, uint16_t step, SortedArray::Equality equal,
                               SortedArray::Ordering order);
void DestroySortedArray(SortedArray* array);

}  // namespace ostrel
