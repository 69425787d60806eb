/*
 * Converts between two code pages and UTF-16 held in host byte order. The two device calls check
 * their arguments, turn the length into a unit count, convert the whole text into a string of
 * their own and leave size query, fit check and copy to Deliver. The caller's buffer is therefore
 * untouched unless the complete result fits.
 */
#include "platform/win/code_page.h"

#include <bit>
#include <climits>
#include <cstring>

#include "platform/charset/charset.h"
#include "platform/win/win_constants.h"

namespace ostrel::win {
namespace {

// The byte order is named because the converted bytes are copied straight to and from char16_t.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

const char* IconvName(uint32_t codePage) {
  switch (codePage) {
    case kCodePageWestern:
      return "CP1252";
    case kCodePageJapanese:
      return "CP932";
    default:
      return nullptr;
  }
}

bool IsValidCall(uint32_t codePage, const void* text, int length, const void* out, int capacity) {
  // A null out is accepted only with capacity 0, the size query, which never writes to it.
  return IconvName(codePage) && text && length != 0 && length >= -1 && capacity >= 0 && (capacity == 0 || out);
}

void SetError(uint32_t* error, uint32_t value) {
  if (error) *error = value;
}

// The common end of both calls: size query, fit check, copy.
template <typename Unit>
int Deliver(const std::basic_string<Unit>& converted, Unit* out, int capacity, uint32_t* error) {
  // Checked before the size query too, since the size is returned as an int.
  if (converted.size() > size_t(INT_MAX)) {
    SetError(error, kErrorInsufficientBuffer);
    return 0;
  }
  if (capacity == 0) return int(converted.size());
  if (converted.size() > size_t(capacity)) {
    SetError(error, kErrorInsufficientBuffer);
    return 0;
  }
  std::memcpy(out, converted.data(), converted.size() * sizeof(Unit));
  return int(converted.size());
}

size_t Utf16Length(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

std::optional<std::u16string> DecodeCodePage(uint32_t codePage, std::string_view bytes) {
  const char* name = IconvName(codePage);
  if (!name) return std::nullopt;
  std::optional<std::string> raw = charset::ConvertCharset(kUtf16, name, bytes);
  if (!raw) return std::nullopt;
  // Two bytes make one unit, so a character outside the basic plane counts as two.
  std::u16string text(raw->size() / 2, u'\0');
  std::memcpy(text.data(), raw->data(), text.size() * 2);
  return text;
}

std::optional<std::string> EncodeCodePage(uint32_t codePage, std::u16string_view text) {
  const char* name = IconvName(codePage);
  if (!name) return std::nullopt;
  const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return charset::ConvertCharset(name, kUtf16, bytes);
}

int MultiByteToWideChar(uint32_t codePage, const char* text, int length, char16_t* out, int capacity,
                        uint32_t* error) {
  if (!IsValidCall(codePage, text, length, out, capacity)) {
    SetError(error, kErrorInvalidParameter);
    return 0;
  }
  // With -1 the NUL is converted and counted too: "AB" gives n = 3, and a capacity of 2 then fails
  // as too small. An explicit length adds no NUL to the output.
  size_t n = length == -1 ? std::strlen(text) + 1 : size_t(length);
  std::optional<std::u16string> converted = DecodeCodePage(codePage, std::string_view(text, n));
  if (!converted) {
    SetError(error, kErrorNoUnicodeTranslation);
    return 0;
  }
  return Deliver(*converted, out, capacity, error);
}

int WideCharToMultiByte(uint32_t codePage, const char16_t* text, int length, char* out, int capacity,
                        uint32_t* error) {
  if (!IsValidCall(codePage, text, length, out, capacity)) {
    SetError(error, kErrorInvalidParameter);
    return 0;
  }
  // Counted in UTF-16 units, not bytes; EncodeCodePage doubles it for the byte view.
  size_t n = length == -1 ? Utf16Length(text) + 1 : size_t(length);
  std::optional<std::string> converted = EncodeCodePage(codePage, std::u16string_view(text, n));
  if (!converted) {
    SetError(error, kErrorNoUnicodeTranslation);
    return 0;
  }
  return Deliver(*converted, out, capacity, error);
}

}  // namespace ostrel::win
