/*
 * Decodes the house-number ranges of a street's two sides, writes their end numbers as text and
 * finds where an entered number lies. Decode reads the range word, either packed in place or
 * linked to a formatted record, fills sides_ and loads the address entry. Number formats come from
 * the linked record or else from the street name through TakeNameFormats. FormatAll and FindSide
 * work on the sides and formats left by these calls, so they must come after them. MatchNumber
 * reverses what FormatNumber writes.
 */
#include "mapdb/attributes/house_numbers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frame/base/compare_no_case.h"
#include "platform/storage/code_page.h"

namespace ostrel {
namespace {

constexpr char kFormatMark = 0x02;
constexpr char kHiddenTailMark = 0x01;
constexpr size_t kMatchTextChars = 42;
constexpr size_t kFindTextChars = 41;
// More digits than this could overflow a house number.
constexpr size_t kMaxNumberDigits = 9;

constexpr const char* kParityTexts[4] = {"Even", "Odd", "Mixed", "Undefined"};

// Text beyond N - 1 characters is dropped without notice, and the result is terminated in every
// case.
template <size_t N>
void CopyCut(char (&out)[N], std::string_view text) {
  size_t n = std::min(text.size(), N - 1);
  if (n > 0) std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// The callers that format a number take the high nibble for the from end of a range and the low
// nibble for the to end.
uint32_t Nibble(uint8_t code, bool high) { return high ? code >> 4 : code & 15u; }

// The larger nibble of a width code, or 0 when either is 0.
uint32_t SplitCount(uint8_t code) {
  uint32_t high = code >> 4, low = code & 15u;
  return high == 0 || low == 0 ? 0 : std::max(high, low);
}

std::string_view StripZeros(std::string_view digits) {
  size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

// Only pads; digits longer than the width are kept whole.
std::string PadZeros(std::string_view digits, uint32_t width) {
  std::string out;
  if (digits.size() < width) out.assign(width - digits.size(), '0');
  out += digits;
  return out;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ParseNumber(std::string_view digits, uint32_t& n) {
  if (!AllDigits(digits) || digits.size() > kMaxNumberDigits) return false;
  n = 0;
  for (char c : digits) n = n * 10 + uint32_t(c - '0');
  return true;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(storage::FoldUpperCp1252(static_cast<unsigned char>(c)));
  return out;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || CompareNoCase(a, b) == 0);
}

// Removes leading and trailing blanks.
std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Moves a number of the wrong parity to its neighbour, up or down: 101 made even is 102 or 100.
// The result is kept to 16 bits.
uint32_t RoundToParity(uint32_t n, uint32_t parity, bool up) {
  if ((n & 1) == parity) return n & 0xFFFF;
  return (up ? n + 1 : n - 1) & 0xFFFF;
}

}  // namespace

// Bits 0-11 hold the difference, bit 12 its sign, bits 13-28 the first number and bits 29-30 the
// parity. 0x200CA014 gives parity 1 and 101 to 121; with bit 12 set as well it runs from 101 down
// to 81.
HouseNumberRange DecodeShortRange(uint32_t word) {
  uint32_t difference = word & 0xFFF;
  bool negative = (word >> 12 & 1) != 0;
  uint32_t first = word >> 13 & 0xFFFF;
  uint32_t last = (negative ? first - difference : first + difference) & 0xFFFF;
  return {word >> 29 & 3, first, last};
}

// The first number has a word of its own here, so neither end is cut to 16 bits, and the
// difference has 29 bits.
HouseNumberRange DecodeLongRange(uint32_t word, uint32_t first) {
  uint32_t difference = word & 0x1FFFFFFF;
  bool negative = (word >> 29 & 1) != 0;
  return {word >> 30 & 3, first, negative ? first - difference : first + difference};
}

// The form is prefix%suffix, optionally followed by a second percent, two width-code bytes and a
// separator. "%/2" has an empty prefix and the suffix "/2", so 12 is shown as "12/2". Text without
// a percent gives the default format.
HouseNumberFormat ParseHouseNumberFormatText(std::string_view format) {
  HouseNumberFormat f;
  size_t open = format.find('%');
  if (open == std::string_view::npos) return f;
  std::string_view prefix = format.substr(0, open);
  std::string_view suffix = format.substr(open + 1);
  std::string_view separator;
  size_t close = format.find('%', open + 1);
  if (close != std::string_view::npos) {
    suffix = format.substr(open + 1, close - open - 1);
    std::string_view codes = format.substr(close + 1);
    // Too few width codes drop the whole format, prefix and suffix included, as nothing has been
    // copied yet.
    if (codes.size() < 2) return f;
    f.widthCodes[0] = uint8_t(codes[0]);
    f.widthCodes[1] = uint8_t(codes[1]);
    f.hasWidthCodes = 1;
    separator = codes.substr(2);
  }
  // A leading '#' stands for a letter in place of the number, and its side of the percent is then
  // emptied. The prefix is tested first, so it wins when both start with '#'.
  if (!prefix.empty() && prefix[0] == '#') {
    f.mode = kLetterBeforeSuffix;
    prefix = {};
  } else if (!suffix.empty() && suffix[0] == '#') {
    f.mode = kLetterAfterPrefix;
    suffix = {};
  } else if (!prefix.empty() || !suffix.empty() || !separator.empty()) {
    f.mode = kNumberComposed;
  }
  CopyCut(f.prefix, prefix);
  CopyCut(f.suffix, suffix);
  CopyCut(f.separator, separator);
  return f;
}

// Expects a name, a mark, the first format, and perhaps another mark and the second format. The
// result is the length of the name to keep: up to the mark when cut is set, otherwise all of the
// text.
size_t SplitHouseNumberFormats(std::string_view text, bool cut, std::string& first, std::string& second) {
  first.clear();
  second.clear();
  size_t mark = text.find(kFormatMark);
  if (mark == std::string_view::npos) return text.size();
  std::string_view rest = text.substr(mark + 1);
  size_t separator = std::string_view::npos;
  size_t percents = 0;
  size_t secondPercent = std::string_view::npos;
  for (size_t i = 0; i < rest.size(); ++i) {
    // Only percents of the first format are counted, since the loop ends at the separator. The two
    // bytes after the second one are data, not marks.
    if (rest[i] == '%' && ++percents == 2) secondPercent = i;
    if (rest[i] != kFormatMark) continue;
    // A width code may itself be 0x02.
    bool widthCode = secondPercent != std::string_view::npos && (i == secondPercent + 1 || i == secondPercent + 2);
    if (!widthCode) {
      separator = i;
      break;
    }
  }
  size_t lastStart = separator == std::string_view::npos ? 0 : separator + 1;
  // The tail mark is sought after the separator, so a 0x01 within the first format does not end
  // the text. When none is found, min turns npos into the full length.
  size_t end = cut ? rest.size() : std::min(rest.size(), rest.find(kHiddenTailMark, lastStart));
  if (separator == std::string_view::npos) {
    // A lone format serves both sides.
    first = second = std::string(rest.substr(0, end));
  } else {
    first = std::string(rest.substr(0, separator));
    second = std::string(rest.substr(lastStart, end - lastStart));
  }
  return cut ? mark : text.size();
}

bool InterpolateHouseNumber(uint32_t n, uint32_t from, uint32_t to, uint32_t parity, double& fraction) {
  if (parity >= kParityUndefined) return false;
  if (n < std::min(from, to) || n > std::max(from, to)) return false;
  if ((parity == kParityEven && n % 2 != 0) || (parity == kParityOdd && n % 2 == 0)) return false;
  // A range of one number has no span to divide by.
  if (from == to) {
    fraction = 0;
    return true;
  }
  double span = from > to ? double(from - to) : double(to - from);
  // Measured from the from end in either direction: 105 in 100 to 120 gives 0.25, and so does 115
  // in 120 down to 100.
  fraction = (n > from ? double(n - from) : double(from - n)) / span;
  return true;
}

HouseNumberDecoder::HouseNumberDecoder(AttributeRecordFormatter* formatter, const RecordTypePair* addresses)
    : formatter_(formatter), addresses_(addresses) {
  Reset();
}

// Restores the two unset marks that make Decode fail until both a range word and a record number
// are given.
void HouseNumberDecoder::Reset() {
  for (HouseNumberSide& side : sides_) side = HouseNumberSide{};
  rangeWord_ = kNoRangeWord;
  recordNumber_ = -1;
}

// Spreads one range over both sides. Mixed parity gives each side the full range; otherwise the
// first side takes the stated parity and the second the opposite one. Odd 101 to 121 leaves 101 to
// 121 on the first side and 102 to 120 on the second. An undefined parity leaves both sides
// cleared.
void HouseNumberDecoder::SetRanges(uint32_t parity, uint32_t from, uint32_t to) {
  HouseNumberSide& first = sides_[0];
  HouseNumberSide& second = sides_[1];
  first = second = HouseNumberSide{};
  if (parity == kParityMixed) {
    first.parity = second.parity = kParityMixed;
    first.from = second.from = from;
    first.to = second.to = to;
    return;
  }
  if (parity != kParityEven && parity != kParityOdd) return;
  uint32_t other = parity ^ 1;
  if (from == to) {
    // A single number lies on the side of its own parity only.
    HouseNumberSide& own = (from & 1) == parity ? first : second;
    own.parity = (from & 1) == parity ? parity : other;
    own.from = own.to = from;
    return;
  }
  first = {parity, RoundToParity(from, parity, true), RoundToParity(to, parity, false), {}, {}};
  second = {other, RoundToParity(from, other, true), RoundToParity(to, other, false), {}, {}};
}

// Walks the fields of the linked record: raw words and reals carry ranges, codes name the address
// record, and bytes carry format text. A field of another kind fails the whole record.
bool HouseNumberDecoder::DecodeLinkedRanges() {
  if (formatter_ == nullptr) return false;
  StreamPosition at = ResolveNameLink(rangeWord_);
  if (at.Offset() >= kStreamRecordBytes) return false;
  if (!formatter_->FormatRecord(at)) return false;
  HouseNumberRange ranges[2];
  int rangeCount = 0;
  std::string formatText;
  for (uint32_t k = 0; k < formatter_->FieldCount(); ++k) {
    const FormattedField& field = formatter_->Field(k);
    switch (field.Kind()) {
      case kFieldRawWords:
      case kFieldRawReal: {
        HouseNumberRange range = field.Kind() == kFieldRawWords ? DecodeShortRange(field.raw.Word(0))
                                                                 : DecodeLongRange(field.raw.Word(0), field.raw.Word(1));
        // Further ranges are ignored, as there are only two sides.
        if (rangeCount < 2) ranges[rangeCount++] = range;
        break;
      }
      case kFieldRawCode16:
      case kFieldRawCode32:
        // Replaces the record number that Decode set beforehand, so the address entry is read from
        // the record named here.
        recordToRead_ = field.raw.Code();
        break;
      case kFieldRawBytes: {
        std::span<const uint8_t> bytes = field.raw.Bytes();
        for (uint8_t b : bytes) {
          if (b == 0) break;  // a shorter piece ends at its terminator
          formatText.push_back(char(b));
        }
        break;
      }
      default:
        return false;
    }
  }
  if (!formatText.empty()) {
    std::string first, second;
    // The stored text has no leading mark, so one is added for the splitter to find. With cut set,
    // a 0x01 byte stays part of the format.
    SplitHouseNumberFormats(std::string(1, kFormatMark) + formatText, true, first, second);
    ParseHouseNumberFormat(first, 0);
    ParseHouseNumberFormat(second, 1);
    // Keeps a later TakeNameFormats from overwriting the record's own formats.
    formatsFromRecord_ = true;
  }
  if (rangeCount == 0) return false;
  if (rangeCount == 1) {
    SetRanges(ranges[0].parity, ranges[0].first, ranges[0].last);
    return true;
  }
  // Two ranges describe one side each and are taken as they stand, without rounding to parity.
  for (int s = 0; s < 2; ++s) sides_[s] = {ranges[s].parity, ranges[s].first, ranges[s].last, {}, {}};
  return true;
}

// The result tells whether the address entry was read, while decoded_ tells whether the ranges
// were. With no address table the ranges are still usable though the result is false.
bool HouseNumberDecoder::Decode() {
  decoded_ = false;
  formatsFromRecord_ = false;
  // The last record's own formats end here: a record without format texts
  // takes its name's.
  formats_[0] = nameFormats_[0];
  formats_[1] = nameFormats_[1];
  if (rangeWord_ == kNoRangeWord || recordNumber_ < 0) return false;
  recordToRead_ = uint32_t(recordNumber_);
  if (IsNameLink(rangeWord_)) {
    if (!DecodeLinkedRanges()) return false;
  } else {
    HouseNumberRange range = DecodeShortRange(rangeWord_);
    SetRanges(range.parity, range.first, range.last);
  }
  entry_.Clear();
  bool read = addresses_ != nullptr && ReadAddressEntry(*addresses_, recordToRead_, entry_);
  decoded_ = true;
  return read;
}

void HouseNumberDecoder::ParseHouseNumberFormat(std::string_view format, int side) {
  formats_[side & 1] = ParseHouseNumberFormatText(format);
}

// The name's formats are stored even when the record has its own, because the next Decode starts
// from them.
void HouseNumberDecoder::TakeNameFormats(std::string_view first, std::string_view second) {
  nameFormats_[0] = ParseHouseNumberFormatText(first);
  nameFormats_[1] = ParseHouseNumberFormatText(second);
  if (formatsFromRecord_) return;
  formats_[0] = nameFormats_[0];
  formats_[1] = nameFormats_[1];
}

void HouseNumberDecoder::FormatAll() {
  FormatNumber(0, false);
  FormatNumber(1, false);
  FormatNumber(0, true);
  FormatNumber(1, true);
}

// Writes one end of a side's range into its text buffer, cut to kAddressTextChars. The mask on
// side keeps the index within the two sides.
void HouseNumberDecoder::FormatNumber(int side, bool from) {
  const HouseNumberFormat& f = formats_[side & 1];
  HouseNumberSide& s = sides_[side & 1];
  uint32_t n = from ? s.from : s.to;
  char (&out)[kAddressTextChars + 1] = from ? s.fromText : s.toText;
  std::string digits = std::to_string(n);
  std::string text;
  switch (f.mode) {
    case kLetterAfterPrefix:
      // In the letter modes the number is a character code: 65 is written as "A".
      text = std::string(f.prefix) + char(n);
      break;
    case kLetterBeforeSuffix:
      text = std::string(1, char(n)) + f.suffix;
      break;
    case kNumberComposed: {
      std::string number = digits;
      if (f.hasWidthCodes) {
        // The second width code tells how many digits go behind the separator. With codes 0x22 and
        // 0x22 and separator "-", 1205 splits into "12" and "05" and gives "12-05". The limit
        // covers short numbers: 5 has no leading part and becomes "00-05".
        size_t split = std::min<size_t>(SplitCount(f.widthCodes[1]), digits.size());
        std::string_view all(digits);
        std::string_view leading = StripZeros(all.substr(0, all.size() - split));
        std::string_view trailing = StripZeros(all.substr(all.size() - split));
        number = PadZeros(leading, Nibble(f.widthCodes[0], from)) + f.separator +
                 PadZeros(trailing, Nibble(f.widthCodes[1], from));
      }
      text = f.prefix + number + f.suffix;
      break;
    }
    default:
      text = digits;
      break;
  }
  CopyCut(out, text);
}

const char* HouseNumberDecoder::ParityText(int side) const {
  uint32_t parity = sides_[side & 1].parity;
  // A parity outside the table reads as undefined.
  return kParityTexts[parity < 4 ? parity : kParityUndefined];
}

bool HouseNumberDecoder::MatchNumber(std::string_view text, int side, double& fraction) const {
  const HouseNumberSide& s = sides_[side & 1];
  const HouseNumberFormat& f = formats_[side & 1];
  if (s.parity >= kParityUndefined) return false;
  text = text.substr(0, std::min(text.size(), kMatchTextChars));
  std::string_view prefix(f.prefix), suffix(f.suffix);
  // Must precede the cuts below: it keeps prefix and suffix from overlapping and the length from
  // wrapping below zero.
  if (text.size() < prefix.size() + suffix.size()) return false;
  if (!SameNoCase(text.substr(0, prefix.size()), prefix)) return false;
  if (!SameNoCase(text.substr(text.size() - suffix.size()), suffix)) return false;
  std::string_view rest = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  uint32_t n = 0;
  std::string_view separator(f.separator);
  if (f.mode == kLetterAfterPrefix || f.mode == kLetterBeforeSuffix) {
    if (rest.size() != 1) return false;
    // Folded to upper case, so an entered "b" counts as 66 and falls in a range from 65.
    n = storage::FoldUpperCp1252(static_cast<unsigned char>(rest[0]));
  } else if (f.mode == kNumberComposed && !separator.empty()) {
    std::string upper = Upper(rest);
    size_t at = upper.find(Upper(separator));
    if (at == std::string::npos) return false;
    std::string_view all(upper);
    std::string_view leading = all.substr(0, at);
    std::string_view trailing = all.substr(at + separator.size());
    if (!AllDigits(leading) || !AllDigits(trailing)) return false;
    // Pads the trailing part back to its digit count before joining, so "12-5" and "12-05" both
    // give 1205 for width code 0x22. Joined without padding, the first would be 125.
    uint32_t width = std::max(Nibble(f.widthCodes[1], true), Nibble(f.widthCodes[1], false));
    if (!ParseNumber(std::string(leading) + PadZeros(StripZeros(trailing), width), n)) return false;
  } else if (!ParseNumber(rest, n)) {
    return false;
  }
  // A well-formed number must still lie in the range and have its parity; fraction is written only
  // then.
  return InterpolateHouseNumber(n, s.from, s.to, s.parity, fraction);
}

bool HouseNumberDecoder::FindSide(std::string_view text, int& side, double& fraction) const {
  // Cut before trimming, so leading blanks count towards the limit.
  std::string_view entered = Trim(text.substr(0, std::min(text.size(), kFindTextChars)));
  for (int s = 0; s < 2; ++s) {
    if (!MatchNumber(entered, s, fraction)) continue;
    const HouseNumberSide& a = sides_[0];
    const HouseNumberSide& b = sides_[1];
    // SetRanges gives both sides the same range when the parity is mixed. A match then cannot tell
    // the sides apart, so both are reported; otherwise the first matching side wins.
    bool same = a.parity == kParityMixed && b.parity == kParityMixed && a.from == b.from && a.to == b.to;
    side = same ? kSideBoth : s;
    return true;
  }
  return false;
}

}  // namespace ostrel
