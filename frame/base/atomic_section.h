// The atomic section: one process-wide recursive lock around the short copies
// of single records (settings block, current fix, clock, almanac records ...).
// While one thread is inside it, every other thread's EnterAtomic waits. The
// owning thread may enter again (nested sections). Nothing takes another lock
// while inside it, so it cannot deadlock with the data locks.
#pragma once
#include <cstdint>

namespace ostrel {

// What EnterAtomic hands out and LeaveAtomic takes back: the nesting depth of
// the calling thread after entering.
using AtomicToken = uint32_t;

AtomicToken EnterAtomic();
void LeaveAtomic(AtomicToken token);

// Scoped form: enters on construction, leaves on destruction.
class AtomicSection {
 public:
  AtomicSection() : token_(EnterAtomic()) {}
  ~AtomicSection() { LeaveAtomic(token_); }
  AtomicSection(const AtomicSection&) = delete;
  AtomicSection& operator=(const AtomicSection&) = delete;

 private:
  AtomicToken token_;
};

}  // namespace ostrel
