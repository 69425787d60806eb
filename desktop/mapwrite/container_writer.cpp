/*
 * Lays out a container as two counts, fixed 24-byte entries and then the subfiles' bytes in the
 * order they were added. Directory works out the offsets from the entries' sizes alone, so the
 * data must be appended in that same order, and MapContainerDirectory can do without the data.
 * Bytes checks nothing itself; the functions that return a Checked result ask Refusal before they
 * build anything.
 */
#include "desktop/mapwrite/container_writer.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <set>

namespace ostrel::mapwrite {

// The low word goes first, so all eight bytes are little-endian: 1.0 ends in F0 3F.
void PutF64(std::string& out, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  PutU32(out, uint32_t(bits));
  PutU32(out, uint32_t(bits >> 32));
}

// Overwrites four bytes already in the string, which must reach at least to offset + 4; it does
// not grow.
void PokeU32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

ContainerWriter& ContainerWriter::Add(const std::string& fileName, std::string data) {
  size_t dot = fileName.find('.');
  Entry entry;
  entry.name = fileName.substr(0, dot);
  entry.extension = dot == std::string::npos ? "" : fileName.substr(dot + 1);
  // Taken before the move below empties the source.
  entry.size = data.size();
  entry.data = std::move(data);
  entries_.push_back(std::move(entry));
  return *this;
}

ContainerWriter& ContainerWriter::SetUsed(int32_t used) {
  used_ = used;
  return *this;
}

ContainerWriter& ContainerWriter::SetCapacity(int32_t capacity) {
  capacity_ = capacity;
  return *this;
}

std::string ContainerWriter::Directory() const {
  const int32_t count = int32_t(entries_.size());
  const int32_t capacity = capacity_.value_or(count);
  std::string out;
  PutU32(out, uint32_t(used_.value_or(count)));
  PutU32(out, uint32_t(capacity));
  // Every entry is written even when the capacity is set below their number. The data starts
  // behind the unused, zeroed entries too: two subfiles of 100 and 50 bytes with capacity 18 start
  // at 8 + 24 * 18 = 440 and at 540.
  const int32_t stored = std::max(capacity, count);
  uint32_t dataOffset = uint32_t(8 + 24 * std::max(stored, 0));
  for (int32_t i = 0; i < stored; ++i) {
    std::string field(24, '\0');
    if (i < count) {
      const Entry& e = entries_[size_t(i)];
      std::copy_n(e.name.begin(), std::min<size_t>(e.name.size(), 9), field.begin());
      std::copy_n(e.extension.begin(), std::min<size_t>(e.extension.size(), 4), field.begin() + 9);
      PokeU32(field, 16, dataOffset);
      PokeU32(field, 20, uint32_t(e.size));
      dataOffset += uint32_t(e.size);
    }
    out += field;
  }
  return out;
}

std::string ContainerWriter::Bytes() const {
  std::string out = Directory();
  size_t total = out.size();
  for (const Entry& e : entries_) total += e.data.size();
  out.reserve(total);
  for (const Entry& e : entries_) out += e.data;
  return out;
}

std::string ContainerWriter::Refusal() const {
  const size_t count = entries_.size();
  if (count < 1 || count > size_t(mapwrite::kContainerMaxSubfiles)) {
    return "ContainerWriter: a container holds 1 to " + std::to_string(mapwrite::kContainerMaxSubfiles) +
           " subfiles, not " + std::to_string(count);
  }
  const int32_t used = used_.value_or(int32_t(count)), capacity = capacity_.value_or(int32_t(count));
  // The overrides may not hide a subfile: the used count must equal the entries, and the capacity
  // may be larger but not smaller.
  if (used < 1 || used > mapwrite::kContainerMaxSubfiles || capacity < used ||
      capacity > mapwrite::kContainerMaxSubfiles + 1 || size_t(used) != count) {
    return "ContainerWriter: the directory's counts do not name every subfile";
  }
  std::set<std::string> names;
  // Summed in 64 bits, so a container too large is refused before Directory's 32-bit offsets could
  // wrap.
  uint64_t total = 8 + 24 * uint64_t(std::max<int32_t>(capacity, int32_t(count)));
  for (const Entry& e : entries_) {
    const std::string name = e.extension.empty() ? e.name : e.name + "." + e.extension;
    if (!mapwrite::IsSubfileName(name)) return "ContainerWriter: subfile name \"" + name + "\" is not 8.3";
    std::string folded = name;
    // The cast matters because toupper is undefined for negative char values.
    for (char& c : folded) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!names.insert(folded).second) return "ContainerWriter: two subfiles are named \"" + name + "\"";
    total += e.size;
  }
  if (total > mapwrite::kContainerMaxBytes) return "ContainerWriter: a container holds less than 4 GiB";
  return {};
}

mapwrite::Checked<std::string> ContainerWriter::Write() const {
  using Result = mapwrite::Checked<std::string>;
  if (std::string refusal = Refusal(); !refusal.empty()) return Result::Refused(std::move(refusal));
  return Bytes();
}

// Uses the writer up: afterwards the entries keep their names and sizes but no bytes. A refusal
// releases nothing.
mapwrite::Checked<std::string> ContainerWriter::WriteReleasing() {
  using Result = mapwrite::Checked<std::string>;
  if (std::string refusal = Refusal(); !refusal.empty()) return Result::Refused(std::move(refusal));
  std::string out = Directory();
  size_t total = out.size();
  for (const Entry& e : entries_) total += e.data.size();
  out.reserve(total);
  for (Entry& e : entries_) {
    out += e.data;
    // Swapping with an empty string gives the memory back, which clear() need not do.
    std::string().swap(e.data);
  }
  return out;
}

namespace {

ContainerWriter WriterOf(std::vector<std::pair<std::string, std::string>> files) {
  ContainerWriter writer;
  const size_t count = files.size();
  for (auto& [name, bytes] : files) writer.Add(name, std::move(bytes));
  // Up to 16 spare entries, limited to the format's maximum; with more files than that, Refusal
  // turns the container down by its count.
  writer.SetCapacity(int32_t(std::min<size_t>(count + 16, mapwrite::kContainerMaxSubfiles)));
  return writer;
}

}  // namespace

mapwrite::Checked<std::string> MapContainerDirectory(const std::vector<std::pair<std::string, uint64_t>>& files) {
  using Result = mapwrite::Checked<std::string>;
  ContainerWriter writer;
  for (const auto& [name, size] : files) {
    writer.Add(name, {});
    // Add recorded 0 for the empty data; the offsets and the size limit need the real size.
    writer.entries_.back().size = size;
  }
  // Must stay the same formula as in WriterOf, or the directory would differ from the one
  // WriteMapContainer writes.
  writer.SetCapacity(int32_t(std::min<size_t>(files.size() + 16, mapwrite::kContainerMaxSubfiles)));
  if (std::string refusal = writer.Refusal(); !refusal.empty()) return Result::Refused(std::move(refusal));
  return writer.Directory();
}

// The files are copied into the writer, so the caller's stay whole.
mapwrite::Checked<std::string> WriteMapContainer(const std::vector<std::pair<std::string, std::string>>& files) {
  return WriterOf(files).Write();
}

mapwrite::Checked<std::string> WriteMapContainer(std::vector<std::pair<std::string, std::string>>&& files) {
  ContainerWriter writer = WriterOf(std::move(files));
  // The caller's list ends up empty even when the container is refused.
  files.clear();
  return writer.WriteReleasing();
}

}  // namespace ostrel::mapwrite
