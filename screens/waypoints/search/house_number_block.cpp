/*
 * Works out what the address screen shows for a chosen street: the number field with its mask, two
 * label lines, and later the place line and waypoint message. BuildHouseNumberBlock picks the kind
 * of block first, and the number test and the fraction along the street then follow that kind. A
 * street with a second side becomes a ranges block, whose limits are known only to the caller's
 * insideRanges. Otherwise two texts that start with digits make a plain block with numeric ends,
 * and anything else is undefined.
 */
#include "screens/waypoints/search/house_number_block.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "mapdb/search/name_compare.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

constexpr const char* kMixedBlock = "Mixed address block";
constexpr const char* kUndefinedBlock = "Undef address block";
// The mask letter of a plain block's first position, by the larger
// number's leading digit.
constexpr char kLeadingDigitLetters[] = "shijfkglmn";
// One byte of the number field is left for the terminating zero.
constexpr size_t kMaskChars = kNumberTextBytes - 1;

template <size_t N>
void Put(char (&field)[N], std::string_view text) {
  // A string_view need not end in a zero, and CopyCut is given a C string, so the text is copied
  // first.
  const std::string copy(text);
  CopyCut(field, N, copy.c_str(), N - 1);
}

bool BeginsWithDigit(const char* text) { return text != nullptr && text[0] >= '0' && text[0] <= '9'; }

std::string Pair(std::string_view a, std::string_view b) { return std::string(a) + "-" + std::string(b); }

}  // namespace

// Stops at the first character that is not a digit: "12A" gives 12, while "A12" and a null text
// give 0.
int32_t HouseNumberValue(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ') ++text;
  // 64 bits hold the next step without overflow, since the value is at most INT32_MAX before it is
  // multiplied by 10. Larger numbers stay at INT32_MAX.
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT32_MAX) return INT32_MAX;
  }
  return int32_t(value);
}

void RightAlignNumber(const char* text, size_t width, char (&out)[kNumberTextBytes]) {
  width = std::min(width, kMaskChars);
  std::string_view t = TextView(text);
  std::string aligned;
  if (t.size() <= width) {
    aligned = std::string(width - t.size(), ' ') + std::string(t);
  } else {
    // The last digits are kept: "10042" at width 3 becomes "042" and then " 42".
    aligned = std::string(t.substr(t.size() - width));
    for (char& c : aligned) {
      if (c != '0') break;
      c = ' ';
    }
  }
  Put(out, aligned);
}

bool IsNumberOutsideBlock(const HouseNumberBlock& block, const char* number,
                          const std::function<bool(const char*)>& insideRanges) {
  switch (block.kind) {
    case HouseBlockKind::kRanges:
      // Without a callback no number can be confirmed, so each one counts as outside.
      return !(insideRanges && insideRanges(number));
    case HouseBlockKind::kPlain: {
      const int32_t n = HouseNumberValue(number);
      return n < std::min(block.fromNumber, block.toNumber) || n > std::max(block.fromNumber, block.toNumber);
    }
    default:
      // An undefined block has no limits to test against, so no number is refused.
      return false;
  }
}

double PlainNumberFraction(const HouseNumberBlock& block, const char* number) {
  if (block.kind != HouseBlockKind::kPlain || block.fromNumber == block.toNumber) return 0.5;
  // The result is 1 at fromNumber and 0 at toNumber. With from 100 and to 200, number 125 gives
  // -75 / -100 = 0.75. Equal ends have returned above, so the divisor is not zero.
  const double t = double(HouseNumberValue(number) - block.toNumber) / double(block.fromNumber - block.toNumber);
  // A number outside the block is placed at the street's nearer end.
  return std::clamp(t, 0.0, 1.0);
}

