#include "platform/win/code_page.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iconv.h>

#include "platform/win/win_constants.h"

namespace ostrel::win {
namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
// Room for the output to start with: no conversion here more than doubles.
constexpr size_t kGrowthFactor = 2;
constexpr size_t kSlack = 16;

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

// One conversion; nothing when the input is invalid or incomplete, or a
// character has no form in the target.
std::optional<std::string> Convert(const char* to, const char* from, const char* input, size_t inputBytes) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return std::nullopt;
  std::string output(inputBytes * kGrowthFactor + kSlack, '\0');
  char* in = const_cast<char*>(input);  // iconv's interface is not const-correct
  size_t inLeft = inputBytes;
  size_t used = 0;
  bool ok = true;
  while (ok) {
    char* out = output.data() + used;
    size_t outLeft = output.size() - used;
    size_t result = iconv(cd, inLeft ? &in : nullptr, &inLeft, &out, &outLeft);
    used = output.size() - outLeft;
    if (result != size_t(-1) && inLeft == 0) break;
    ok = result == size_t(-1) && errno == E2BIG;
    if (ok) output.resize(output.size() * 2);
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  output.resize(used);
  return output;
}

}  // namespace

std::optional<std::string> ConvertCharset(const char* to, const char* from, std::string_view bytes) {
  return Convert(to, from, bytes.data(), bytes.size());
}

namespace {

bool IsValidCall(uint32_t codePage, const void* text, int length, const void* out, int capacity) {
  return IconvName(codePage) && text && length != 0 && length >= -1 && capacity >= 0 && (capacity == 0 || out);
}

void SetError(uint32_t* error, uint32_t value) {
  if (error) *error = value;
}

// The common end of both calls: size query, fit check, copy.
template <typename Unit>
int Deliver(const std::basic_string<Unit>& converted, Unit* out, int capacity, uint32_t* error) {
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
  std::optional<std::string> raw = Convert(kUtf16, name, bytes.data(), bytes.size());
  if (!raw) return std::nullopt;
  std::u16string text(raw->size() / 2, u'\0');
  std::memcpy(text.data(), raw->data(), text.size() * 2);
  return text;
}

std::optional<std::string> EncodeCodePage(uint32_t codePage, std::u16string_view text) {
  const char* name = IconvName(codePage);
  if (!name) return std::nullopt;
  return Convert(name, kUtf16, reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

int MultiByteToWideChar(uint32_t codePage, const char* text, int length, char16_t* out, int capacity,
                        uint32_t* error) {
  if (!IsValidCall(codePage, text, length, out, capacity)) {
    SetError(error, kErrorInvalidParameter);
    return 0;
  }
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
  size_t n = length == -1 ? Utf16Length(text) + 1 : size_t(length);
  std::optional<std::string> converted = EncodeCodePage(codePage, std::u16string_view(text, n));
  if (!converted) {
    SetError(error, kErrorNoUnicodeTranslation);
    return 0;
  }
  return Deliver(*converted, out, capacity, error);
}

}  // namespace ostrel::win
