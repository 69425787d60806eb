/*
 * Folds and compares device names byte by byte in Windows-1252 and converts names between that
 * code page and UTF-8. Both directions share one helper, which calls ConvertCharset only for text
 * with a byte of 0x80 or more.
 */
#include "platform/storage/code_page.h"

#include "platform/charset/charset.h"

namespace ostrel::storage {
namespace {

constexpr const char* kDeviceCodePage = "CP1252";
constexpr const char* kHostCharset = "UTF-8";

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

std::optional<std::string> Convert(const char* to, const char* from, std::string_view text) {
  // ASCII bytes are the same in both encodings, so such text, the empty one included, is copied
  // and cannot fail.
  if (IsAscii(text)) return std::string(text);
  return charset::ConvertCharset(to, from, text);
}

}  // namespace

unsigned char FoldUpperCp1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c == 0x9A || c == 0x9C) return static_cast<unsigned char>(c - 0x10);
  // 0xF7 is the division sign; 0x20 lower lies the multiplication sign 0xD7, and folding would
  // make the two equal.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  if (c == 0xFF) return 0x9F;
  return c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldUpperCp1252(static_cast<unsigned char>(a[i])) !=
        FoldUpperCp1252(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> DeviceToHostName(std::string_view deviceName) {
  return Convert(kHostCharset, kDeviceCodePage, deviceName);
}

std::optional<std::string> HostToDeviceName(std::string_view hostName) {
  return Convert(kDeviceCodePage, kHostCharset, hostName);
}

}  // namespace ostrel::storage
