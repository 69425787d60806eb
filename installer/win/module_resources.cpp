/*
 * Reads numbered resources straight from the loaded module and converts ANSI text to wide
 * characters.
 */
#include "installer/win/module_resources.h"

#include <climits>

namespace ostrel::installer {

std::optional<std::span<const unsigned char>> ModuleResources::Find(int type, int id) const {
  // FindResourceW wants the name before the type, the reverse of Find's own order.
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module_, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  // The span views the module's own memory: nothing is copied or needs freeing, and it is valid
  // while the module stays loaded.
  return std::span<const unsigned char>(static_cast<const unsigned char*>(bytes),
                                        SizeofResource(module_, found));
}

std::wstring ModuleResources::Widen(std::string_view narrow) const {
  // MultiByteToWideChar takes an int length and treats 0 as an error.
  if (narrow.empty() || narrow.size() > INT_MAX) return {};
  int length = int(narrow.size());
  // A call without an output buffer returns the size needed; with the explicit length no
  // terminator is counted.
  int wide = MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, nullptr, 0);
  if (wide <= 0) return {};
  std::wstring text(size_t(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, text.data(), wide);
  return text;
}

}  // namespace ostrel::installer
