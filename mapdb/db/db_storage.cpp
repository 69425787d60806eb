// The storage side of the database engine: files opened on first use (at
// most 8 at a time, the least recently used closed first), file headers, and
// the 8-page cache with second-chance replacement. Pages of compressed record
// files are restored through their page-index file.
#include <cstring>

#include <zlib.h>

#include "frame/base/engine_alloc.h"
#include "mapdb/containers/container_subfiles.h"
#include "mapdb/db/db_state.h"
#include "frame/base/byte_order.h"

namespace ostrel {
namespace {

// Turns a file and slot number into a pointer inside a cached page, opening files and reading
// headers on demand. DbReadSlot maps an address to a merged file, DbReadFileSlot checks the slot
// against the header's limit, and GetPage finds the page or fills a victim entry through
// DbReadFileAt. For a compressed file the page's location comes first from the index file, the
// next file in the table, through the same cache. DbOpenPageCache has to run once the file table
// and largest page size are known, and returned pointers last only until their page is replaced.
constexpr int kErrAccess = 13;
constexpr int kErrSharing = 32;

struct PageIndexSlot {
  int32_t offset;  // 0 empty; > 0 zlib stream there; < 0 raw at ~offset
  int16_t length;
};

// Only files of type 'd' count as compressed, which ends the recursion when an index file is read
// through the same path.
bool Compressed(int file) {
  const DbFileEntry& f = Db().files[size_t(file)];
  return f.type == kDbRecordFile && (f.flags & kDbCompressionBits) != 0;
}

// The sum is taken in 64 bits so it cannot wrap. File 3, page 10 falls in bucket 13 % 11 = 2.
int Bucket(int file, uint32_t page) { return int((uint64_t(uint32_t(file)) + page) % kDbHashBuckets); }

// Closes the first open file not used since the clock last passed it.
int16_t DbCloseLeastUsedFile() {
  DbTask& t = Db();
  const int count = int(t.files.size());
  // The first round may do no more than clear flags, so the bound allows a second. With files 0
  // and 1 open and both recently used, the steps clear 0, clear 1, then close 0. The bound also
  // ends the search when no file is open.
  for (int step = 0; step < 2 * count + 1 && count > 0; ++step) {
    int i = t.fileClock;
    t.fileClock = (t.fileClock + 1) % count;
    DbFileEntry& f = t.files[size_t(i)];
    if (f.status != 'o') continue;
    if (f.recentlyUsed) {
      f.recentlyUsed = 0;
      continue;
    }
    return DbCloseFile(i);
  }
  return kDbNoFileToClose;
}

int FindPage(int file, uint32_t page) {
  DbTask& t = Db();
  // The hint is the entry GetPage returned last, so repeated reads from one page skip the hash
  // chain.
  if (t.hint >= 0 && t.pages[t.hint].file == file && t.pages[t.hint].page == page) return t.hint;
  for (int i = t.buckets[Bucket(file, page)]; i >= 0; i = t.pages[i].hashNext) {
    if (t.pages[i].file == file && t.pages[i].page == page) return i;
  }
  return -1;
}

// Walks the links rather than the entries, so removing the head needs no special case. The next
// argument picks the hash chain or the file chain; an entry not on the chain changes nothing.
void Unlink(int16_t& head, int entry, int16_t DbPageEntry::*next) {
  DbTask& t = Db();
  for (int16_t* link = &head; *link >= 0; link = &(t.pages[*link].*next)) {
    if (*link == entry) {
      *link = t.pages[entry].*next;
      return;
    }
  }
}

void ReleasePage(int entry) {
  DbTask& t = Db();
  DbPageEntry& p = t.pages[entry];
  if (p.file < 0) return;
  // The bucket is computed from the old file and page, so both chains must be unlinked before file
  // is cleared. The buffer stays with the entry for reuse.
  Unlink(t.buckets[Bucket(p.file, p.page)], entry, &DbPageEntry::hashNext);
  if (size_t(p.file) < t.fileStates.size()) Unlink(t.fileStates[size_t(p.file)].firstPage, entry, &DbPageEntry::fileNext);
  p.file = -1;
  p.hashNext = p.fileNext = -1;
  if (t.group.held > 0) --t.group.held;
  if (t.hint == entry) t.hint = -1;
}

int ChooseVictim() {
  DbTask& t = Db();
  // A referenced entry loses its flag and is passed over once. At worst eight steps clear all
  // flags and the ninth returns the entry the hand started at.
  for (int step = 0; step < 2 * kDbPageCount; ++step) {
    int i = t.group.hand;
    t.group.hand = int16_t((t.group.hand + 1) % kDbPageCount);
    if (!t.pages[i].referenced) return i;
    t.pages[i].referenced = 0;
  }
  return -1;
}

int16_t ReadIndexSlot(int file, uint32_t page, PageIndexSlot& out) {
  const uint8_t* slot = nullptr;
  // Page n is described by slot n of the index file, both counted from 1. The slot is decoded at
  // once because its page may be replaced next.
  if (int16_t s = DbReadFileSlot(file + 1, page, slot)) return s;
  out = {LoadI32Le(slot), LoadI16Le(slot + 4)};
  return kDbOk;
}

int16_t InflatePage(const uint8_t* source, size_t length, uint8_t* destination, size_t pageSize) {
  if (source == nullptr || destination == nullptr) return kDbNoBuffer;
  uLongf produced = uLongf(pageSize);
  // A stream that unpacks to less than a full page is refused too, since the rest of the buffer
  // would hold old bytes.
  if (uncompress(destination, &produced, source, uLong(length)) != Z_OK || produced != pageSize) return kDbBadPage;
  return kDbOk;
}

int16_t ReadCompressedPage(int file, const PageIndexSlot& index, uint8_t* buffer) {
  DbTask& t = Db();
  const DbFileEntry& f = t.files[size_t(file)];
  const size_t pageSize = size_t(f.pageSize);
  if (index.offset == 0) {
    if (f.flags & kDbEmptyPageIsError) return kDbEmptyPage;
    std::memset(buffer, 0, pageSize);
    return kDbOk;
  }
  // Besides rejecting empty lengths, this keeps the read below within the page buffer or the
  // scratch page.
  if (index.length < 1 || size_t(index.length) > pageSize) return kDbBadPage;
  if (index.offset < 0) {
    std::memset(buffer, 0, pageSize);  // a short raw page leaves no old bytes behind
    // The complement lets a raw page start at offset 0 while 0 itself still means empty: -1 gives
    // 0 and -4097 gives 4096.
    return DbReadFileAt(file, uint32_t(~index.offset), buffer, size_t(index.length));
  }
  if (int16_t s = DbReadFileAt(file, uint32_t(index.offset), t.scratch, size_t(index.length))) return s;
  return InflatePage(t.scratch, size_t(index.length), buffer, pageSize);
}

int16_t ReadPage(int entry, const PageIndexSlot* index) {
  DbPageEntry& p = Db().pages[entry];
  const DbFileEntry& f = Db().files[size_t(p.file)];
  if (index != nullptr) return ReadCompressedPage(p.file, *index, p.buffer);
  // Pages count from 1, so the first page-sized block is left to the file header. With 1024-byte
  // pages, page 2 starts at 2048; the product is 64-bit to hold large offsets.
  return DbReadFileAt(p.file, uint64_t(p.page) * uint64_t(f.pageSize), p.buffer, size_t(f.pageSize));
}

// Files may differ in page size, so an entry's buffer is replaced only when the size changes.
// After a failed allocation the entry has no buffer and size 0, and the next use tries again.
int16_t GiveBuffer(DbPageEntry& p, int16_t size) {
  if (p.buffer != nullptr && p.bufferSize == size) return kDbOk;
  EngineFree(p.buffer);
  p.buffer = static_cast<uint8_t*>(EngineAlloc(size_t(size), 0));
  p.bufferSize = p.buffer ? size : 0;
  return p.buffer ? kDbOk : kDbNoMemory;
}

// Puts a filled entry at the head of its bucket chain and of its file's chain. file and page must
// already be set, as ReleasePage later finds the same bucket from them.
void HashPage(int entry) {
  DbTask& t = Db();
  DbPageEntry& p = t.pages[entry];
  p.referenced = 0;
  int bucket = Bucket(p.file, p.page);
  p.hashNext = t.buckets[bucket];
  t.buckets[bucket] = int16_t(entry);
  p.fileNext = t.fileStates[size_t(p.file)].firstPage;
  t.fileStates[size_t(p.file)].firstPage = int16_t(entry);
  p.group = 0;
  ++t.group.held;
}

// The cached page of a file, read when it is not in the cache.
int16_t GetPage(int file, uint32_t page, int& out) {
  DbTask& t = Db();
  // Halving both counters keeps the hit ratio roughly intact and stops lookups from overflowing.
  if (t.group.lookups >= 0x7FFFFFFF) {
    t.group.lookups /= 2;
    t.group.hits /= 2;
  }
  ++t.group.lookups;
  int found = FindPage(file, page);
  if (found >= 0) {
    ++t.group.hits;
    t.hint = int16_t(out = found);
    return kDbOk;
  }
  // The index slot is read before a victim is chosen, so that its own page
  // can never be the entry being filled.
  PageIndexSlot index{};
  bool compressed = Compressed(file);
  if (compressed) {
    // This nests another GetPage for the index file, which can itself replace a page, move the
    // hand and change the hint.
    if (int16_t s = ReadIndexSlot(file, page, index)) return s;
  }
  int victim = ChooseVictim();
  if (victim < 0) return kDbNoVictim;
  ReleasePage(victim);
  DbPageEntry& p = t.pages[victim];
  if (int16_t s = GiveBuffer(p, t.files[size_t(file)].pageSize)) return s;
  p.file = int16_t(file);
  p.page = page;
  if (int16_t s = ReadPage(victim, compressed ? &index : nullptr)) {
    // The entry is not on any chain until HashPage, so marking it free is all the cleanup a failed
    // read needs.
    p.file = -1;
    return s;
  }
  HashPage(victim);
  t.hint = int16_t(out = victim);
  return kDbOk;
}

int16_t ReadHeaderInto(int file, DbFileHeader& header) {
  uint8_t bytes[sizeof(DbFileHeader)];
  int16_t s = DbReadFileAt(file, 0, bytes, sizeof bytes);
  if (s) {
    // A zeroed header has slot limit 0, which means not read, so the next access tries again. The
    // caller gets a seek or read error chosen by the container errno, whatever DbReadFileAt
    // returned.
    header = {};
    return ContainerErrno() == 22 ? kDbSeekFailed : kDbReadFailed;
  }
  header = {LoadU32Le(bytes), LoadU32Le(bytes + 4), LoadU32Le(bytes + 8)};
  return kDbOk;
}

}  // namespace

int16_t DbOpenFile(int file) {
  DbTask& t = Db();
  DbFileEntry& f = t.files[size_t(file)];
  if (f.status == 'o') return kDbOk;
  while (t.openFiles >= kDbOpenFileLimit) {
    if (int16_t s = DbCloseLeastUsedFile()) return s;
  }
  for (;;) {
    // Cleared before each attempt so that the tests below see this attempt's error.
    ContainerErrno() = 0;
    SubfileHandle handle = OpenContainerSubfile(f.name, kSubfileReadMode);
    if (!SubfileHandleFailed(handle)) {
      f.handle = handle;
      f.status = 'o';
      f.recentlyUsed = 1;
      ++t.openFiles;
      return kDbOk;
    }
    if (ContainerErrno() == kErrAccess || ContainerErrno() == kErrSharing) return kDbAccessDenied;
    // Failures other than denied access or a missing entry are met by closing one more file and
    // trying again. Each round closes a file, so the loop ends at the latest when none is left.
    if (ContainerErrno() == kContainerNoEntry || DbCloseLeastUsedFile() != kDbOk) return kDbNoFileToClose;
  }
}

int16_t DbCloseFile(int file) {
  DbTask& t = Db();
  DbFileEntry& f = t.files[size_t(file)];
  if (f.status != 'o') return kDbOk;
  int result = CloseContainerSubfile(f.handle);
  // The entry counts as closed even when the container reports a failure, which keeps openFiles in
  // step with the status letters. Cached pages of the file stay valid.
  f.status = 'c';
  f.recentlyUsed = 0;
  f.handle = kNoSubfile;
  --t.openFiles;
  return result == 0 ? kDbOk : kDbCloseFailed;
}

void DbCloseAllFiles() {
  for (size_t i = 0; i < Db().files.size(); ++i) DbCloseFile(int(i));
}

int16_t DbReadFileAt(int file, uint64_t offset, uint8_t* buffer, size_t count) {
  // Opening here lets a file closed to make room come back unnoticed by the callers.
  if (int16_t s = DbOpenFile(file)) return s;
  const DbFileEntry& f = Db().files[size_t(file)];
  if (SeekContainerSubfile(f.handle, int64_t(offset), 0) != int64_t(offset)) return kDbSeekFailed;
  // A short read is an error: the caller never gets stale bytes as data.
  if (ReadContainerSubfile(f.handle, buffer, count) != int64_t(count))
    return f.type == 'o' ? kDbReadFailedOther : kDbReadFailed;
  return kDbOk;
}

int16_t DbReadFileHeader(int file) {
  DbTask& t = Db();
  if (int16_t s = ReadHeaderInto(file, t.fileStates[size_t(file)].header)) return s;
  if (!Compressed(file)) return kDbOk;
  DbFileHeader& index = t.fileStates[size_t(file) + 1].header;
  if (int16_t s = ReadHeaderInto(file + 1, index)) return s;
  // Without the mark in the index file's header the record file is read as plain pages from now
  // on. Only the compression bits go: flags 0x0052 become 0x0002.
  if (index.word0 != kDbPageIndexMark) t.files[size_t(file)].flags &= uint16_t(~kDbCompressionBits);
  return kDbOk;
}

// Reads the header on first use; 0 also stands for a header that could not be read.
uint32_t DbGetSlotLimit(int file) {
  DbFileHeader& header = Db().fileStates[size_t(file)].header;
  if (header.slotLimit == 0 && DbReadFileHeader(file) != kDbOk) return 0;
  return header.slotLimit;
}

int16_t DbReadFileSlot(int file, uint32_t slot, const uint8_t*& out) {
  DbTask& t = Db();
  if (file < 0 || size_t(file) >= t.files.size()) return kDbBadAddress;
  // The header is read before GetPage because it may clear the compression bits that decide how
  // the page is fetched.
  if (t.fileStates[size_t(file)].header.slotLimit == 0) {
    if (int16_t s = DbReadFileHeader(file)) return s;
  }
  if (slot < 1 || slot >= t.fileStates[size_t(file)].header.slotLimit) return kDbBadAddress;
  DbFileEntry& f = t.files[size_t(file)];
  uint32_t page = (slot - 1) / uint32_t(f.slotsPerPage) + 1;
  int entry = -1;
  if (int16_t s = GetPage(file, page, entry)) return s;
  DbPageEntry& p = t.pages[entry];
  if (p.buffer == nullptr) return kDbNoBuffer;
  p.referenced = 1;
  f.recentlyUsed = 1;
  // With 10 slots of 50 bytes per page, slot 25 is on page 24 / 10 + 1 = 3 at position 4, so it
  // starts at 4 + 4 * 50 = 204.
  out = p.buffer + kDbPageHeaderBytes + size_t((slot - 1) % uint32_t(f.slotsPerPage)) * size_t(f.slotSize);
  return kDbOk;
}

int16_t DbReadSlot(uint32_t address, const uint8_t*& out) {
  const DbDatabaseEntry& db = LoadedDatabase();
  uint32_t file = DbAddressFile(address);
  if (file >= uint32_t(db.fileCount)) return kDbBadAddress;
  // Address 0x02000019 is file 2, slot 25; with firstFile 5 it reads merged file 7.
  return DbReadFileSlot(db.firstFile + int(file), DbAddressSlot(address), out);
}

int16_t DbOpenPageCache() {
  DbTask& t = Db();
  // Entries are overwritten without freeing their buffers, so an earlier cache has to be released
  // with DbReleasePageCache first.
  for (DbPageEntry& p : t.pages) p = DbPageEntry{};
  for (int16_t& b : t.buckets) b = -1;
  t.group = {};
  t.hint = -1;
  t.fileStates.assign(t.files.size(), DbFileState{});
  t.scratch = static_cast<uint8_t*>(EngineAlloc(size_t(t.maxPageSize), 0));
  return t.scratch ? kDbOk : kDbNoMemory;
}

void DbFlushDatabasePages() {
  DbTask& t = Db();
  for (int i = 0; i < kDbPageCount; ++i) ReleasePage(i);
  // Forgetting the headers sets every slot limit to 0, so the next access reads them from the
  // files again. Page buffers are kept.
  for (DbFileState& state : t.fileStates) state = DbFileState{};
}

void DbReleasePageCache() {
  DbTask& t = Db();
  // Entries are unlinked while the file states still exist; after that the buffers, the scratch
  // page and the states can go.
  DbFlushDatabasePages();
  for (DbPageEntry& p : t.pages) {
    EngineFree(p.buffer);
    p = DbPageEntry{};
  }
  EngineFree(t.scratch);
  t.scratch = nullptr;
  t.fileStates.clear();
}

}  // namespace ostrel
