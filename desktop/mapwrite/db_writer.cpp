/*
 * Collects table rows and slot bytes in memory, then turns them into a dictionary and its record
 * files. The Add calls append rows and return their index, which later calls use to refer to them;
 * PutSlot() places bytes into pages that are created on demand. Files(), Write() and
 * WriteReleasing() all end in MakeFiles(), which renders each data file and, for a compressed one,
 * the index file that must stand right behind it in files_. FileBytes() and IndexBytes() walk the
 * same pages separately and must agree on the form and length of each.
 */
#include "desktop/mapwrite/db_writer.h"

#include <zlib.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "desktop/mapwrite/container_writer.h"

namespace ostrel::mapwrite {
namespace {

std::string FileHeader(uint32_t word0, uint32_t slotLimit) {
  std::string h;
  PutU32(h, word0);
  PutU32(h, slotLimit);
  PutU32(h, 0);
  return h;
}

}  // namespace

int DbWriter::AddFile(const std::string& name, int16_t spp, int16_t slotSize, int16_t pageSize, uint16_t flags) {
  files_.push_back({name, 'd', spp, slotSize, pageSize, flags, {}, 0, {}});
  return int(files_.size()) - 1;
}

int DbWriter::AddCompressedFile(const std::string& name, const std::string& indexName, int16_t spp,
                                int16_t slotSize, int16_t pageSize, uint16_t extraFlags) {
  // Bit 0x40 is what sends FileBytes() and MakeFiles() down the compressed path, which tests flags
  // & 0xF0.
  int file = AddFile(name, spp, slotSize, pageSize, uint16_t(0x40 | extraFlags));
  // An index slot takes 8 bytes and a page keeps its first 4 for itself, so a 512-byte page holds
  // (512 - 4) / 8 = 63 slots.
  int16_t indexPerPage = int16_t((pageSize - 4) / 8);
  files_.push_back({indexName, 'c', indexPerPage, 8, pageSize, 0, {}, 0, {}});
  return file;
}

int DbWriter::AddRecord(int16_t file, int16_t length, int16_t dataOffset, int16_t firstField, int16_t fieldCount) {
  records_.push_back({file, length, dataOffset, firstField, fieldCount, 0});
  return int(records_.size()) - 1;
}

int DbWriter::AddField(int16_t record, char type, int16_t length, int16_t offset, char keyKind, int16_t keyFile,
                       int16_t flags) {
  // Key kind and type share the first word: key kind in the low byte.
  int16_t kinds = int16_t(uint8_t(keyKind) | uint8_t(type) << 8);
  // With type 'c' (0x63) and key kind 'n' (0x6E) the first word is 0x636E, so the key kind comes
  // first in the little-endian file.
  fields_.push_back({kinds, length, 0, 0, 0, keyFile, 0, offset, record, flags});
  return int(fields_.size()) - 1;
}

void DbWriter::SetRecordFields(int record, int16_t firstField, int16_t fieldCount) {
  // Columns 3 and 4 are firstField and fieldCount as AddRecord() lays them out; a change to that
  // row order must be made here too. An unknown record index throws std::out_of_range.
  records_.at(size_t(record))[3] = firstField;
  records_.at(size_t(record))[4] = fieldCount;
}

int DbWriter::AddSet(int16_t owner, int16_t pointerOffset, int16_t firstMember, int16_t memberCount) {
  sets_.push_back({'a', owner, pointerOffset, firstMember, memberCount, 0});
  return int(sets_.size()) - 1;
}

int DbWriter::AddMember(int16_t record, int16_t pointerOffset) {
  members_.push_back({record, pointerOffset, 0, 0});
  return int(members_.size()) - 1;
}

int DbWriter::AddKey(int16_t compoundField, int16_t componentField, int16_t offset) {
  keys_.push_back({compoundField, componentField, offset, 0});
  return int(keys_.size()) - 1;
}

void DbWriter::PutSlot(int file, uint32_t slot, const std::string& bytes) { Put(files_.at(size_t(file)), slot, bytes); }

// Slots count from 1. With 5 slots to a page, slot 7 goes to page (7 - 1) / 5 + 1 = 2, at slot
// position 6 % 5 = 1 there. Bytes past the slot size are cut.
void DbWriter::Put(File& f, uint32_t slot, const std::string& bytes) {
  f.highest = std::max(f.highest, slot);
  if (slot == 0 || f.slotsPerPage <= 0 || f.slotSize <= 0) return;  // no page shows it
  const size_t size = size_t(f.slotSize);
  std::string& page = f.pages[(slot - 1) / uint32_t(f.slotsPerPage) + 1];
  if (page.empty()) page.assign(size_t(f.slotsPerPage) * size, '\0');
  const size_t at = size_t((slot - 1) % uint32_t(f.slotsPerPage)) * size;
  const size_t n = std::min(bytes.size(), size);
  page.replace(at, n, bytes, 0, n);
  // Clears the rest of the slot, so a shorter second put leaves nothing of a longer first one.
  std::fill(page.begin() + std::ptrdiff_t(at + n), page.begin() + std::ptrdiff_t(at + size), '\0');
}

void DbWriter::SetPageForm(int file, uint32_t page, PageForm form) { files_.at(size_t(file)).forms[page] = form; }

// Type and address take the first 6 bytes; a size below 6 cuts into them.
std::string DbWriter::Slot(int16_t type, uint32_t address, size_t size) {
  std::string s;
  PutU16(s, type);
  PutU32(s, address);
  s.resize(size, '\0');
  return s;
}

// Overwrites 12 bytes in place, so the slot must already reach offset + 12 to keep its length.
void DbWriter::PutPointer(std::string& slot, size_t offset, uint32_t a, uint32_t b, uint32_t c) {
  std::string p;
  PutU32(p, a);
  PutU32(p, b);
  PutU32(p, c);
  slot.replace(offset, 12, p);
}

std::string DbWriter::Dictionary() const {
  std::string out("V3.00\x1A", 6);
  PutU16(out, pageSize_);
  // The counts stand in the order in which the tables follow below; the sixth is a fixed zero with
  // no table behind it.
  for (size_t n : {files_.size(), records_.size(), fields_.size(), sets_.size(), members_.size(), size_t(0),
                   keys_.size()})
    PutU16(out, int16_t(n));
  for (const File& f : files_) {
    // A file entry is 60 bytes: 48 for the name, a zero word, two characters and four words. That
    // holds only while the name fits in its 48.
    std::string entry(48, '\0');
    entry.replace(0, f.name.size(), f.name);
    PutU16(entry, 0);
    entry.push_back('c');
    entry.push_back(f.type);
    PutU16(entry, f.slotsPerPage);
    PutU16(entry, f.slotSize);
    PutU16(entry, f.pageSize);
    PutU16(entry, int16_t(f.flags));
    out += entry;
  }
  for (const auto* table : {&records_, &fields_, &sets_, &members_, &keys_})
    for (const auto& row : *table)
      for (int16_t v : row) PutU16(out, v);
  return out + "names";
}

// The highest slot sets the count, so gaps are counted as pages too: with 5 slots to a page, slot
// 11 alone gives 3 pages.
uint32_t DbWriter::PageCount(const File& f) const {
  return f.highest == 0 ? 0 : (f.highest - 1) / uint32_t(f.slotsPerPage) + 1;
}

std::string DbWriter::Page(const File& f, uint32_t page) const {
  std::string bytes(size_t(f.pageSize), '\0');
  const auto it = f.pages.find(page);
  // Slots begin at byte 4, behind a page head left at zero. A page nothing was put in comes out
  // all zeros.
  if (it != f.pages.end()) bytes.replace(4, it->second.size(), it->second);
  return bytes;
}

std::string DbWriter::PlainFile(const File& f) const {
  uint32_t pages = PageCount(f);
  uint32_t limit = f.highest + 1;
  // The slot limit is one past the highest slot. The header is then padded to a full page, which
  // puts page 1 at offset pageSize.
  std::string out = FileHeader(f.type == 'c' ? 0xFFFFFFFF : 0, limit);
  out.resize(size_t(f.pageSize), '\0');
  for (uint32_t p = 1; p <= pages; ++p) out += Page(f, p);
  return out;
}

std::string DbWriter::FileBytes(int file) const {
  const File& f = files_.at(size_t(file));
  if (!(f.flags & 0xF0)) return PlainFile(f);
  uint32_t limit = f.highest + 1;
  std::string out = FileHeader(0, limit);
  out.resize(size_t(f.pageSize), '\0');
  for (uint32_t p = 1; p <= PageCount(f); ++p) {
    auto form = f.forms.count(p) ? f.forms.at(p) : PageForm::kZlib;
    // An empty page takes no bytes at all here; only its index slot with offset 0 tells that it
    // exists.
    if (form == PageForm::kEmpty) continue;
    std::string page = Page(f, p);
    if (form == PageForm::kZlib) {
      // compressBound() gives the worst-case room, compress2() sets size to the bytes really used,
      // and the resize drops the rest. Packed pages follow each other without padding, so only the
      // index can locate them.
      uLongf size = compressBound(uLong(page.size()));
      std::string packed(size, '\0');
      if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(page.data()),
                    uLong(page.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
      packed.resize(size);
      page = packed;
    }
    out += page;
  }
  return out;
}

std::string DbWriter::IndexBytes(int file) const {
  const File& f = files_.at(size_t(file));
  const File& index = files_.at(size_t(file) + 1);
  // Works on a copy, as the method is const; the slots put here never reach files_.
  File table = index;
  // Page data starts behind the header page, so no stored page has offset 0 and 0 is free to mean
  // an empty page.
  uint32_t offset = uint32_t(f.pageSize);
  for (uint32_t p = 1; p <= PageCount(f); ++p) {
    auto form = f.forms.count(p) ? f.forms.at(p) : PageForm::kZlib;
    std::string slot;
    uint32_t length = 0;
    if (form == PageForm::kRaw) length = uint32_t(f.pageSize);
    if (form == PageForm::kZlib) {
      // Compressed again only for its length. Input and level must match FileBytes(), or the
      // offsets after this page would be wrong.
      std::string page = Page(f, p);
      uLongf size = compressBound(uLong(page.size()));
      std::string packed(size, '\0');
      compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(page.data()),
                uLong(page.size()), 9);
      length = uint32_t(size);
    }
    // The sign tells the forms apart: a raw page at 512 is stored as ~512 = -513, a compressed one
    // there as 512.
    int32_t stored = form == PageForm::kEmpty ? 0 : form == PageForm::kRaw ? ~int32_t(offset) : int32_t(offset);
    PutU32(slot, uint32_t(stored));
    PutU16(slot, int16_t(length));
    PutU16(slot, 0);
    Put(table, p, slot);
    offset += length;
  }
  return PlainFile(table);
}

std::map<std::string, std::string> DbWriter::Files() const {
  return MakeFiles(nullptr);
}

std::map<std::string, std::string> DbWriter::MakeFiles(std::vector<File>* release) const {
  std::map<std::string, std::string> out;
  out[name_ + ".dbd"] = Dictionary();
  for (size_t i = 0; i < files_.size(); ++i) {
    const File& f = files_[i];
    // Index files are not rendered by themselves; they come out with the data file in front of
    // them.
    if (f.type == 'c') continue;
    out[f.name] = FileBytes(int(i));
    if (f.flags & 0xF0) out[files_[i + 1].name] = IndexBytes(int(i));
    // Must come after IndexBytes(), which reads the same pages. Swapping with an empty map frees
    // the memory at once. The highest slot number stays, so a later call would still write the
    // pages, but filled with zeros.
    if (release != nullptr) {
      std::map<uint32_t, std::string>().swap((*release)[i].pages);
      std::map<uint32_t, PageForm>().swap((*release)[i].forms);
    }
  }
  return out;
}

std::string DbWriter::LimitPassed() const {
  if (name_.empty() || name_.size() > mapwrite::kDatabaseNameMax || !mapwrite::IsSubfileName(name_ + ".dbd")) {
    return "DbWriter: a database name holds 1 to " + std::to_string(mapwrite::kDatabaseNameMax) +
           " characters, not \"" + name_ + "\"";
  }
  // The dictionary's name is in the set from the start, since MakeFiles() keys its result by name
  // and an equal one would replace the other file.
  std::set<std::string> names{name_ + ".dbd"};
  for (const File& f : files_) {
    if (!mapwrite::IsSubfileName(f.name)) return "DbWriter: file name \"" + f.name + "\" is not 8.3";
    if (!names.insert(f.name).second) return "DbWriter: two files are named \"" + f.name + "\"";
  }
  for (size_t n : {files_.size(), records_.size(), fields_.size(), sets_.size(), members_.size(), keys_.size()}) {
    if (n > mapwrite::kDictionaryTableMax) {
      return "DbWriter: a dictionary table holds at most " + std::to_string(mapwrite::kDictionaryTableMax) +
             " rows, not " + std::to_string(n);
    }
  }
  return {};
}

mapwrite::Checked<std::map<std::string, std::string>> DbWriter::Write() const {
  using Result = mapwrite::Checked<std::map<std::string, std::string>>;
  const std::string passed = LimitPassed();
  if (!passed.empty()) return Result::Refused(passed);
  return Files();
}

mapwrite::Checked<std::map<std::string, std::string>> DbWriter::WriteReleasing() {
  using Result = mapwrite::Checked<std::map<std::string, std::string>>;
  const std::string passed = LimitPassed();
  // The check comes before any release, so a refused database still has its slots.
  if (!passed.empty()) return Result::Refused(passed);
  return MakeFiles(&files_);
}

}  // namespace ostrel::mapwrite
