// Conversion of text between two character sets through iconv (for example
// "CP1252" to "UTF-8"). Input that is not valid in its character set, and
// characters the target lacks, fail the conversion: no replacement characters
// are made up.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::charset {

// One whole conversion between two iconv character sets; nothing on any byte
// that cannot be converted.
std::optional<std::string> ConvertCharset(const char* to, const char* from, std::string_view bytes);

}  // namespace ostrel::charset
