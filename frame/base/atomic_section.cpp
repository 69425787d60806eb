#include "frame/base/atomic_section.h"

#include <mutex>

namespace ostrel {
namespace {

std::recursive_mutex& AtomicMutex() {
  // Never destroyed: threads that outlive static destruction may still copy.
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

thread_local AtomicToken atomicDepth = 0;

}  // namespace

AtomicToken EnterAtomic() {
  AtomicMutex().lock();
  return ++atomicDepth;
}

void LeaveAtomic(AtomicToken /*token*/) {
  --atomicDepth;
  AtomicMutex().unlock();
}

}  // namespace ostrel
