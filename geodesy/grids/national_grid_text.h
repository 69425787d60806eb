// Text pieces shared by the grid converters, entry builders and parsers:
// zero-filled digit groups, the direction letters of the UI language and
// edit masks.
#pragma once
#include <cstdint>

namespace ostrel {

// The grids' precision settings: 0, 1, 2 for steps of 1, 10, 100 m.
constexpr int kGridPrecisionSteps = 3;

// A stored precision setting as a step 0..2; a damaged value counts as 0.
int GridPrecisionStep(int32_t setting);
int32_t PowerOfTen(int exponent);

// The first letters of the UI texts "E" and "N" in the current language.
char EastLetter();
char NorthLetter();

// Writes value as width zero-filled digits; returns the position after them.
char* PutDigitGroup(char* out, int32_t value, int width);
char* PutText(char* out, const char* text);
char* PutChar(char* out, char c);

// Copies a mask (NUL-terminated, shorter than a grid line).
void CopyMask(char* mask, const char* source);

}  // namespace ostrel
