// Writes map databases for tests: the dictionary "name.dbd" and the record
// files, plain (page n at n x page size) or compressed page by page with a
// page-index file. All little-endian.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "desktop/mapwrite/map_limits.h"

namespace ostrel::mapwrite {

class DbWriter {
 public:
  enum class PageForm { kZlib, kRaw, kEmpty };

  explicit DbWriter(std::string name, int16_t pageSize = 512) : name_(std::move(name)), pageSize_(pageSize) {}

  // Adds a record file; its index in the dictionary.
  int AddFile(const std::string& name, int16_t slotsPerPage, int16_t slotSize, int16_t pageSize,
              uint16_t flags = 0);
  // Adds a compressed record file (flags 0x40 | extra) and its page-index
  // file right behind it; the record file's index.
  int AddCompressedFile(const std::string& name, const std::string& indexName, int16_t slotsPerPage,
                        int16_t slotSize, int16_t pageSize, uint16_t extraFlags = 0);
  int AddRecord(int16_t file, int16_t length, int16_t dataOffset, int16_t firstField, int16_t fieldCount);
  int AddField(int16_t record, char type, int16_t length, int16_t offset, char keyKind = 'n',
               int16_t keyFile = 0, int16_t flags = 0);
  // The fields of a record added before its fields were.
  void SetRecordFields(int record, int16_t firstField, int16_t fieldCount);
  int AddSet(int16_t owner, int16_t pointerOffset, int16_t firstMember, int16_t memberCount);
  int AddMember(int16_t record, int16_t pointerOffset);
  int AddKey(int16_t compoundField, int16_t componentField, int16_t offset);

  // The bytes of one slot (shorter slots are padded with zeros).
  void PutSlot(int file, uint32_t slot, const std::string& bytes);
  // How a page of a compressed file is stored (default zlib).
  void SetPageForm(int file, uint32_t page, PageForm form);

  // Dictionary and record files by subfile name.
  std::map<std::string, std::string> Files() const;
  // Files() when the database keeps the format's limits: a name the engine
  // opens (1 to 7 characters), 8.3 file names that differ, tables the
  // dictionary counts; else why not.
  mapwrite::Checked<std::map<std::string, std::string>> Write() const;
  // Write() letting each record file's slots go once its bytes are made, so
  // that a large database never stands twice; nothing more can be put.
  mapwrite::Checked<std::map<std::string, std::string>> WriteReleasing();
  std::string Dictionary() const;
  std::string FileBytes(int file) const;
  std::string IndexBytes(int file) const;

  // A record slot: type, own address, zero-filled to size.
  static std::string Slot(int16_t type, uint32_t address, size_t size);
  // Writes three u32 (a set or member pointer) at offset of a slot.
  static void PutPointer(std::string& slot, size_t offset, uint32_t a, uint32_t b, uint32_t c);

 private:
  struct File {
    std::string name;
    char type;
    int16_t slotsPerPage, slotSize, pageSize;
    uint16_t flags;
    // The slots put, a page's slots together (each slotSize bytes, zeros
    // where none was put): a large table keeps its bytes, not a string and
    // a tree node per record.
    std::map<uint32_t, std::string> pages;
    uint32_t highest = 0;  // the highest slot number put
    std::map<uint32_t, PageForm> forms;
  };
  static void Put(File& file, uint32_t slot, const std::string& bytes);
  std::string Page(const File& file, uint32_t page) const;
  uint32_t PageCount(const File& file) const;
  std::string PlainFile(const File& file) const;
  // Why the database breaks the format's limits; empty when it keeps them.
  std::string LimitPassed() const;
  // Files(), each record file's slots in `release` (this writer's own
  // files, when given) let go once its bytes are made.
  std::map<std::string, std::string> MakeFiles(std::vector<File>* release) const;

  std::string name_;
  int16_t pageSize_;
  std::vector<File> files_;
  std::vector<std::vector<int16_t>> records_, fields_, sets_, members_, keys_;
};

}  // namespace ostrel::mapwrite
