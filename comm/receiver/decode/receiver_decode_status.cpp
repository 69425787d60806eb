/*
 * Parses two short status sentences and stores their values in the shared indicator state. Each
 * decoder checks its whole input first and enters the atomic section just for the store, so a
 * rejected frame leaves the old values in place.
 */
#include "comm/receiver/decode/receiver_decode_status.h"

#include "comm/receiver/decode/receiver_decode_fields.h"
#include "comm/receiver/messages/receiver_field_readers.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/base/atomic_section.h"
#include "frame/base/gps_time.h"
#include "geodesy/digits/digit_readers.h"

namespace ostrel {
namespace {

constexpr size_t kFirstDigitByte = 11;
constexpr size_t kSecondDigitByte = 13;

// Clears a pending skip; true when this sentence is to be skipped.
bool TakeSkip(ObservationIndicatorValues& values) {
  AtomicSection atomic;
  if (values.skipNext != 1) return false;
  values.skipNext = 0;
  return true;
}

}  // namespace

void DecodeObservationIndicator(const ReceiverFrame& frame) {
  ObservationIndicatorValues& values = GetReceiverDecodeState().indicator;
  // The skip is used up before any parsing, so even a garbled sentence consumes it.
  if (TakeSkip(values)) return;
  SentenceCursor c(frame, kFrameDataStart);
  if (!c.Inside()) return;
  const double timeOfDay = ParseTimeOfDay(c.Position(), c.Out());
  // 235959.99 passes as 86399.99 seconds; 240000 is refused.
  if (!(timeOfDay < kSecondsPerDay) || !c.Comma() || c.FieldEmpty()) return;
  const double value = ParseDecimal(c.Position(), 4, 2, c.Out());
  // Parsing stops after four whole digits, so 12345 leaves a 5 here and is refused.
  if (!c.AtEnd() && !c.Comma()) return;
  AtomicSection atomic;
  values.indicator = value;
}

void DecodeA2d(const ReceiverFrame& frame) {
  if (frame.data == nullptr || frame.length <= kSecondDigitByte) return;
  const char first = frame.data[kFirstDigitByte];
  const char second = frame.data[kSecondDigitByte];
  if (!IsDigit(first) || !IsDigit(second)) return;
  ObservationIndicatorValues& values = GetReceiverDecodeState().indicator;
  // One section for both digits keeps them a pair from the same frame.
  AtomicSection atomic;
  values.firstA2d = static_cast<uint32_t>(first - '0');
  values.secondA2d = static_cast<uint32_t>(second - '0');
}

}  // namespace ostrel
