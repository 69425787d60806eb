// A map container file (".img", ".imi"): its directory loaded, then every
// usable subfile opened by name, read whole in pieces, sought to its end and
// past it, into its middle and back from its end, and read again, through the
// subfile handles the map code uses.
//
// The target reads the directory entry of each opened subfile from the
// input itself (little-endian offset and size at bytes 16 and 20 of its 24;
// the entries follow the two 4-byte counts): the entry's data lies inside
// the file, and every read returns exactly the file's bytes of the subfile
// at the read position, never one past its end: read whole, the pieces make
// the subfile; at the end a read gives nothing; a seek lands where asked or
// at the end, never before the start.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "mapdb/containers/container_files.h"
#include "mapdb/containers/container_subfiles.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

constexpr size_t kCountsBytes = 8;
constexpr size_t kEntryBytes = 24;
constexpr size_t kPiece = 97;

uint32_t LoadLe32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
  return value;
}

// Reads up to n bytes at the handle's position: they must be the subfile's
// bytes from `at` on, as many as it has left, at most n.
void CheckRead(SubfileHandle h, std::string_view subfile, size_t at, size_t n) {
  char buffer[kPiece];
  const int64_t got = ReadContainerSubfile(h, buffer, n);
  const size_t expected = at < subfile.size() ? std::min(n, subfile.size() - at) : 0;
  fuzz::Check(got >= 0 && size_t(got) == expected, "a read returns what the subfile has left, no more");
  fuzz::Check(std::memcmp(buffer, subfile.data() + std::min(at, subfile.size()), expected) == 0,
              "a read returns the subfile's bytes at its position");
}

void CheckSubfile(SubfileHandle h, std::string_view subfile) {
  // Whole, in pieces.
  std::string whole;
  char buffer[kPiece];
  for (int64_t got; (got = ReadContainerSubfile(h, buffer, sizeof buffer)) > 0 && whole.size() <= subfile.size();)
    whole.append(buffer, size_t(got));
  fuzz::Check(whole == subfile, "a subfile read whole is its bytes in the file, no more");
  CheckRead(h, subfile, subfile.size(), kPiece);
  const int64_t size = int64_t(subfile.size());
  fuzz::Check(SeekContainerSubfile(h, 0, 2) == size, "a seek to the end lands at the subfile's size");
  fuzz::Check(SeekContainerSubfile(h, size + 10, 0) == size, "a seek past the end stops at the end");
  CheckRead(h, subfile, subfile.size(), kPiece);
  fuzz::Check(SeekContainerSubfile(h, size / 2, 0) == size / 2, "a seek inside lands where asked");
  CheckRead(h, subfile, size_t(size / 2), kPiece);
  fuzz::Check(SeekContainerSubfile(h, -1, 0) == -1, "a seek before the start is refused");
  const int64_t back = SeekContainerSubfile(h, -5, 2);
  fuzz::Check(size >= 5 ? back == size - 5 : back == -1, "a seek back from the end lands there, never before the start");
  if (back >= 0) CheckRead(h, subfile, size_t(back), kPiece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file = fuzz::AsText(data, size);
  if (!fuzz::MountContainer(std::string(file))) return 0;
  const ContainerDirectory& directory = GetContainerDirectory(0);
  fuzz::Check(directory.counts.capacity >= 1 && directory.counts.capacity <= kContainerMaxEntries,
              "a loaded directory has a capacity in range");
  for (int32_t i = 0; i < directory.counts.used && i < 40; ++i) {
    const ContainerDirEntry& entry = directory.entries[i];
    std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    name += '.';
    name.append(entry.extension, strnlen(entry.extension, sizeof entry.extension));
    SubfileHandle h = OpenContainerSubfile(name, 0);
    if (SubfileHandleFailed(h)) continue;
    fuzz::Check(directory.usable[i] || ContainerHasSubfile(0, name), "only a usable entry opens");
    // The entry the handle reads, as the file gives it.
    const size_t opened = GetContainerSlots(0)[int16_t(h >> 16)].entry;
    const size_t at = kCountsBytes + kEntryBytes * opened;
    fuzz::Check(at + kEntryBytes <= file.size(), "an opened entry lies in the file");
    const uint64_t offset = LoadLe32(file, at + 16);
    const uint64_t length = LoadLe32(file, at + 20);
    fuzz::Check(offset + length <= file.size(), "an opened entry's data lies inside the file");
    CheckSubfile(h, file.substr(size_t(offset), size_t(length)));
    CloseContainerSubfile(h);
  }
  CloseMapContainers();
  return 0;
}
