/*
 * Holds subfile bytes in a temporary file on disk instead of in memory until the container is
 * written. Put appends the bytes and empties the caller's strings, leaving the names as keys to
 * where each piece lies; WriteContainer then takes the same list, writes the directory and copies
 * the bytes behind it in list order. One stream serves both writing and reading, so each side
 * seeks before it starts.
 */
#include "desktop/mapbuild/subfile_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "desktop/mapwrite/container_writer.h"

namespace ostrel::desktop::mapbuild {
namespace {

// Callers set errno to 0 before the operation, so that an older failure is not reported as the
// reason; where it stays 0, the message names just the path.
[[noreturn]] void CannotWrite(const std::filesystem::path& path) {
  throw Refused{"cannot write " + path.string() + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()),
                true};
}

}  // namespace

SubfileSpool::SubfileSpool(const MapBuildSpool& paths) : paths_(paths) {
  errno = 0;
  // With both in and out, trunc is what lets a missing file be created; it also empties one left
  // behind.
  spool_.open(paths_.subfiles, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
  if (!spool_) CannotWrite(paths_.subfiles);
}

SubfileSpool::~SubfileSpool() {
  spool_.close();
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove(paths_.subfiles, ignored);
}

void SubfileSpool::Put(NamedFiles& files, size_t from) {
  // Writes go to the tracked end, wherever an earlier read left the stream.
  spool_.seekp(std::streamoff(end_));
  for (size_t k = from; k < files.size(); ++k) {
    std::string& bytes = files[k].second;
    errno = 0;
    spool_.write(bytes.data(), std::streamsize(bytes.size()));
    if (!spool_) CannotWrite(paths_.subfiles);
    // Pieces of 100 and 50 bytes get offsets 0 and 100, and end_ becomes 150. A name put again
    // points to its newer bytes.
    pieces_[files[k].first] = {end_, bytes.size()};
    end_ += bytes.size();
    // Swapping gives the memory back, which clear() need not do. The string's size is 0 from here
    // on, so the real size must come from pieces_.
    std::string().swap(bytes);
  }
}

void SubfileSpool::CopyOut(std::ofstream& out, const Piece& piece) {
  // At most 1 MiB at a time: a piece of 2.5 MiB takes three rounds, an empty one none.
  std::vector<char> buffer(std::min<uint64_t>(piece.size, 1 << 20));
  spool_.seekg(std::streamoff(piece.offset));
  for (uint64_t left = piece.size; left > 0;) {
    const size_t n = size_t(std::min<uint64_t>(left, buffer.size()));
    errno = 0;
    if (!spool_.read(buffer.data(), std::streamsize(n))) CannotWrite(paths_.subfiles);
    if (!out.write(buffer.data(), std::streamsize(n))) CannotWrite(paths_.container);
    left -= n;
  }
}

uint64_t SubfileSpool::WriteContainer(const NamedFiles& files, const std::string& what) {
  std::vector<std::pair<std::string, uint64_t>> sizes;
  for (const auto& [name, bytes] : files) {
    const auto spooled = pieces_.find(name);
    // Sizes follow the order of `files`, the order in which the bytes are written below.
    sizes.push_back({name, spooled != pieces_.end() ? spooled->second.size : bytes.size()});
  }
  const std::string directory = Take(mapwrite::MapContainerDirectory(sizes), what);
  spool_.flush();
  try {
    errno = 0;
    std::ofstream out(paths_.container, std::ios::binary | std::ios::trunc);
    if (!out.write(directory.data(), std::streamsize(directory.size()))) CannotWrite(paths_.container);
    uint64_t size = directory.size();
    for (size_t k = 0; k < files.size(); ++k) {
      const auto spooled = pieces_.find(files[k].first);
      if (spooled != pieces_.end()) {
        CopyOut(out, spooled->second);
      } else if (!out.write(files[k].second.data(), std::streamsize(files[k].second.size()))) {
        CannotWrite(paths_.container);
      }
      size += sizes[k].second;
    }
    out.close();
    // Buffered bytes may reach the disk only at the close, so a full disk may first show here.
    if (!out) CannotWrite(paths_.container);
    return size;
  } catch (...) {
    std::error_code ignored;
    // The stream is already closed by unwinding, and no half-written container stays behind.
    std::filesystem::remove(paths_.container, ignored);
    throw;
  }
}

}  // namespace ostrel::desktop::mapbuild
