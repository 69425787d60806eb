// Objects of the map engine live in budgeted memory (EngineAlloc), so that
// the allocator's purge can give their memory back when the budget is used.
#pragma once
#include <new>
#include <utility>

#include "frame/base/engine_alloc.h"

namespace ostrel {

// A new T in zero-filled engine memory, or null.
template <class T, class... Args>
T* EngineNew(Args&&... args) {
  void* memory = EngineAlloc(sizeof(T), 1);
  return memory == nullptr ? nullptr : new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void EngineDelete(T* object) {
  if (object == nullptr) return;
  object->~T();
  EngineFree(object);
}

}  // namespace ostrel
