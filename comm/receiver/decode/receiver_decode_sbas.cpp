/*
 * Packs an SBAS message into a fixed-size record, then hands it first to the raw-data recorder, if
 * one is set, and after that to the data table. The message carries just the low 8 bits of its
 * week, so the full week is resolved before anything is stored. The block recorders skip the
 * record and pass their bytes on under the epoch week.
 */
#include "comm/receiver/decode/receiver_decode_sbas.h"

#include <cstring>

#include "comm/receiver/decode/receiver_decode_fields.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "comm/receiver/state/receiver_recorders.h"
#include "frame/base/critical_section.h"
#include "frame/time/gps_clock.h"

namespace ostrel {
namespace {

constexpr size_t kWeekByte = 66;
constexpr size_t kSlotByte = 67;
constexpr int kWeekModulus = 256;
constexpr int kSmallValues = 6;
constexpr int kIdentifierBelow32 = 64;
constexpr int kIdentifierAbove32 = 32;

// The week to resolve against: the receiver's, else the GPS clock's.
int CurrentWeek() {
  // Week 0 counts as not yet known.
  const uint16_t receiverWeek = GetReceiverDecodeState().time.week;
  if (receiverWeek != 0) return receiverWeek;
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  return week;
}

void RecordBlock(const char* tag, const char* data, size_t length) {
  const int16_t week = GetReceiverDecodeState().epochWeek;
  auto record = GetReceiverRecorders().recordBlock;
  if (week == 0 || data == nullptr || record == nullptr) return;
  record(tag, reinterpret_cast<const uint8_t*>(data), static_cast<int>(length), week);
}

}  // namespace

// Puts weekByte under the high bits of currentWeek, then shifts by one 256-week cycle if that
// lands too far away. Week 2300 with byte 3 first gives 2051, 249 weeks back, so the result is
// 2307. Week 10 with byte 250 gives -6, which the last line lifts back to 250.
int ResolveSbasWeek(uint8_t weekByte, int currentWeek) {
  int week = (currentWeek & ~(kWeekModulus - 1)) | weekByte;
  if (week - currentWeek >= kWeekModulus / 2) week -= kWeekModulus;
  if (week - currentWeek < -kWeekModulus / 2) week += kWeekModulus;
  return week < 0 ? week + kWeekModulus : week;
}

bool BuildSbasRecord(const ReceiverFrame& frame, int currentWeek, uint8_t (&record)[kSbasRecordBytes], int& slot) {
  const ReversedPayload p(frame, kReceiverSnw);
  if (!p.Valid()) return false;
  // The fields end at byte 92; the rest must not carry stack leftovers.
  std::memset(record, 0, sizeof record);
  const uint32_t time = p.U32(62);
  PutRecordValue(record, 0, static_cast<uint16_t>(ResolveSbasWeek(p.U8(kWeekByte), currentWeek)));
  PutRecordValue(record, 2, static_cast<uint16_t>(time & 0xFFFF));
  PutRecordValue(record, 4, static_cast<uint16_t>(time >> 16));
  PutRecordValue(record, 6, static_cast<uint16_t>(p.U8(0) + 256 * p.U8(1)));
  PutRecordValue(record, 8, p.U32(2));
  PutRecordValue(record, 12, p.F64(6));
  PutRecordValue(record, 20, p.F64(14));
  PutRecordValue(record, 28, p.F64(22));
  for (int i = 0; i < kSmallValues; ++i) {
    // Floats 4 bytes apart become doubles 8 apart: the last goes from payload byte 50 to record
    // byte 76.
    PutRecordValue(record, 36 + 8 * size_t(i), static_cast<double>(p.F32(30 + 4 * size_t(i))));
  }
  PutRecordValue(record, 84, p.U32(54));
  PutRecordValue(record, 88, p.U32(58));
  slot = p.U8(kSlotByte);
  return true;
}

void DecodeSbasMessage(const ReceiverFrame& frame) {
  uint8_t record[kSbasRecordBytes];
  int slot = 0;
  if (!BuildSbasRecord(frame, CurrentWeek(), record, slot)) return;
  const int n = slot + 1;
  if (auto recordSbas = GetReceiverRecorders().recordSbas) {
    uint16_t week;
    std::memcpy(&week, record, sizeof week);
    // Slot 0 is recorded as 65, slot 31 as 96.
    recordSbas(n <= 32 ? n + kIdentifierBelow32 : n + kIdentifierAbove32, record, kSbasRecordBytes, week);
  }
  PutSbasDataRecord(record, slot);
}

void RecordSbasBlock(const char* data, size_t length) { RecordBlock("SBAS", data, length); }

void RecordIonosphereBlock(const char* data, size_t length) { RecordBlock("IREC", data, length); }

}  // namespace ostrel
