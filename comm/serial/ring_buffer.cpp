#include "comm/serial/ring_buffer.h"

#include <algorithm>

namespace ostrel {

// A ring needs two bytes at least to hold one unread byte.
RingBuffer::RingBuffer(size_t size)
    : storage_(new uint8_t[std::max<size_t>(size, 2)]()), size_(std::max<size_t>(size, 2)) {}

void RingBuffer::Put(uint8_t byte) {
  CriticalSectionGuard guard(lock_);
  size_t at = write_.load();
  storage_[at] = byte;
  size_t next = Next(at);
  write_.store(next);
  if (cursorA_.load() == next) cursorA_.store(Next(next));
  if (cursorB_.load() == next) cursorB_.store(Next(next));
}

int RingBuffer::Get(std::atomic<size_t>& cursor, uint8_t& out) {
  if (cursor.load() == write_.load()) return 0;
  CriticalSectionGuard guard(lock_);
  size_t at = cursor.load();
  if (at == write_.load()) return 0;  // discarded meanwhile
  out = storage_[at];
  cursor.store(Next(at));
  return 1;
}

void RingBuffer::Discard(std::atomic<size_t>& cursor) {
  CriticalSectionGuard guard(lock_);
  cursor.store(write_.load());
}

void RingBuffer::DiscardBoth() {
  CriticalSectionGuard guard(lock_);
  cursorA_.store(write_.load());
  cursorB_.store(write_.load());
}

}  // namespace ostrel
