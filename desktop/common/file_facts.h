// What a file was when a tool read it: whether it was there, its size, its
// time and a hash of its bytes; a tool that later writes in its place
// compares them first, and writes nothing past a file that changed
// underneath it.
#pragma once
#include <cstdint>
#include <filesystem>

namespace ostrel::desktop {

struct FileFacts {
  std::filesystem::path path;
  bool exists = false;
  uintmax_t size = 0;
  int64_t mtimeNs = 0;
  uint64_t hash = 0;
  bool operator==(const FileFacts& other) const {
    return exists == other.exists && size == other.size && mtimeNs == other.mtimeNs && hash == other.hash;
  }
};

FileFacts FactsOf(const std::filesystem::path& path);

}  // namespace ostrel::desktop
