// How a road number is shortened for its highway shield, one rule per
// shield family: numbered shields (kinds 0 to 2) and numbered plates (kind
// 4) keep the text from its first digit on, plain plates (kind 3) keep the
// whole text; every shield holds at most 7 characters. Kind 5 and above
// have no shield.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

inline constexpr size_t kShieldTextLimit = 7;

// Shortens a NUL-terminated road number in place.
using ShieldTextRule = void (*)(char* text);

void ShieldTextNumbered(char* text);
void ShieldTextPlate(char* text);
void ShieldTextNumberedPlate(char* text);

// The rule of a shield kind, or null for a kind without a shield.
ShieldTextRule ShieldTextRuleForKind(uint32_t kind);

}  // namespace ostrel
