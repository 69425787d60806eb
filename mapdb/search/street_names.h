// Street names in their composite form, as the attribute database stores
// them and the search looks them up: the base name, then (each only when
// present, in this order) byte 0x09 and the street type word, byte 0x10 and
// the prefix word, byte 0x11 and the suffix word; at most 42 characters.
// A stored name may carry data behind a byte 0x02 (or, without one, a byte
// 0x01) that is not name text. Words are compared without letter case
// (code page 1252 folding); the composite form spells them as their list.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct NamePartLists;

inline constexpr size_t kCompositeNameLimit = 42;
inline constexpr char kStreetTypeMark = '\x09';
inline constexpr char kStreetPrefixMark = '\x10';
inline constexpr char kStreetSuffixMark = '\x11';
inline constexpr char kNameTailMark = '\x02';
inline constexpr char kNameOldTailMark = '\x01';
inline constexpr uint16_t kNoStreetWord = 65535;

// A prefix word at the start of the name, followed by one blank (or ". ")
// and more text: its number in the prefix list (the list is searched from
// its last word down) with rest the text behind it; else kNoStreetWord.
uint16_t SplitStreetPrefix(const NamePartLists& lists, std::string_view name, std::string_view& rest);
// The last blank-separated word when it is in the suffix (type) list: its
// number, and name cut before it; a single word is never split.
uint16_t SplitStreetSuffix(const NamePartLists& lists, std::string_view& name);
uint16_t SplitStreetType(const NamePartLists& lists, std::string_view& name);

// The composite form of an entered name, and optionally its base name, the
// rest behind the prefix word (type and suffix still in it) and that rest
// followed by 0x10 prefix and 0x11 suffix. True when a prefix, type or
// suffix word was recognised; without any word lists the name (at most 42
// characters) is taken as it stands.
bool BuildStreetSearchName(const NamePartLists* lists, std::string_view entered, std::string& composite,
                           std::string* base = nullptr, std::string* rest = nullptr,
                           std::string* alternative = nullptr);

struct CompositeNameParts {
  std::string_view Base;
  std::optional<std::string_view> Type, Prefix, Suffix;
};

// The parts of a stored name (views into it).
CompositeNameParts SplitCompositeName(std::string_view composite);

// The display form of a stored name: "prefix base type suffix" with the
// parts present; true when it had a prefix, type or suffix part.
bool FormatCompositeName(std::string_view stored, std::string& text);

}  // namespace ostrel
