#include "comm/serial/ring_buffer.h"

#include <algorithm>

#include "comm/serial/input_signal.h"

namespace ostrel {

// A ring needs two bytes at least to hold one unread byte.
RingBuffer::RingBuffer(size_t size)
    : storage_(new uint8_t[std::max<size_t>(size, 2)]()), size_(std::max<size_t>(size, 2)) {}

void RingBuffer::Put(const uint8_t* bytes, size_t n) {
  if (n == 0) return;
  {
    CriticalSectionGuard guard(lock_);
    size_t at = write_.load();
    size_t a = cursorA_.load();
    size_t b = cursorB_.load();
    for (size_t i = 0; i < n; ++i) {
      storage_[at] = bytes[i];
      at = Next(at);
      // The write position reached a cursor: its oldest byte is lost.
      if (a == at) a = Next(at);
      if (b == at) b = Next(at);
    }
    cursorA_.store(a);
    cursorB_.store(b);
    write_.store(at);
  }
  if (signal_ != nullptr) signal_->Notify();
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
