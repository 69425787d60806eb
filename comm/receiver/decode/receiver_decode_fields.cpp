/*
 * Gives the decoders bounds-checked access to binary and text frames. A binary payload is copied
 * back to front once, which turns its big-endian fields into little-endian ones that the accessors
 * load directly. A text frame is walked in place by a cursor, so the frame's data must outlive it.
 */
#include "comm/receiver/decode/receiver_decode_fields.h"

#include <cstring>

#include "comm/receiver/messages/receiver_field_readers.h"
#include "frame/base/byte_order.h"

namespace ostrel {
namespace {

constexpr size_t kFrameOverhead = 12;  // header (10), CR, LF

}  // namespace

ReversedPayload::ReversedPayload(const ReceiverFrame& frame, int type) {
  // The table length counts the comma: a 56-byte payload has length 57 and a frame of 69 bytes. On
  // a mismatch size_ stays 0, which Valid() reports.
  const int length = ReceiverMessageTypeTable(type).payloadLength;
  if (frame.data == nullptr || length <= 1 || static_cast<size_t>(length) > kCapacity + 1) return;
  const size_t payload = static_cast<size_t>(length) - 1;  // the comma is not part of it
  if (frame.length != kFrameOverhead + static_cast<size_t>(length)) return;
  CopyReversed(frame.data + kFrameDataStart, bytes_, payload);
  size_ = payload;
}

// In a 56-byte payload, the 8 bytes at wire offset 8 start at 56 - 8 - 8 = 40. A field outside the
// payload reads as zero; kZeros covers the widest accessor, 8 bytes.
const uint8_t* ReversedPayload::At(size_t wire, size_t width) const {
  static const uint8_t kZeros[8] = {};
  if (wire + width > size_) return kZeros;
  return bytes_ + (size_ - wire - width);
}

uint8_t ReversedPayload::U8(size_t wire) const { return *At(wire, 1); }
uint16_t ReversedPayload::U16(size_t wire) const { return LoadU16Le(At(wire, 2)); }
uint32_t ReversedPayload::U32(size_t wire) const { return LoadU32Le(At(wire, 4)); }

float ReversedPayload::F32(size_t wire) const {
  const uint32_t bits = U32(wire);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double ReversedPayload::F64(size_t wire) const {
  const uint8_t* p = At(wire, 8);
  const uint64_t bits = uint64_t(LoadU32Le(p)) | uint64_t(LoadU32Le(p + 4)) << 32;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void ReversedPayload::WireBytes(size_t wire, size_t width, uint8_t* out) const {
  if (wire + width > size_) {
    std::memset(out, 0, width);
    return;
  }
  const uint8_t* p = bytes_ + (size_ - wire - width);
  // Undoes the reversal of the copy, so text comes out in its sent order.
  for (size_t i = 0; i < width; ++i) out[i] = p[width - 1 - i];
}

SentenceCursor::SentenceCursor(const ReceiverFrame& frame, size_t start)
    : position_(frame.data != nullptr && start < frame.length ? frame.data + start : nullptr),
      end_(frame.data != nullptr ? frame.data + frame.length : nullptr) {}

bool SentenceCursor::Comma() {
  if (!Inside() || *position_ != ',') return false;
  ++position_;
  return true;
}

// Inside() is tested first to guard the dereference; a cursor without a position also counts as at
// the end.
bool SentenceCursor::AtEnd() const { return !Inside() || *position_ == '*' || *position_ == '\r'; }

bool SentenceCursor::FieldEmpty() const { return AtEnd() || *position_ == ','; }

}  // namespace ostrel
