// Text conversion between the program's code pages and UTF-16, through iconv:
// 1252 (Western) and 932 (Japanese, Shift-JIS with the Windows extensions,
// half-width katakana as single bytes). Input that is not valid in its code
// page, and characters the target code page lacks, fail the conversion: no
// replacement characters are made up.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::win {

std::optional<std::u16string> DecodeCodePage(uint32_t codePage, std::string_view bytes);
std::optional<std::string> EncodeCodePage(uint32_t codePage, std::u16string_view text);

// The device's two conversion calls. length -1 takes the text up to and with
// its terminating NUL; otherwise exactly length units are converted. With
// capacity 0 they return the size the output needs and write nothing.
// Otherwise they return the units written, or 0 on failure with *error (when
// given) set: kErrorInvalidParameter (unknown code page, null text, a length
// of 0 or below -1, negative capacity), kErrorNoUnicodeTranslation (invalid input, or a
// character the code page lacks), kErrorInsufficientBuffer (the output does
// not fit; nothing beyond capacity is written).
int MultiByteToWideChar(uint32_t codePage, const char* text, int length, char16_t* out, int capacity,
                        uint32_t* error = nullptr);
int WideCharToMultiByte(uint32_t codePage, const char16_t* text, int length, char* out, int capacity,
                        uint32_t* error = nullptr);

}  // namespace ostrel::win
