/*
 * Reads zero-terminated narrow texts out of resource bytes. LoadResourceString does the bounded
 * copy, LoadResourceText runs it on a temporary buffer and widens the result, and TextOf decides
 * where a text ends for both the copy and the emptiness test.
 */
#include "installer/core/installer_resources.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ostrel::installer {

namespace {

// The characters of a narrow text resource before its terminator.
std::string_view TextOf(std::span<const unsigned char> bytes) {
  const auto* chars = reinterpret_cast<const char*>(bytes.data());
  const auto* end = std::find(chars, chars + bytes.size(), '\0');
  return std::string_view(chars, size_t(end - chars));
}

}  // namespace

bool LoadResourceString(const ResourceSource& source, int type, int id, char* buffer, size_t size) {
  if (size == 0) return false;
  auto bytes = source.Find(type, id);
  if (!bytes) return false;
  std::string_view text = TextOf(*bytes);
  size_t count = std::min(text.size(), size - 1);
  // An empty resource may come with a null data pointer, which memcpy must not be given even for
  // zero bytes.
  if (count > 0) std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return true;
}

std::optional<std::wstring> LoadResourceText(const ResourceSource& source, int type, int id,
                                             size_t chars) {
  // One extra for the terminator: 80 gives an 81-byte buffer, of which at most 80 hold text. The
  // cut comes before widening, so it counts bytes.
  std::vector<char> buffer(chars + 1);
  if (!LoadResourceString(source, type, id, buffer.data(), buffer.size())) return std::nullopt;
  return source.Widen(buffer.data());
}

bool ResourceTextIsEmpty(const ResourceSource& source, int type, int id) {
  auto bytes = source.Find(type, id);
  // An absent resource gives false, so AdvancePage does not pass a page whose text is missing.
  return bytes && TextOf(*bytes).empty();
}

}  // namespace ostrel::installer
