// Records and status codes of the map database engine: a read-only
// network-model database of typed records in record files, linked by
// owner/member sets and described by a dictionary ("name.dbd"). All files are
// little-endian subfiles of the map containers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

// The 16-bit status of the engine's calls.
enum DbStatusCode : int16_t {
  kDbOk = 0,
  kDbEndOfSet = 1,
  kDbNotFound = 2,
  kDbDeleted = 6,
  kDbNotOwner = 10,
  kDbNotOpen = -1,
  kDbBadSet = -2,
  kDbBadRecordType = -3,
  kDbBadDatabase = -4,
  kDbBadField = -5,
  kDbBadAddress = -6,
  kDbNoCurrent = -7,
  kDbNoOwner = -8,
  kDbBadMode = -11,
  kDbNotOwnerType = -18,
  kDbNotMember = -19,
  kDbBadDictionary = -21,  // version not accepted, or contents out of range
  kDbNameTooLong = -35,
  kDbNoScanType = -46,
  kDbNoBuffer = -49,  // also: a caller's buffer too small for the data
  kDbBadTableSelector = -50,
  kDbEmptyPage = -55,
  kDbBadPage = -901,
  kDbNoVictim = -902,
  kDbNoMemory = -904,
  kDbNoFileToClose = -905,
  kDbSeekFailed = -912,
  kDbReadFailedOther = -913,
  kDbReadFailed = -914,
  kDbCloseFailed = -937,
  kDbAccessDenied = -940,
  kDbTooManyFiles = -946,
  kDbUnbalanced = -9001,
  kDbOwnerCheck = -9002,
};

inline constexpr int kDbRecordTypeBase = 10000;
inline constexpr int kDbSetBase = 20000;
inline constexpr int kDbFieldsPerRecord = 1000;
inline constexpr int kDbMaxNameLength = 7;
inline constexpr int kDbMaxFiles = 255;
inline constexpr int kDbOpenFileLimit = 8;
inline constexpr int kDbPageCount = 8;
inline constexpr int kDbHashBuckets = 11;  // first prime at or above (8 | 1)
inline constexpr size_t kDbPageHeaderBytes = 4;
inline constexpr size_t kDbSlotHeaderBytes = 6;  // i16 type, u32 own address
inline constexpr char kDbRecordFile = 'd';
inline constexpr char kDbPageIndexFile = 'c';
inline constexpr uint16_t kDbCompressionBits = 0x00F0;
inline constexpr uint16_t kDbEmptyPageIsError = 0x0002;
inline constexpr uint32_t kDbPageIndexMark = 0xFFFFFFFF;

// Database addresses: file number in the top 8 bits, slot in the low 24.
inline uint32_t DbMakeAddress(uint32_t file, uint32_t slot) { return file << 24 | (slot & 0xFFFFFF); }
inline uint32_t DbAddressFile(uint32_t address) { return address >> 24; }
inline uint32_t DbAddressSlot(uint32_t address) { return address & 0xFFFFFF; }
int DbEncodeAddress(uint32_t file, uint32_t slot, uint32_t& address);
int DbDecodeAddress(uint32_t address, uint16_t& file, uint32_t& slot);

// A file of the merged file table.
struct DbFileEntry {
  char name[16];
  uint32_t handle;  // SubfileHandle while open
  char status;      // 'o' open, 'c' closed
  char type;        // kDbRecordFile or kDbPageIndexFile
  int16_t slotsPerPage;
  int16_t slotSize;
  int16_t pageSize;
  uint16_t flags;
  int16_t recentlyUsed;
};
static_assert(sizeof(DbFileEntry) == 32);
static_assert(offsetof(DbFileEntry, handle) == 16);
static_assert(offsetof(DbFileEntry, slotsPerPage) == 22);
static_assert(offsetof(DbFileEntry, recentlyUsed) == 30);

struct DbRecordEntry {
  int16_t file;
  int16_t length;      // bytes of the slot in use
  int16_t dataOffset;  // where the data part starts
  int16_t firstField;
  int16_t fieldCount;  // -1: the system record
  int16_t flags;
};
static_assert(sizeof(DbRecordEntry) == 12);

struct DbFieldEntry {
  char keyKind;  // 'n' no key
  char type;     // 'c', 's', 'l' ...; 'k' compound key
  int16_t length;
  int16_t dimensions[3];
  int16_t keyFile;
  int16_t keyNumber;
  int16_t offset;  // within the slot; for 'k' the first key component
  int16_t record;
  int16_t flags;
};
static_assert(sizeof(DbFieldEntry) == 20);
static_assert(offsetof(DbFieldEntry, offset) == 14);

struct DbSetEntry {
  int16_t order;
  int16_t owner;          // record type
  int16_t pointerOffset;  // of the DbSetPointer within the owner's slot
  int16_t firstMember;
  int16_t memberCount;
  int16_t flags;
};
static_assert(sizeof(DbSetEntry) == 12);

struct DbMemberEntry {
  int16_t record;
  int16_t pointerOffset;  // of the DbMemberPointer within the member's slot
  int16_t firstSort;
  int16_t sortCount;
};
static_assert(sizeof(DbMemberEntry) == 8);

struct DbSortEntry {
  int16_t field;
  int16_t set;
};
static_assert(sizeof(DbSortEntry) == 4);

struct DbKeyEntry {
  int16_t compoundField;
  int16_t componentField;
  int16_t offset;  // of the component within the compound value
  int16_t unused;
};
static_assert(sizeof(DbKeyEntry) == 8);

// One open database: count and first merged index of each table.
struct DbDatabaseEntry {
  int16_t fileCount, firstFile;
  int16_t recordCount, firstRecord;
  int16_t fieldCount, firstField;
  int16_t setCount, firstSet;
  int16_t memberCount, firstMember;
  int16_t sortCount, firstSort;
  int16_t keyCount, firstKey;
  int16_t keyFieldsBefore;  // key fields of the databases opened before
  int16_t pageSize;
  uint32_t systemRecord;
  uint32_t savedCurrent;
  char name[16];
};
static_assert(sizeof(DbDatabaseEntry) == 56);
static_assert(offsetof(DbDatabaseEntry, systemRecord) == 32);

struct DbFileHeader {
  uint32_t word0;      // kDbPageIndexMark in a page-index file
  uint32_t slotLimit;  // one more than the highest slot in use; 0: not read
  uint32_t word2;
};
static_assert(sizeof(DbFileHeader) == 12);

struct DbSetPointer {
  uint32_t count, first, last;
};
struct DbMemberPointer {
  uint32_t owner, previous, next;
};
inline constexpr size_t kDbPointerBytes = 12;

struct DbScanState {
  int16_t type;      // record type index, -1 no scan
  uint32_t address;  // 0 no position
};

}  // namespace ostrel
