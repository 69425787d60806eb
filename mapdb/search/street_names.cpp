/*
 * Turns an entered street name into the marked composite form, and a stored composite back into
 * parts or display text. Building works from the outside in: the prefix word comes off the front,
 * then the suffix word off the end, then the type word, which by then stands last. What is left is
 * the base name, shortened where needed so that the marked words still fit. The opposite direction
 * cuts at the marks from the rear and needs no word lists.
 */
#include "mapdb/search/street_names.h"

#include <utility>

#include "frame/base/compare_no_case.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/search_group_lookups.h"

namespace ostrel {
namespace {

bool SameWord(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

uint16_t SplitLastWord(const NamePartLists& lists, int list, std::string_view& name) {
  const size_t blank = name.rfind(' ');
  if (blank == std::string_view::npos) return kNoStreetWord;
  // Several blanks may stand before the last word, so they go with it; name itself changes only on
  // a match.
  const std::string_view front = TrimTrailingBlanks(name.substr(0, blank));
  if (front.empty()) return kNoStreetWord;  // a single word stays whole
  // Empty when the name ends in a blank, so BuildStreetSearchName trims the name before it splits.
  const std::string_view last = name.substr(blank + 1);
  for (uint16_t n = 0; n < lists.Count(list); ++n) {
    if (SameWord(last, lists.GetWord(n, list))) {
      name = front;
      return n;
    }
  }
  return kNoStreetWord;
}

void AppendWord(std::string& out, char mark, const NamePartLists& lists, int list, uint16_t n) {
  if (n == kNoStreetWord) return;
  out += mark;
  out += lists.GetWord(n, list);
}

}  // namespace

uint16_t SplitStreetPrefix(const NamePartLists& lists, std::string_view name, std::string_view& rest) {
  rest = name;
  const size_t blank = name.find(' ');
  // A word with nothing but blanks behind it is the name itself, not a prefix.
  if (blank == std::string_view::npos || name.find_first_not_of(' ', blank) == std::string_view::npos)
    return kNoStreetWord;
  for (uint16_t n = lists.Count(kPrefixList); n-- > 0;) {
    const std::string_view word = lists.GetWord(n, kPrefixList);
    // The name must be longer than the word, which keeps name[after] in range. With the word "N",
    // "N. Main St" moves after from 1 to 2 and gives the rest "Main St"; "North St" fails because
    // an "o" follows the N.
    if (name.size() <= word.size() || !SameWord(name.substr(0, word.size()), word)) continue;
    size_t after = word.size();
    if (name[after] == '.') ++after;
    // One blank, then more text that does not start with a blank.
    if (after + 1 < name.size() && name[after] == ' ' && name[after + 1] != ' ') {
      rest = name.substr(after + 1);
      return n;
    }
  }
  return kNoStreetWord;
}

uint16_t SplitStreetSuffix(const NamePartLists& lists, std::string_view& name) {
  return SplitLastWord(lists, kSuffixList, name);
}

uint16_t SplitStreetType(const NamePartLists& lists, std::string_view& name) {
  return SplitLastWord(lists, kTypeList, name);
}

bool BuildStreetSearchName(const NamePartLists* lists, std::string_view entered, std::string& composite,
                           std::string* base, std::string* rest, std::string* alternative) {
  // The cut comes before the split, so a suffix word beyond character 42 is not recognised.
  std::string_view name = entered.substr(0, kCompositeNameLimit);
  if (lists == nullptr || !AddressRecordHasNumbers(lists)) {
    composite = name;
    for (std::string* out : {base, rest, alternative})
      if (out != nullptr) *out = name;
    return false;
  }
  name = TrimTrailingBlanks(name);
  std::string_view behindPrefix;
  const uint16_t prefix = SplitStreetPrefix(*lists, name, behindPrefix);
  std::string_view work = behindPrefix;
  const uint16_t suffix = SplitStreetSuffix(*lists, work);
  const uint16_t type = SplitStreetType(*lists, work);

  const std::pair<uint16_t, int> found[] = {{type, kTypeList}, {prefix, kPrefixList}, {suffix, kSuffixList}};
  // Each word costs its length plus one mark byte. "N Main St SW" needs 2 + 3 + 3 = 8, which
  // leaves 34 characters for the base "Main".
  size_t words = 0;
  for (auto [n, list] : found)
    if (n != kNoStreetWord) words += 1 + std::string_view(lists->GetWord(n, list)).size();
  const std::string_view baseName = work.substr(0, words < kCompositeNameLimit ? kCompositeNameLimit - words : 0);

  composite.assign(baseName);
  AppendWord(composite, kStreetTypeMark, *lists, kTypeList, type);
  AppendWord(composite, kStreetPrefixMark, *lists, kPrefixList, prefix);
  AppendWord(composite, kStreetSuffixMark, *lists, kSuffixList, suffix);
  // Takes effect only when the marked words alone exceed the limit; the base is empty by then.
  if (composite.size() > kCompositeNameLimit) composite.resize(kCompositeNameLimit);
  if (base != nullptr) base->assign(baseName);
  if (rest != nullptr) rest->assign(behindPrefix);
  if (alternative != nullptr) {
    alternative->assign(behindPrefix);
    AppendWord(*alternative, kStreetPrefixMark, *lists, kPrefixList, prefix);
    AppendWord(*alternative, kStreetSuffixMark, *lists, kSuffixList, suffix);
  }
  return prefix != kNoStreetWord || type != kNoStreetWord || suffix != kNoStreetWord;
}

CompositeNameParts SplitCompositeName(std::string_view composite) {
  size_t tail = composite.find(kNameTailMark);
  if (tail == std::string_view::npos) tail = composite.find(kNameOldTailMark);
  // With neither mark present tail is npos, and substr keeps the whole text.
  std::string_view text = composite.substr(0, tail);
  CompositeNameParts parts;
  auto cut = [&text](char mark, std::optional<std::string_view>& part) {
    // Each cut shortens text to what precedes its mark, so the calls below must run in reverse of
    // the stored order: cutting the type first would leave prefix and suffix inside it. A mark
    // with nothing behind it gives a present but empty part.
    const size_t at = text.rfind(mark);
    if (at == std::string_view::npos) return;
    part = text.substr(at + 1);
    text = text.substr(0, at);
  };
  cut(kStreetSuffixMark, parts.Suffix);
  cut(kStreetPrefixMark, parts.Prefix);
  cut(kStreetTypeMark, parts.Type);
  parts.Base = text;
  return parts;
}

bool FormatCompositeName(std::string_view stored, std::string& text) {
  // The parts are views into stored, so stored must not refer to text, which is cleared next.
  const CompositeNameParts parts = SplitCompositeName(stored.substr(0, kCompositeNameLimit));
  text.clear();
  if (parts.Prefix) text.append(*parts.Prefix).append(" ");
  text.append(parts.Base);
  if (parts.Type) text.append(" ").append(*parts.Type);
  if (parts.Suffix) text.append(" ").append(*parts.Suffix);
  return parts.Prefix || parts.Type || parts.Suffix;
}

}  // namespace ostrel
