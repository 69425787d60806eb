// Reading and merging the dictionaries of the databases being opened, and
// checking every count, index and offset before the engine relies on them.
#include <cstring>
#include <string>

#include "mapdb/containers/container_subfiles.h"
#include "mapdb/db/db_state.h"
#include "frame/base/byte_order.h"

namespace ostrel {
namespace {

constexpr char kVersion[6] = {'V', '3', '.', '0', '0', 0x1A};
constexpr size_t kCountsOffset = 6;
constexpr size_t kCountsBytes = 16;
// The file table follows the 6 version bytes and the 16 bytes of counts, hence 22.
constexpr size_t kFilesOffset = 22;
constexpr size_t kFileEntryBytes = 60;
constexpr size_t kFileNameField = 48;

// The members stand in the order of the stored words. ReadCounts fills them through a pointer to
// the first one, so their order and type must not change.
struct DictionaryCounts {
  int16_t pageSize, files, records, fields, sets, members, sorts, keys;
};

// Owns one subfile handle for the length of a scope and closes it on every way out. ReadCounts and
// ReadTables each open the dictionary anew with it.
class Dictionary {
 public:
  explicit Dictionary(const std::string& name) {
    handle_ = OpenContainerSubfile(name + ".dbd", kSubfileReadMode);
  }
  ~Dictionary() {
    if (IsOpen()) CloseContainerSubfile(handle_);
  }
  bool IsOpen() const { return !SubfileHandleFailed(handle_); }
  // Exactly count bytes at offset; a short read is an error.
  int16_t Read(uint64_t offset, void* buffer, size_t count) {
    if (SeekContainerSubfile(handle_, int64_t(offset), 0) != int64_t(offset)) return kDbSeekFailed;
    return ReadContainerSubfile(handle_, buffer, count) == int64_t(count) ? kDbOk : kDbReadFailed;
  }

