// The semantic types whose objects never get a dynamic label, per object
// class (11 points, 12 areas, 13 lines): one flag per code below 128. Built
// empty when a map set opens and filled from the maps' configuration.
#pragma once
#include <cstdint>

namespace ostrel {

inline constexpr uint16_t kForbiddenSemTypeCodes = 128;

struct ForbiddenSemTypeTable {
  uint8_t Flags[3][kForbiddenSemTypeCodes] = {};
};

// Sets the flag of a code below 128 of class 11, 12 or 13; anything else is
// ignored.
void MarkForbiddenSemType(ForbiddenSemTypeTable& table, uint8_t objectClass, uint16_t code);
// False only for a flagged code of class 11, 12 or 13.
bool IsSemTypeLabelAllowed(const ForbiddenSemTypeTable& table, uint8_t objectClass, uint16_t code);

}  // namespace ostrel
