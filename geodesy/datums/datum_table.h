// The built-in table of 76 datums (index 0 WGS 84 ... 75) and the access to
// it. Entry 71 stands for the user datum of the position format: GetDatum
// replaces it with user datum 1 or 2 from the user-datum store.
#pragma once
#include <cstdint>

#include "geodesy/datums/datum_record.h"

namespace ostrel {

constexpr int16_t kDatumCount = 76;
constexpr int16_t kWgs84DatumIndex = 0;
constexpr int16_t kUserDatumIndex = kDatumCount - 5;  // 71, "USER "

// The table entry itself (entry 71 holds WGS 84's parameters); index must
// lie in 0..75.
const DatumRecord& DatumTableEntry(int16_t index);

// Copies datum `index` into record. For index 71 the user datum: 1 when
// userSelector is 1, else 2. An index outside 0..75 copies WGS 84 and returns
// 0, so a caller that ignores the result still converts sensibly.
int GetDatum(DatumRecord& record, uint8_t userSelector, int16_t index);

// Copies the five name characters (no terminator) of table entry index;
// 0 and nothing written when the index is outside 0..75.
int GetDatumName(char* text, int16_t index);

}  // namespace ostrel
