/*
 * Converts a binary ephemeris frame into the fixed-layout record of one satellite and stores it.
 * The conversion is driven by a table: a row names a record offset, a wire offset and a
 * conversion, and PutField carries it out. Health and satellite number are set by name after the
 * table has run. The record is built outside the global data lock, which is held just for the
 * store.
 */
#include "comm/receiver/decode/receiver_decode_ephemeris.h"

#include <cmath>
#include <cstring>

#include "comm/receiver/decode/receiver_decode_fields.h"
#include "frame/base/byte_order.h"
#include "frame/base/critical_section.h"
#include "geodesy/datums/geodesy_constants.h"
#include "navigation/almanac/gps_prn.h"

namespace ostrel {
namespace {

constexpr size_t kPrnByte = 128;
constexpr size_t kHealthByte = 125;
// Added to the health byte, so the stored value lies in 256..511; a byte of 0 is stored as 256.
constexpr uint16_t kHealthBase = 256;

enum class Field { kSquareF64, kF64, kSinPiF64, kCosPiF64, kBytes4, kI32AsF32, kU16 };

struct EphemerisFieldRow {
  size_t recordOffset;
  size_t wireOffset;
  Field kind;
};

// Record offsets must match the layout of EphemerisRecord. Wire offset 98 appears twice because
// one angle is stored as both its sine and its cosine.
constexpr EphemerisFieldRow kFields[] = {
    {0, 54, Field::kSquareF64}, {8, 46, Field::kF64},       {72, 38, Field::kF64},   {80, 90, Field::kF64},
    {88, 98, Field::kSinPiF64}, {96, 98, Field::kCosPiF64}, {104, 106, Field::kF64}, {112, 34, Field::kBytes4},
    {116, 114, Field::kBytes4}, {120, 6, Field::kBytes4},   {128, 118, Field::kBytes4}, {132, 78, Field::kBytes4},
    {136, 70, Field::kBytes4},  {140, 86, Field::kBytes4},  {144, 82, Field::kBytes4}, {148, 74, Field::kBytes4},
    {152, 66, Field::kBytes4},  {156, 26, Field::kBytes4},  {160, 22, Field::kBytes4}, {164, 18, Field::kBytes4},
    {168, 14, Field::kI32AsF32}, {172, 62, Field::kI32AsF32}, {180, 0, Field::kU16},  {182, 32, Field::kU16},
    {192, 2, Field::kBytes4},
};

void PutField(const ReversedPayload& p, const EphemerisFieldRow& row, uint8_t* record) {
  const size_t at = row.recordOffset;
  switch (row.kind) {
    case Field::kSquareF64: PutRecordValue(record, at, p.F64(row.wireOffset) * p.F64(row.wireOffset)); break;
    case Field::kF64: PutRecordValue(record, at, p.F64(row.wireOffset)); break;
    case Field::kSinPiF64: PutRecordValue(record, at, std::sin(p.F64(row.wireOffset) * kPi)); break;
    case Field::kCosPiF64: PutRecordValue(record, at, std::cos(p.F64(row.wireOffset) * kPi)); break;
    // Moves the four bytes without interpreting them, so the same kind serves integers and floats.
    case Field::kBytes4: StoreU32Le(record + at, p.U32(row.wireOffset)); break;
    case Field::kI32AsF32: PutRecordValue(record, at, static_cast<float>(p.I32(row.wireOffset))); break;
    case Field::kU16: PutRecordValue(record, at, p.U16(row.wireOffset)); break;
  }
}

}  // namespace

bool BuildEphemerisRecord(const ReceiverFrame& frame, EphemerisRecord& record, int& prn) {
  const ReversedPayload p(frame, kReceiverSnv);
  if (!p.Valid()) return false;
  // The wire counts from 0: byte 31 is satellite 32, and byte 32 is refused. prn is already
  // written when that happens, while record is still untouched.
  prn = p.U8(kPrnByte) + 1;
  if (prn > kLastGpsPrn) return false;
  // Record bytes that no row covers stay zero.
  record = {};
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  for (const EphemerisFieldRow& row : kFields) PutField(p, row, bytes);
  record.health = static_cast<uint16_t>(p.U8(kHealthByte) + kHealthBase);
  record.prn = static_cast<uint8_t>(prn);
  return true;
}

void DecodeEphemeris(const ReceiverFrame& frame) {
  EphemerisRecord record;
  int prn = 0;
  if (!BuildEphemerisRecord(frame, record, prn)) return;
  CriticalSectionGuard lock(GlobalDataLock());
  EphemerisStore::Put(record, prn);
}

}  // namespace ostrel
