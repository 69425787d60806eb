#include "desktop/common/file_facts.h"

#include <sys/stat.h>

#include <fstream>

namespace ostrel::desktop {

FileFacts FactsOf(const std::filesystem::path& path) {
  FileFacts facts;
  facts.path = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return facts;
  facts.exists = true;
  facts.size = uintmax_t(st.st_size);
  facts.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  // FNV-1a over the bytes.
  uint64_t hash = 1469598103934665603ULL;
  std::ifstream in(path, std::ios::binary);
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    for (std::streamsize i = 0; i < in.gcount(); ++i) hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ULL;
  }
  facts.hash = hash;
  return facts;
}

}  // namespace ostrel::desktop