void BuildHouseNumberBlock(const AddressSideTexts& sideA, const AddressSideTexts& sideB, uint16_t hasSecondSide,
                           const char* numberWord, const std::function<bool(const char*)>& insideRanges,
                           HouseNumberBlock& block) {
  const char *a1 = sideA.first, *a2 = sideA.second, *b1 = sideB.first, *b2 = sideB.second;
  // Copied now because block.number is both the earlier entry and the field that is rewritten
  // below.
  const std::string entered = block.number;
  if (hasSecondSide != 0) {
    block.kind = HouseBlockKind::kRanges;
    block.blockKnown = true;
    // A side without house numbers (its ends 0) says nothing: the side
    // with numbers comes first, its number is proposed, and the other line
    // stays empty rather than read "0-0".
    bool numbersA = HouseNumbersIn(a1, a2), numbersB = HouseNumbersIn(b1, b2);
    // Only the local pointers change places; the caller's sides keep their order for the place
    // line and the message.
    if (!numbersA && numbersB) {
      std::swap(a1, b1);
      std::swap(a2, b2);
      std::swap(numbersA, numbersB);
    }
    // The longest of the four texts sets the width, so either side's numbers fit the same field.
    const size_t width =
        std::min(kMaskChars, std::max({std::strlen(a1), std::strlen(a2), std::strlen(b1), std::strlen(b2)}));
    Put(block.mask, std::string(width, 'c'));
    std::string_view trimmed = entered;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    const std::string kept(trimmed);
    // An entry from another street is dropped here, and the side's second text is proposed in its
    // place.
    if (block.numberEntered && !(insideRanges && insideRanges(kept.c_str()))) block.numberEntered = false;
    RightAlignNumber(block.numberEntered ? kept.c_str() : a2, width, block.number);
    // The second text is written first: with first "99" and second "1" the label reads "1-99".
    Put(block.numberLabel, Pair(a2, a1));
    const bool same = CompareUpperCase(a2, b2) == 0 && CompareUpperCase(a1, b1) == 0;
    // The other side's range is shown when it has numbers or when neither side has. It stays empty
    // only if the first side alone has them.
    Put(block.blockLabel, same ? std::string(kMixedBlock) : numbersB || !numbersA ? Pair(b2, b1) : std::string());
    return;
  }
  if (BeginsWithDigit(a1) && BeginsWithDigit(a2)) {
    block.kind = HouseBlockKind::kPlain;
    block.blockKnown = true;
    // The kind and both ends must be set before IsNumberOutsideBlock is called below, as it reads
    // them from the block.
    block.fromNumber = HouseNumberValue(a1);
    block.toNumber = HouseNumberValue(a2);
    const bool firstLarger = block.fromNumber > block.toNumber;
    const char* larger = firstLarger ? a1 : a2;
    const char* smaller = firstLarger ? a2 : a1;
    // Ends "1200" and "1298" give a width of 4 and a label ending in "(1200-1298)", and 1200 is
    // proposed unless an entered number lies between them. The order of the two ends does not
    // matter.
    const size_t width = std::min(kMaskChars, std::strlen(larger));
    std::string mask(width, 'n');
    if (!mask.empty()) mask[0] = kLeadingDigitLetters[larger[0] - '0'];
    Put(block.mask, mask);
    const bool keep = block.numberEntered && !IsNumberOutsideBlock(block, entered.c_str(), insideRanges);
    RightAlignNumber(keep ? entered.c_str() : smaller, width, block.number);
    Put(block.blockLabel, kMixedBlock);
    Put(block.numberLabel, std::string(TextView(numberWord)) + " (" + Pair(smaller, larger) + ")");
    return;
  }
  block.kind = HouseBlockKind::kUndefined;
  block.blockKnown = false;
  block.fromNumber = kUndefinedFromNumber;
  block.toNumber = 0;
  // An earlier entry cannot be checked here, so it is forgotten and the field starts from zeros.
  block.numberEntered = false;
  Put(block.mask, "nnnnnnnn");
  Put(block.number, "00000000");
  Put(block.blockLabel, kUndefinedBlock);
  Put(block.numberLabel, TextView(numberWord));
}

std::string ComposeAddressPlaceLine(const AddressSideTexts& sideA, const AddressSideTexts& sideB,
                                    uint16_t hasSecondSide) {
  const auto place = [](const AddressSideTexts& side) {
    std::string line(TextView(side.city));
    // The separator depends on what is already in the line, so a side without a city does not
    // begin with a comma.
    if (!TextView(side.state).empty()) line += (line.empty() ? "" : ", ") + std::string(TextView(side.state));
    if (!TextView(side.zip).empty()) line += (line.empty() ? "" : " ") + std::string(TextView(side.zip));
    return line;
  };
  std::string line = place(sideA);
  // Only the city decides: two sides in one city with different postcodes show the first side
  // alone.
  if (hasSecondSide != 0 && CompareUpperCase(sideA.city, sideB.city) != 0) {
    const std::string second = place(sideB);
    if (!second.empty()) line += (line.empty() ? "" : "; ") + second;
  }
  return line;
}

void ComposeAddressMessage(const char* number, const char* street, const AddressSideTexts& sideA,
                           const AddressSideTexts& sideB, uint16_t hasSecondSide,
                           char (&out)[kAddressMessageChars + 1]) {
  std::string_view n = TextView(number);
  while (!n.empty() && (n.front() == ' ' || n.front() == '0')) n.remove_prefix(1);
  std::string text(n);
  text += ' ';
  text += TextView(street);
  text += ' ';
  text += sideA.city;
  const bool second = hasSecondSide != 0;
  if (second && CompareUpperCase(sideA.city, sideB.city) != 0) text += sideB.city;
  // A part goes in whole or not at all, and a later, shorter one may still fit after one was left
  // out. "12 Main Street Springfield" has 26 characters, so ", IL" brings it to exactly 30 and "
  // 62704" is dropped.
  auto appendIfFits = [&text](std::string_view separator, std::string_view part) {
    if (!part.empty() && text.size() + separator.size() + part.size() <= kAddressMessageChars) {
      text += separator;
      text += part;
    }
  };
  appendIfFits(", ", sideA.state);
  if (second && CompareUpperCase(sideA.state, sideB.state) != 0) appendIfFits(", ", sideB.state);
  appendIfFits(" ", sideA.zip);
  if (second && CompareUpperCase(sideA.zip, sideB.zip) != 0) appendIfFits(" ", sideB.zip);
  // Number, street and cities were added without a length check, so this cut is what keeps them
  // within the limit.
  CopyCut(out, sizeof out, text.c_str(), kAddressMessageChars);
}

}  // namespace ostrel
