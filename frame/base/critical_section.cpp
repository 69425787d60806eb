/*
 * Makes each global lock once, in a function-local static whose initialisation is thread-safe; the
 * free functions only forward, so every Lock call needs its Unlock.
 */
#include "frame/base/critical_section.h"

namespace ostrel {

CriticalSection& GlobalDataLock() {
  static CriticalSection& section = *new CriticalSection;
  return section;
}

CriticalSection& ReceiverDataLock() {
  static CriticalSection& section = *new CriticalSection;
  return section;
}

void LockGlobalData() { GlobalDataLock().Enter(); }
void UnlockGlobalData() { GlobalDataLock().Leave(); }
void LockReceiverData() { ReceiverDataLock().Enter(); }
void UnlockReceiverData() { ReceiverDataLock().Leave(); }

}  // namespace ostrel
