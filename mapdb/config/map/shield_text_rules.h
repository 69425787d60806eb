// The text rules of highway shields: how a road number is shortened for the
// shield kind that a map group's HIGHWAY_SHIELDS list names for a line
// semantic code. Numbered shields (kinds 0 to 2) and numbered plates (kind
// 4) keep the text from its first digit on, plain plates (kind 3) keep the
// whole text; kind 5 and above have no shield. A shield holds 1 to 7
// characters. The map view draws the shields (mapview/render/highway_shields.h).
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
