// A byte ring with one writer and two independent read cursors, A and B.
// The writer never waits: a Put that reaches a cursor pushes that cursor on
// by one, so a reader that falls a whole ring behind loses its oldest bytes.
// A cursor is empty when it equals the write position, so a ring of N bytes
// holds at most N - 1 unread bytes per cursor.
//
// Threads: one writer, any readers. Every change of a position happens under
// the ring's lock; the emptiness test reads the positions without it (they are
// atomics), and a stale answer only delays a byte to the next call. A ring
// given a signal notifies it after every Put, so readers can sleep until
// bytes come.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "frame/base/critical_section.h"

namespace ostrel {

inline constexpr size_t kHubRingSize = 1400;

class InputSignal;

class RingBuffer {
 public:
  explicit RingBuffer(size_t size = kHubRingSize);
  virtual ~RingBuffer() = default;
  RingBuffer(const RingBuffer&) = delete;
  RingBuffer& operator=(const RingBuffer&) = delete;

  void Put(uint8_t byte) { Put(&byte, 1); }
  // Puts n bytes in order, as n single Puts would, under one lock.
  void Put(const uint8_t* bytes, size_t n);
  // The signal notified after each Put (none by default).
  void SetSignal(InputSignal* signal) { signal_ = signal; }
  // 1 with the next byte of that cursor, 0 (out untouched) when it has none.
  int GetA(uint8_t& out) { return Get(cursorA_, out); }
  int GetB(uint8_t& out) { return Get(cursorB_, out); }
  bool IsEmptyA() const { return cursorA_.load() == write_.load(); }
  bool IsEmptyB() const { return cursorB_.load() == write_.load(); }
  // Drop that cursor's unread bytes (it moves to the write position).
  void DiscardA() { Discard(cursorA_); }
  void DiscardB() { Discard(cursorB_); }
  void DiscardBoth();
  size_t Size() const { return size_; }

 private:
  int Get(std::atomic<size_t>& cursor, uint8_t& out);
  void Discard(std::atomic<size_t>& cursor);
  size_t Next(size_t position) const { return position + 1 == size_ ? 0 : position + 1; }

  std::unique_ptr<uint8_t[]> storage_;
  size_t size_;
  std::atomic<size_t> write_{0};
  std::atomic<size_t> cursorA_{0};
  std::atomic<size_t> cursorB_{0};
  CriticalSection lock_;
  InputSignal* signal_ = nullptr;
};

}  // namespace ostrel
