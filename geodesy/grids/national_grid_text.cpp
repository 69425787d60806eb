/*
 * Builds grid lines from left to right: each Put function writes at a position and returns the
 * next one, so calls chain. PutText and PutChar add no terminator; the caller ends the line.
 */
#include "geodesy/grids/national_grid_text.h"

#include <cstring>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/grids/grid_types.h"
#include "frame/base/unit_format_number.h"

namespace ostrel {
namespace {

char FirstLetter(TextId message, char fallback) {
  const char* text = GetUiMessage(message);
  return text[0] != '\0' ? text[0] : fallback;
}

}  // namespace

int GridPrecisionStep(int32_t setting) {
  return setting >= 0 && setting < kGridPrecisionSteps ? static_cast<int>(setting) : 0;
}

int32_t PowerOfTen(int exponent) {
  // Zero or a negative exponent gives 1; above 9 the result would overflow int32_t.
  int32_t value = 1;
  while (exponent-- > 0) value *= 10;
  return value;
}

char EastLetter() { return FirstLetter(text::kEastShort, 'E'); }
char NorthLetter() { return FirstLetter(text::kNorthShort, 'N'); }

char* PutDigitGroup(char* out, int32_t value, int width) {
  // The width becomes one character, so it must stay within 0 to 9: width 5 gives "05".
  const char code[] = {'0', static_cast<char>('0' + width), '\0'};
  return out + FormatFixedInt(value, code, out);
}

char* PutText(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

char* PutChar(char* out, char c) {
  *out = c;
  return out + 1;
}

void CopyMask(char* mask, const char* source) {
  std::strncpy(mask, source, kGridLineBytes - 1);
  // strncpy adds no terminator when the source fills the space.
  mask[kGridLineBytes - 1] = '\0';
}

}  // namespace ostrel
