// The one global state of the database engine and its storage side: the
// merged dictionary tables, the file table with at most 8 open files, and the
// 8-page cache. Used from the GUI thread only.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "mapdb/db/db_types.h"

namespace ostrel {

struct DbPageEntry {
  int16_t file = -1;  // merged file, -1 free
  uint32_t page = 0;
  int16_t hashNext = -1;
  int16_t fileNext = -1;
  int16_t group = 0;
  int16_t referenced = 0;
  int16_t bufferSize = 0;
  uint8_t* buffer = nullptr;
};

struct DbPageGroup {
  int16_t hand = 0;
  int16_t held = 0;
  uint32_t lookups = 0;
  uint32_t hits = 0;
};

struct DbFileState {
  DbFileHeader header{};
  int16_t firstPage = -1;  // head of the file's cached pages
};

struct DbTask {
  int16_t depth = 0;
  bool open = false;
  uint32_t currentRecord = 0;
  int loaded = -1;
  int current = -1;
  std::vector<DbDatabaseEntry> databases;
  std::vector<DbScanState> scans;
  std::vector<uint32_t> owners;   // per merged set
  std::vector<uint32_t> members;  // per merged set
  std::vector<DbFileEntry> files;
  std::vector<DbRecordEntry> records;
  std::vector<DbFieldEntry> fields;
  std::vector<DbSetEntry> sets;
  std::vector<DbMemberEntry> memberEntries;
  std::vector<DbSortEntry> sorts;
  std::vector<DbKeyEntry> keys;
  std::vector<DbFileState> fileStates;
  int openFiles = 0;
  int fileClock = 0;
  int16_t maxPageSize = 0;
  uint8_t* scratch = nullptr;  // one page of the largest size
  DbPageEntry pages[kDbPageCount];
  int16_t buckets[kDbHashBuckets];
  DbPageGroup group;
  int16_t hint = -1;
};

DbTask& Db();
int16_t& DbStatusWord();
int16_t DbReportError(int16_t code);
// Reports status as the call's error and leaves the call with it
// (DbExit); the end of every engine call that failed or is done.
int16_t DbFinish(int16_t status);
const DbDatabaseEntry& LoadedDatabase();

// Storage side.
int16_t DbReadDictionaries(size_t firstNew);
int16_t DbOpenPageCache();
void DbReleasePageCache();
void DbFlushDatabasePages();
void DbCloseAllFiles();
int16_t DbOpenFile(int file);
int16_t DbCloseFile(int file);
int16_t DbReadFileAt(int file, uint64_t offset, uint8_t* buffer, size_t count);
int16_t DbReadFileHeader(int file);
uint32_t DbGetSlotLimit(int file);
// The slot of a merged file (1 <= slot < slot limit) in its cached page.
int16_t DbReadFileSlot(int file, uint32_t slot, const uint8_t*& out);
// The slot of an address of the loaded database.
int16_t DbReadSlot(uint32_t address, const uint8_t*& out);

}  // namespace ostrel
