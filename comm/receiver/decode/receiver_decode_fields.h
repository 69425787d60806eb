// What the decoders read frames with:
//  - ReversedPayload: a binary payload copied reversed (CopyReversed), with
//    its fields reached by their wire offset and width (a field at wire
//    offset k of width w lies at n - k - w of the copy, little-endian);
//  - SentenceCursor: a walk over the comma-separated fields of a text frame
//    that checks each separator, so that a garbled sentence is refused as a
//    whole.
// The records they build are written with PutRecordValue.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "comm/receiver/messages/receiver_message_types.h"

namespace ostrel {

// The first data byte of a frame, right after the header's comma.
inline constexpr size_t kFrameDataStart = 11;

// Writes value at a byte offset of a record a decoder builds, as the value
// lies in memory.
template <typename T>
void PutRecordValue(uint8_t* record, size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

class ReversedPayload {
 public:
  static constexpr size_t kCapacity = 160;

  // Copies the type's payload (data and checksum) of a binary frame; Valid()
  // is false when the frame does not have the type's exact length.
  ReversedPayload(const ReceiverFrame& frame, int type);

  bool Valid() const { return size_ != 0; }
  size_t Size() const { return size_; }

  uint8_t U8(size_t wire) const;
  uint16_t U16(size_t wire) const;
  uint32_t U32(size_t wire) const;
  int32_t I32(size_t wire) const { return static_cast<int32_t>(U32(wire)); }
  float F32(size_t wire) const;
  double F64(size_t wire) const;
  // The width bytes at the wire offset, in wire order.
  void WireBytes(size_t wire, size_t width, uint8_t* out) const;

 private:
  const uint8_t* At(size_t wire, size_t width) const;

  uint8_t bytes_[kCapacity] = {};
  size_t size_ = 0;
};

class SentenceCursor {
 public:
  // Starts at byte start of the frame.
  SentenceCursor(const ReceiverFrame& frame, size_t start);

  const char* Position() const { return position_; }
  const char** Out() { return &position_; }
  // True when the next character is the field separator ','; moves past it.
  bool Comma();
  // True at the end of the last field: '*', CR or the frame's end.
  bool AtEnd() const;
  // True when the field at the cursor is empty (a separator or the end).
  bool FieldEmpty() const;
  // False once the cursor has left the frame.
  bool Inside() const { return position_ != nullptr && position_ < end_; }

 private:
  const char* position_;
  const char* end_;
};

}  // namespace ostrel