 private:
  SubfileHandle handle_;
};

// Decodes entries of i16 words (from byte firstWord on) into a table.
template <typename Entry>
void DecodeWords(const uint8_t* bytes, size_t count, size_t firstWord, Entry* out) {
  // The stride in the file is sizeof(Entry), so the structures must have exactly the size of the
  // stored entries. Each entry is put together in a byte buffer and then copied, which needs no
  // alignment of the source.
  for (size_t i = 0; i < count; ++i) {
    uint8_t entry[sizeof(Entry)];
    const uint8_t* src = bytes + i * sizeof(Entry);
    std::memcpy(entry, src, firstWord);
    for (size_t w = firstWord; w + 1 < sizeof(Entry); w += 2) {
      int16_t value = LoadI16Le(src + w);
      std::memcpy(entry + w, &value, 2);
    }
    std::memcpy(&out[i], entry, sizeof(Entry));
  }
}

// Reads the next table of the file into its part of the merged table, which must already be large
// enough for first + count entries. The offset moves on only after a successful read, so
// successive calls walk the tables in file order; an empty table leaves it where it was.
template <typename Entry>
int16_t ReadTable(Dictionary& file, uint64_t& offset, std::vector<Entry>& table, size_t first, size_t count,
                  size_t firstWord) {
  std::vector<uint8_t> bytes(count * sizeof(Entry));
  if (count == 0) return kDbOk;
  if (int16_t s = file.Read(offset, bytes.data(), bytes.size())) return s;
  DecodeWords(bytes.data(), count, firstWord, table.data() + first);
  offset += bytes.size();
  return kDbOk;
}

// Checks the version bytes and reads the counts without touching the merged tables, so that the
// caller can size those for all new databases before any entry is read.
int16_t ReadCounts(const std::string& name, DictionaryCounts& counts) {
  Dictionary file(name);
  if (!file.IsOpen()) return kDbBadDatabase;
  uint8_t version[6];
  if (int16_t s = file.Read(0, version, sizeof version)) return s;
  if (std::memcmp(version, kVersion, sizeof version) != 0) return kDbBadDictionary;
  uint8_t bytes[kCountsBytes];
  if (int16_t s = file.Read(kCountsOffset, bytes, sizeof bytes)) return s;
  int16_t* fields = &counts.pageSize;
  for (size_t i = 0; i < 8; ++i) fields[i] = LoadI16Le(bytes + 2 * i);
  if (counts.files > kDbMaxFiles) return kDbTooManyFiles;
  // Starts at 1 because the page size in word 0 has its own, stricter check below: it must exceed
  // the page header. Negative counts have to go here, since they later become vector sizes.
  for (size_t i = 1; i < 8; ++i) {
    if (fields[i] < 0) return kDbBadDictionary;
  }
  return counts.pageSize > int16_t(kDbPageHeaderBytes) ? kDbOk : kDbBadDictionary;
}

// Picks the fields out of a 60-byte file entry by their byte positions. The handle and status are
// not taken from the dictionary: a file starts without a subfile and with status 'c'.
DbFileEntry DecodeFile(const uint8_t* src) {
  DbFileEntry file{};
  size_t nameLength = strnlen(reinterpret_cast<const char*>(src), kFileNameField);
  // A name that does not fit is left unterminated here and refused by the
  // check that follows.
  std::memcpy(file.name, src, nameLength < sizeof file.name ? nameLength : sizeof file.name);
  if (nameLength >= sizeof file.name) file.name[sizeof file.name - 1] = 1;
  file.handle = kNoSubfile;
  file.status = 'c';
  file.type = char(src[51]);
  file.slotsPerPage = LoadI16Le(src + 52);
  file.slotSize = LoadI16Le(src + 54);
  file.pageSize = LoadI16Le(src + 56);
  file.flags = LoadU16Le(src + 58);
  return file;
}

int16_t ReadFiles(Dictionary& file, const DbDatabaseEntry& db) {
  std::vector<uint8_t> bytes(kFileEntryBytes * size_t(db.fileCount));
  if (!bytes.empty()) {
    if (int16_t s = file.Read(kFilesOffset, bytes.data(), bytes.size())) return s;
  }
  for (int i = 0; i < db.fileCount; ++i)
    Db().files[size_t(db.firstFile + i)] = DecodeFile(bytes.data() + kFileEntryBytes * size_t(i));
  return kDbOk;
}

// Reads all tables of one database into the ranges that Append assigned to it. The indexes in the
// entries stay relative to the database until MakeAbsolute runs.
int16_t ReadTables(const DbDatabaseEntry& db) {
  Dictionary file(db.name);
  if (!file.IsOpen()) return kDbBadDatabase;
  if (int16_t s = ReadFiles(file, db)) return s;
  DbTask& t = Db();
  // With 3 files the record table starts at 22 + 3 * 60 = 202.
  uint64_t offset = kFilesOffset + kFileEntryBytes * size_t(db.fileCount);
  int16_t s = ReadTable(file, offset, t.records, size_t(db.firstRecord), size_t(db.recordCount), 0);
  // The tables must be read in this order, as each starts where the one before it ended. The first
  // two bytes of a field entry are not a word and are copied unchanged, hence the 2.
  if (!s) s = ReadTable(file, offset, t.fields, size_t(db.firstField), size_t(db.fieldCount), 2);
  if (!s) s = ReadTable(file, offset, t.sets, size_t(db.firstSet), size_t(db.setCount), 0);
  if (!s) s = ReadTable(file, offset, t.memberEntries, size_t(db.firstMember), size_t(db.memberCount), 0);
  if (!s) s = ReadTable(file, offset, t.sorts, size_t(db.firstSort), size_t(db.sortCount), 0);
  if (!s) s = ReadTable(file, offset, t.keys, size_t(db.firstKey), size_t(db.keyCount), 0);
  return s;
}

bool InRange(int value, int count) { return value >= 0 && value < count; }

// Each check works on the indexes as stored (relative to the database).
bool FilesValid(const DbDatabaseEntry& db) {
  const DbTask& t = Db();
  for (int i = 0; i < db.fileCount; ++i) {
    const DbFileEntry& f = t.files[size_t(db.firstFile + i)];
    // The name must be non-empty and end within its array, because it is later used as a C string.
    if (f.name[0] == 0 || std::memchr(f.name, 0, sizeof f.name) == nullptr) return false;
    if (f.type != kDbRecordFile && f.type != kDbPageIndexFile) return false;
    if (f.slotsPerPage < 1 || f.slotSize < 1 || f.pageSize <= int16_t(kDbPageHeaderBytes)) return false;
    // The page header and all slots together must fit in a page. The product is taken in 64 bits,
    // so two large int16_t values cannot overflow it: 10 slots of 100 bytes need 1000 bytes plus
    // the header.
    if (int64_t(kDbPageHeaderBytes) + int64_t(f.slotsPerPage) * f.slotSize > f.pageSize) return false;
    if (f.type == kDbRecordFile && f.slotSize < int16_t(kDbSlotHeaderBytes)) return false;
    if (f.type == kDbPageIndexFile && f.slotSize < 8) return false;
    bool compressed = f.type == kDbRecordFile && (f.flags & kDbCompressionBits);
    // A compressed record file needs a page index file directly after it in the same database, so
    // the last file of a database cannot be a compressed one.
    if (compressed && (i + 1 >= db.fileCount || t.files[size_t(db.firstFile + i + 1)].type != kDbPageIndexFile))
      return false;
  }
  return true;
}

// Works only before MakeAbsolute, while r.file is still relative, and only once that index has
// been checked. RecordsValid therefore tests the file first and relies on the short circuit.
int16_t SlotSizeOfRecord(const DbDatabaseEntry& db, int record) {
  const DbRecordEntry& r = Db().records[size_t(db.firstRecord + record)];
  return Db().files[size_t(db.firstFile + r.file)].slotSize;
}

bool RecordsValid(const DbDatabaseEntry& db) {
  const DbTask& t = Db();
  for (int i = 0; i < db.recordCount; ++i) {
    const DbRecordEntry& r = t.records[size_t(db.firstRecord + i)];
    if (!InRange(r.file, db.fileCount) || t.files[size_t(db.firstFile + r.file)].type != kDbRecordFile)
      return false;
    // The data lies between the slot header and the record length, and both lie within the slot.
    // This keeps the length computed in DbReadCurrentRecord, r.length - r.dataOffset, from going
    // negative; equal values mean a record without data.
    if (r.length > SlotSizeOfRecord(db, i) || r.dataOffset < int16_t(kDbSlotHeaderBytes) ||
        r.dataOffset > r.length)
      return false;
    // A field count of -1 is allowed because it marks the system record that InitOpenState looks
    // for. With -1 or 0 the first field has no meaning and is not checked.
    if (r.fieldCount < -1 || (r.fieldCount > 0 && (r.firstField < 0 || r.firstField + r.fieldCount > db.fieldCount)))
      return false;
  }
  return true;
}

bool WithinSlot(int offset, int length, int slotSize) {
  return offset >= 0 && length >= 0 && offset + length <= slotSize;
}

// For a compound field, offset is the index of its first key entry, not a byte position. The
// entries belonging to it follow one another, and CopyField later walks the same run, so the
// bounds checked here are the ones it depends on.
bool KeyComponentsValid(const DbDatabaseEntry& db, int field, const DbFieldEntry& compound) {
  const DbTask& t = Db();
  if (!InRange(compound.offset, db.keyCount)) return false;
  for (int k = compound.offset; k < db.keyCount; ++k) {
    const DbKeyEntry& key = t.keys[size_t(db.firstKey + k)];
    if (key.compoundField != field) break;
    if (!InRange(key.componentField, db.fieldCount)) return false;
    const DbFieldEntry& part = t.fields[size_t(db.firstField + key.componentField)];
    // A component may not be compound itself, since its offset would then not be a position in the
    // slot. It must also fit in the assembled key: with a compound length of 6, a component at
    // offset 4 may have 2 bytes but not 4.
    if (part.type == 'k' || !WithinSlot(key.offset, part.length, compound.length)) return false;
  }
  return true;
}

bool FieldsValid(const DbDatabaseEntry& db) {
  const DbTask& t = Db();
  for (int i = 0; i < db.fieldCount; ++i) {
    const DbFieldEntry& f = t.fields[size_t(db.firstField + i)];
    if (!InRange(f.record, db.recordCount)) return false;
    // A field with key kind 'n' has no key file, so its keyFile is not looked at.
    if (f.keyKind != 'n' && !InRange(f.keyFile, db.fileCount)) return false;
    bool ok = f.type == 'k' ? f.length >= 0 && KeyComponentsValid(db, i, f)
                            : WithinSlot(f.offset, f.length, SlotSizeOfRecord(db, f.record));
    if (!ok) return false;
  }
  // Covers the key entries that no compound field reached in the loop above; MakeAbsolute shifts
  // the indexes of all of them.
  for (int k = 0; k < db.keyCount; ++k) {
    const DbKeyEntry& key = t.keys[size_t(db.firstKey + k)];
    if (!InRange(key.compoundField, db.fieldCount) || !InRange(key.componentField, db.fieldCount)) return false;
  }
  return true;
}

bool SetsValid(const DbDatabaseEntry& db) {
  const DbTask& t = Db();
  for (int i = 0; i < db.setCount; ++i) {
    const DbSetEntry& s = t.sets[size_t(db.firstSet + i)];
    // The range check comes first, because SlotSizeOfRecord uses the index without a check. The
    // pointer data of a set must lie within the slot of its owner, and below within that of its
    // member.
    if (!InRange(s.owner, db.recordCount) || !WithinSlot(s.pointerOffset, kDbPointerBytes, SlotSizeOfRecord(db, s.owner)))
      return false;
    if (s.memberCount < 0 || s.firstMember < 0 || s.firstMember + s.memberCount > db.memberCount) return false;
  }
  for (int i = 0; i < db.memberCount; ++i) {
    const DbMemberEntry& m = t.memberEntries[size_t(db.firstMember + i)];
    if (!InRange(m.record, db.recordCount) || !WithinSlot(m.pointerOffset, kDbPointerBytes, SlotSizeOfRecord(db, m.record)))
      return false;
    if (m.sortCount < 0 || m.firstSort < 0 || m.firstSort + m.sortCount > db.sortCount) return false;
  }
  for (int i = 0; i < db.sortCount; ++i) {
    const DbSortEntry& s = t.sorts[size_t(db.firstSort + i)];
    if (!InRange(s.field, db.fieldCount) || !InRange(s.set, db.setCount)) return false;
  }
  return true;
}

// Turns the indexes of one database into indexes of the merged tables: with firstRecord 5, record
// 2 becomes record 7. It must run once, after the checks, which expect relative values; a second
// run would shift everything again. Append keeps the totals within int16_t, so indexes that passed
// the range checks still fit.
void MakeAbsolute(DbDatabaseEntry& db, int& keyFields) {
  DbTask& t = Db();
  db.keyFieldsBefore = int16_t(keyFields);
  for (int i = 0; i < db.recordCount; ++i) {
    DbRecordEntry& r = t.records[size_t(db.firstRecord + i)];
    r.file = int16_t(r.file + db.firstFile);
    r.firstField = int16_t(r.firstField + db.firstField);
  }
  for (int i = 0; i < db.fieldCount; ++i) {
    DbFieldEntry& f = t.fields[size_t(db.firstField + i)];
    f.record = int16_t(f.record + db.firstRecord);
    if (f.keyKind == 'n') continue;
    // Key numbers carry on after the key fields of all earlier databases. The base is fixed before
    // the loop, while keyFields goes on counting for the next database.
    f.keyNumber = int16_t(f.keyNumber + db.keyFieldsBefore);
    ++keyFields;
    f.keyFile = int16_t(f.keyFile + db.firstFile);
    if (f.type == 'k') f.offset = int16_t(f.offset + db.firstKey);
  }
  for (int i = 0; i < db.setCount; ++i) {
    DbSetEntry& s = t.sets[size_t(db.firstSet + i)];
    s.owner = int16_t(s.owner + db.firstRecord);
    s.firstMember = int16_t(s.firstMember + db.firstMember);
  }
  for (int i = 0; i < db.memberCount; ++i) {
    DbMemberEntry& m = t.memberEntries[size_t(db.firstMember + i)];
    m.record = int16_t(m.record + db.firstRecord);
    m.firstSort = int16_t(m.firstSort + db.firstSort);
  }
  for (int i = 0; i < db.sortCount; ++i) {
    DbSortEntry& s = t.sorts[size_t(db.firstSort + i)];
    s.field = int16_t(s.field + db.firstField);
    s.set = int16_t(s.set + db.firstSet);
  }
  for (int i = 0; i < db.keyCount; ++i) {
    DbKeyEntry& k = t.keys[size_t(db.firstKey + i)];
    k.compoundField = int16_t(k.compoundField + db.firstField);
    k.componentField = int16_t(k.componentField + db.firstField);
  }
}

// Appends a database's counts to the running totals.
bool Append(DbDatabaseEntry& db, const DictionaryCounts& c, int* totals) {
  // Relies on DbDatabaseEntry holding seven adjacent pairs of count and first index, starting at
  // fileCount and in the order of the counts array. Changing the member order there would break
  // this silently.
  int16_t* pairs = &db.fileCount;
  const int16_t counts[7] = {c.files, c.records, c.fields, c.sets, c.members, c.sorts, c.keys};
  for (int i = 0; i < 7; ++i) {
    // The first index of each table is stored as int16_t, so a merged table may have at most 32767
    // entries: 32000 present and 800 new ones are refused.
    if (totals[i] + counts[i] > INT16_MAX) return false;
    pairs[2 * i] = counts[i];
    pairs[2 * i + 1] = int16_t(totals[i]);
    totals[i] += counts[i];
  }
  db.pageSize = c.pageSize;
  return true;
}

}  // namespace

// Works in two passes over the databases from firstNew on. The first reads the counts and gives
// each database its ranges, so the merged tables are resized once; the second reads, checks and
// shifts the entries. Tables of earlier databases keep their place. A failure leaves the task
// partly filled, and DbOpen then clears it with CloseAll.
int16_t DbReadDictionaries(size_t firstNew) {
  DbTask& t = Db();
  int totals[7] = {int(t.files.size()),   int(t.records.size()),       int(t.fields.size()), int(t.sets.size()),
                   int(t.memberEntries.size()), int(t.sorts.size()), int(t.keys.size())};
  for (size_t d = firstNew; d < t.databases.size(); ++d) {
    DictionaryCounts counts{};
    if (int16_t s = ReadCounts(t.databases[d].name, counts)) return s;
    if (!Append(t.databases[d], counts, totals)) return kDbBadDictionary;
    if (counts.pageSize > t.maxPageSize) t.maxPageSize = counts.pageSize;
  }
  t.files.resize(size_t(totals[0]));
  t.records.resize(size_t(totals[1]));
  t.fields.resize(size_t(totals[2]));
  t.sets.resize(size_t(totals[3]));
  t.memberEntries.resize(size_t(totals[4]));
  t.sorts.resize(size_t(totals[5]));
  t.keys.resize(size_t(totals[6]));
  int keyFields = 0;
  // The databases already present have used up some key numbers, so their key fields are counted
  // before new numbers are given out.
  for (size_t d = 0; d < firstNew; ++d) {
    const DbDatabaseEntry& db = t.databases[d];
    for (int i = 0; i < db.fieldCount; ++i) keyFields += t.fields[size_t(db.firstField + i)].keyKind != 'n';
  }
  for (size_t d = firstNew; d < t.databases.size(); ++d) {
    DbDatabaseEntry& db = t.databases[d];
    if (int16_t s = ReadTables(db)) return s;
    for (int i = 0; i < db.fileCount; ++i) {
      int16_t pageSize = t.files[size_t(db.firstFile + i)].pageSize;
      if (pageSize > t.maxPageSize) t.maxPageSize = pageSize;
    }
    // The order matters: records look up their files, and fields and sets look up the slot sizes
    // of records, so each check relies on those before it.
    if (!FilesValid(db) || !RecordsValid(db) || !FieldsValid(db) || !SetsValid(db)) return kDbBadDictionary;
    MakeAbsolute(db, keyFields);
  }
  return kDbOk;
}

}  // namespace ostrel
