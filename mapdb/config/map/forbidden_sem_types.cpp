/*
 * Keeps one flag per object class and code; marking and asking share one range test, so both agree
 * on what the table covers.
 */
#include "mapdb/config/map/forbidden_sem_types.h"

namespace ostrel {
namespace {

constexpr uint8_t kFirstLabelClass = 11, kLastLabelClass = 13;

// Guards the array access: class 11 uses row 0, class 13 row 2.
bool InTable(uint8_t objectClass, uint16_t code) {
  return objectClass >= kFirstLabelClass && objectClass <= kLastLabelClass && code < kForbiddenSemTypeCodes;
}

}  // namespace

void MarkForbiddenSemType(ForbiddenSemTypeTable& table, uint8_t objectClass, uint16_t code) {
  if (InTable(objectClass, code)) table.Flags[objectClass - kFirstLabelClass][code] = 1;
}

bool IsSemTypeLabelAllowed(const ForbiddenSemTypeTable& table, uint8_t objectClass, uint16_t code) {
  return !InTable(objectClass, code) || table.Flags[objectClass - kFirstLabelClass][code] == 0;
}

}  // namespace ostrel
