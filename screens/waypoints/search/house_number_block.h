// The house-number block of a chosen street and the waypoint message of an
// address: what the street address screen shows and places. Every text
// goes into a fixed field, cut at a character boundary.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "screens/waypoints/search/record_cursor.h"

namespace ostrel {

inline constexpr size_t kNumberLabelBytes = 40;
inline constexpr size_t kNumberTextBytes = 32;
inline constexpr size_t kAddressMessageChars = 30;
inline constexpr int32_t kUndefinedFromNumber = 99999999;

enum class HouseBlockKind : uint8_t { kUndefined, kRanges, kPlain };

struct HouseNumberBlock {
  HouseBlockKind kind = HouseBlockKind::kUndefined;
  int32_t fromNumber = 999999, toNumber = 0;
  bool blockKnown = false;
  bool numberEntered = false;
  char numberLabel[kNumberLabelBytes] = {};
  char blockLabel[kNumberLabelBytes] = {};
  char number[kNumberTextBytes] = {};
  char mask[kNumberTextBytes] = {};
};

// The value of a number text's leading digits (blanks skipped).
int32_t HouseNumberValue(const char* text);

// Builds the block from a street's number texts. numberWord is the label
// "Number"; insideRanges tells whether a number text lies within the
// street's ranges (for a ranges block). Of a street with ranges the side
// that holds house numbers comes first (its range on the number line, its
// number proposed); a side without any leaves the block line empty. A previously entered number
// (block.numberEntered, block.number) stays when it lies within the new
// block, else the block's default number is shown.
void BuildHouseNumberBlock(const AddressSideTexts& sideA, const AddressSideTexts& sideB, uint16_t hasSecondSide,
                           const char* numberWord, const std::function<bool(const char*)>& insideRanges,
                           HouseNumberBlock& block);

// Right-aligns a number text to a width: a shorter text moves right behind
// blanks, a longer one loses its leading characters and the leading zeros
// of what is left become blanks.
void RightAlignNumber(const char* text, size_t width, char (&out)[kNumberTextBytes]);

// Whether an entered number lies outside the block (ranges: insideRanges
// says; plain numbers: between from and to in either order).
bool IsNumberOutsideBlock(const HouseNumberBlock& block, const char* number,
                          const std::function<bool(const char*)>& insideRanges);

// The fraction along the street for a plain-number block: (n - to) /
// (from - to) kept within 0..1, or 0.5 when from equals to or the block is
// not plain.
double PlainNumberFraction(const HouseNumberBlock& block, const char* number);

// The place line under the street: "city, state zip", each part only when
// the map names it (a city without a postcode is "Vaduz", not "Vaduz,"),
// and, when the second side lies in another city, "; " and its own line.
std::string ComposeAddressPlaceLine(const AddressSideTexts& sideA, const AddressSideTexts& sideB,
                                    uint16_t hasSecondSide);

// The 30-character waypoint message: number (without leading blanks and
// zeros), street, city (the second city directly after it when it
// differs), then ", state", ", second state", " zip" and " second zip",
// each only when it still fits.
void ComposeAddressMessage(const char* number, const char* street, const AddressSideTexts& sideA,
                           const AddressSideTexts& sideB, uint16_t hasSecondSide,
                           char (&out)[kAddressMessageChars + 1]);

}  // namespace ostrel
