/*
 * Opens a list of databases as one merged set and moves through their records by address or by
 * record type, copying records and single fields to the caller. Public calls start with DbEnter,
 * which counts the nesting depth and loads the database asked for, and end with DbFinish, which
 * stores the status and lowers the depth. A failed DbEnter leaves the depth as it found it, so its
 * caller returns at once. Addresses and type ids are relative to a database, while the tables are
 * merged, so the code converts between the two.
 */
#include "mapdb/db/db_engine.h"

#include <cstring>
#include <string>

#include "mapdb/db/db_state.h"
#include "frame/base/byte_order.h"

namespace ostrel {

enum DbCallId : int {
  kCallClose = 102,
  kCallGetCurrentRecord = 109,
  kCallReadCurrentField = 110,
  kCallSetCurrentRecord = 111,
  kCallGetCurrentRecordType = 113,
  kCallGetDatabaseNumber = 133,
  kCallCloseDatabases = 155,
  kCallOpen = 185,
  kCallFirstRecordOfType = 189,
  kCallLastRecordOfType = 190,
  kCallNextRecordOfType = 193,
  kCallPrevRecordOfType = 196,
  kCallReadCurrentRecord = 197,
  kCallSetRecordScan = 198,
};

// The engine's state lives for the whole process: a map set owned by a
// static (the program's start-up map set) closes its databases while the
// program's statics are destroyed at exit, in an order no file controls.
DbTask& Db() {
  static DbTask& task = *new DbTask();
  return task;
}

int16_t& DbStatusWord() {
  static int16_t status = 0;
  return status;
}

// Returns the code it stores, so that a caller can record and return a status in one step.
int16_t DbReportError(int16_t code) { return DbStatusWord() = code; }

// Every successful DbEnter needs exactly one DbFinish or DbExit; a missing one would leave the
// depth raised for all later calls.
int16_t DbFinish(int16_t status) { return DbExit(DbReportError(status)); }

const DbDatabaseEntry& LoadedDatabase() { return Db().databases[size_t(Db().loaded)]; }

int DbEncodeAddress(uint32_t file, uint32_t slot, uint32_t& address) {
  address = DbMakeAddress(file, slot);
  return 0;
}

int DbDecodeAddress(uint32_t address, uint16_t& file, uint32_t& slot) {
  file = uint16_t(DbAddressFile(address));
  slot = DbAddressSlot(address);
  return 0;
}

namespace {

// The position of the loaded database lives in t.currentRecord, and savedCurrent holds it only
// while another one is loaded. Going from database 0 to 1 saves the position of 0 and brings back
// that of 1.
void LoadDatabase(int n) {
  DbTask& t = Db();
  if (n == t.loaded) return;
  if (t.loaded >= 0) t.databases[size_t(t.loaded)].savedCurrent = t.currentRecord;
  t.loaded = n;
  t.currentRecord = t.databases[size_t(n)].savedCurrent;
}

// The merged record index of a type id of the loaded database, or -1.
int RecordIndex(int typeId) {
  const DbDatabaseEntry& db = LoadedDatabase();
  // With firstRecord 5, the type id kDbRecordTypeBase + 2 gives the merged index 7.
  int index = typeId - kDbRecordTypeBase;
  return index >= 0 && index < db.recordCount ? db.firstRecord + index : -1;
}

// The slot's record type as a merged index; -1 deleted, -2 damaged.
int SlotType(const uint8_t* slot) {
  int16_t type = LoadI16Le(slot);
  if (type < 0) return -1;
  const DbDatabaseEntry& db = LoadedDatabase();
  return type < db.recordCount ? db.firstRecord + type : -2;
}

}  // namespace

// The address must name a slot of a record file of the loaded database.
int16_t DbCheckAddress(uint32_t address) {
  const DbDatabaseEntry& db = LoadedDatabase();
  uint32_t file = DbAddressFile(address);
  if (file >= uint32_t(db.fileCount)) return kDbBadAddress;
  // The file number in an address counts within its database, so firstFile is added to reach the
  // merged table.
  int merged = db.firstFile + int(file);
  if (Db().files[size_t(merged)].type != kDbRecordFile) return kDbBadAddress;
  uint32_t slot = DbAddressSlot(address);
  uint32_t limit = DbGetSlotLimit(merged);
  // Slots count from 1, and the limit itself is already outside: with a limit of 10 the valid
  // slots are 1 to 9.
  return slot >= 1 && slot < limit ? kDbOk : kDbBadAddress;
}

// Reads the current record's slot; its merged type in type.
int16_t DbReadCurrentSlot(const uint8_t*& slot, int& type) {
  DbTask& t = Db();
  // Address 0 stands for no current record. The address is checked before the read, since it may
  // come from a saved position.
  if (t.currentRecord == 0) return kDbNoCurrent;
  if (int16_t s = DbCheckAddress(t.currentRecord)) return s;
  if (int16_t s = DbReadSlot(t.currentRecord, slot)) return s;
  type = SlotType(slot);
  if (type == -2) return kDbBadAddress;
  return type == -1 ? kDbDeleted : kDbOk;
}

int16_t DbStatus() { return DbStatusWord(); }

// Clears the status, raises the depth and loads the database. Failures after the depth was raised
// go through DbFinish, which lowers it again. With kDbNoDatabase nothing is loaded and nothing
// needs to be open, which is how DbOpen can get in.
int16_t DbEnter(int, int database) {
  DbTask& t = Db();
  DbStatusWord() = 0;
  if (t.depth < 0) return DbReportError(kDbUnbalanced);
  ++t.depth;
  if (database == kDbNoDatabase) return kDbOk;
  if (!t.open) return DbFinish(kDbNotOpen);
  // Both -1 and -2 select the current database.
  int n = database == -1 || database == -2 ? t.current : database;
  if (n < 0 || n >= int(t.databases.size())) return DbFinish(kDbBadDatabase);
  LoadDatabase(n);
  return kDbOk;
}

int16_t DbExit(int16_t status) {
  DbTask& t = Db();
  if (t.depth < 1) return DbReportError(kDbUnbalanced);
  --t.depth;
  return status;
}

namespace {

// The reset happens inside a public call that still has to leave. Without the saved depth, its
// DbFinish would find 0 and report kDbUnbalanced.
void ResetTask() {
  DbTask& t = Db();
  int16_t depth = t.depth;
  DbReleasePageCache();
  t = DbTask{};
  t.depth = depth;
}

// The order matters: pages are flushed while the files are still open, and the tables are dropped
// last.
void CloseAll() {
  DbFlushDatabasePages();
  DbCloseAllFiles();
  ResetTask();
}

// Dictionary names are made by adding ".dbd" to the name, so path separators, colons, dots and
// control characters, NUL included, are refused.
bool PlainName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (c == '\\' || c == '/' || c == ':' || c == '.' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// Splits the list at semicolons, so "A;B" adds two databases. An empty part, as in "A;" or an
// empty list, fails in PlainName; on success there is thus at least one database. Names added
// before a failure stay until DbOpen cleans up.
int16_t AddNames(std::string_view list) {
  DbTask& t = Db();
  while (true) {
    size_t end = list.find(';');
    std::string_view name = list.substr(0, end);
    if (name.size() > size_t(kDbMaxNameLength)) return kDbNameTooLong;
    if (!PlainName(name)) return kDbBadDatabase;
    for (const DbDatabaseEntry& db : t.databases) {
      if (name == db.name) return kDbBadDatabase;  // already in the list
    }
    DbDatabaseEntry db{};
    std::memcpy(db.name, name.data(), name.size());
    t.databases.push_back(db);
    // Scans and databases grow together and share their index. Type -1 makes NextOrPrev report
    // kDbNoScanType until a scan has been set.
    t.scans.push_back({-1, 0});
    if (end == std::string_view::npos) return kDbOk;
    list.remove_prefix(end + 1);
  }
}

// Gives each database its starting position: slot 1 of the file holding its system record, the
// first record with field count -1. Sets owned by that record get it as their owner right away.
// Without such a record the position stays 0.
void InitOpenState() {
  DbTask& t = Db();
  t.owners.assign(t.sets.size(), 0);
  t.members.assign(t.sets.size(), 0);
  for (DbDatabaseEntry& db : t.databases) {
    db.savedCurrent = 0;
    for (int r = db.firstRecord; r < db.firstRecord + db.recordCount; ++r) {
      if (t.records[size_t(r)].fieldCount != -1) continue;
      // Addresses hold the file relative to its database: merged file 6 with firstFile 4 becomes
      // file 2.
      db.systemRecord = DbMakeAddress(uint32_t(t.records[size_t(r)].file - db.firstFile), 1);
      db.savedCurrent = db.systemRecord;
      for (size_t s = 0; s < t.sets.size(); ++s) {
        if (t.sets[s].owner == r) t.owners[s] = db.systemRecord;
      }
      break;
    }
  }
}

int16_t OpenDatabases(std::string_view names, std::string_view mode) {
  // Databases already open are closed before the mode and names are checked, so a refused call
  // closes them as well.
  if (Db().open) CloseAll();
  if (mode.empty() || (mode[0] != 'o' && mode[0] != 'O')) return kDbBadMode;
  if (int16_t s = AddNames(names)) return s;
  if (int16_t s = DbReadDictionaries(0)) return s;
  DbTask& t = Db();
  t.open = true;
  InitOpenState();
  if (int16_t s = DbOpenPageCache()) return s;
  t.current = 0;
  t.loaded = 0;
  // The loaded state is set directly here, not through LoadDatabase. AddNames has added at least
  // one database, so index 0 exists.
  t.currentRecord = t.databases[0].systemRecord;
  return kDbOk;
}

}  // namespace

int16_t DbOpen(std::string_view names, std::string_view mode) {
  if (int16_t s = DbEnter(kCallOpen, kDbNoDatabase)) return s;
  int16_t status = OpenDatabases(names, mode);
  // Drops whatever a failed open left behind. CloseAll keeps the depth, so DbFinish still
  // balances, and the caller gets the original status.
  if (status != kDbOk) CloseAll();
  return DbFinish(status);
}

int16_t DbCloseDatabases() {
  if (int16_t s = DbEnter(kCallCloseDatabases, kDbNoDatabase)) return s;
  CloseAll();
  return DbFinish(kDbOk);
}

int16_t DbClose() {
  if (int16_t s = DbEnter(kCallClose, kDbNoDatabase)) return s;
  // This is a nested call: the depth goes 1, 2, 1, 0, and the inner status is reported again by
  // the outer DbFinish.
  return DbFinish(DbCloseDatabases());
}

int16_t DbGetDatabaseNumber(std::string_view name) {
  if (int16_t s = DbEnter(kCallGetDatabaseNumber, kDbNoDatabase)) return s;
  if (name.size() >= 15) return DbFinish(kDbNameTooLong);
  // Splits after the last backslash, or after the first colon if there is none. "A:MAP" gives "A:"
  // and "MAP" and ends in kDbBadDatabase, because names with a path part are not accepted.
  size_t split = name.rfind('\\');
  if (split == std::string_view::npos) split = name.find(':');
  std::string_view before = split == std::string_view::npos ? std::string_view() : name.substr(0, split + 1);
  std::string_view after = split == std::string_view::npos ? name : name.substr(split + 1);
  if (after.size() >= 8 || before.size() >= 6) return DbFinish(kDbNameTooLong);
  if (!before.empty() || !Db().open) return DbFinish(kDbBadDatabase);
  for (size_t i = 0; i < Db().databases.size(); ++i) {
    if (after == Db().databases[i].name) {
      // The result is the index, so kDbOk is recorded separately; passing the index to DbFinish
      // would store it as the status.
      DbExit(DbReportError(kDbOk));
      return int16_t(i);
    }
  }
  return DbFinish(kDbBadDatabase);
}

int16_t DbGetCurrentRecord(uint32_t& address, int database) {
  if (int16_t s = DbEnter(kCallGetCurrentRecord, database)) return s;
  if (Db().currentRecord == 0) return DbFinish(kDbNoCurrent);
  address = Db().currentRecord;
  return DbFinish(kDbOk);
}

int16_t DbSetCurrentRecord(const uint32_t* address, int database) {
  if (int16_t s = DbEnter(kCallSetCurrentRecord, database)) return s;
  DbTask& t = Db();
  if (address == nullptr || *address == 0) {
    t.currentRecord = 0;
    return DbFinish(kDbOk);
  }
  // An address that fails this check leaves the previous current record in place.
  if (int16_t s = DbCheckAddress(*address)) return DbFinish(s);
  t.currentRecord = *address;
  const uint8_t* slot = nullptr;
  int type = 0;
  int16_t s = DbReadCurrentSlot(slot, type);
  // The new record is given up when its slot turns out deleted or damaged. After another failure,
  // such as a failed read, the address stays current.
  if (s == kDbDeleted || s == kDbBadAddress) t.currentRecord = 0;
  return DbFinish(s);
}

int16_t DbGetCurrentRecordType(int16_t& type, int database) {
  if (int16_t s = DbEnter(kCallGetCurrentRecordType, database)) return s;
  const uint8_t* slot = nullptr;
  int merged = 0;
  int16_t s = DbReadCurrentSlot(slot, merged);
  if (s == kDbDeleted) Db().currentRecord = 0;
  if (s) return DbFinish(s);
  // The inverse of RecordIndex: merged index 7 with firstRecord 5 gives kDbRecordTypeBase + 2.
  type = int16_t(kDbRecordTypeBase + merged - LoadedDatabase().firstRecord);
  return DbFinish(kDbOk);
}

namespace {

// The merged field of a field id of the loaded database, or -1.
int FieldIndex(int fieldId) {
  const DbDatabaseEntry& db = LoadedDatabase();
  if (fieldId < 0) return -1;
  // A field id is the record number times kDbFieldsPerRecord plus the field number within the
  // record, so 2 * kDbFieldsPerRecord + 3 names the fourth field of the third record.
  int record = fieldId / kDbFieldsPerRecord;
  int number = fieldId - record * kDbFieldsPerRecord;
  if (record >= db.recordCount) return -1;
  const DbRecordEntry& r = Db().records[size_t(db.firstRecord + record)];
  if (r.fieldCount < 1 || number >= r.fieldCount) return -1;
  return r.firstField + number;
}

// Copies one field out of a slot whose record type is slotType. The field must belong to that
// type, as its offset means nothing in other records. The positions and lengths used here were
// checked when the dictionaries were read.
int16_t CopyField(int field, const uint8_t* slot, int slotType, std::span<uint8_t> buffer) {
  const DbTask& t = Db();
  const DbFieldEntry& f = t.fields[size_t(field)];
  if (f.record != slotType) return kDbBadField;
  if (buffer.size() < size_t(f.length)) return kDbNoBuffer;
  // A field of no bytes copies nothing (its buffer may be empty).
  if (f.length == 0) return kDbOk;
  if (f.type != 'k') {
    std::memcpy(buffer.data(), slot + f.offset, size_t(f.length));
    return kDbOk;
  }
  // A compound field is put together from its components, each copied to its place in the key.
  // Bytes that no component covers stay zero.
  std::memset(buffer.data(), 0, size_t(f.length));
  for (size_t k = size_t(f.offset); k < t.keys.size() && t.keys[k].compoundField == field; ++k) {
    const DbFieldEntry& part = t.fields[size_t(t.keys[k].componentField)];
    std::memcpy(buffer.data() + t.keys[k].offset, slot + part.offset, size_t(part.length));
  }
  return kDbOk;
}

}  // namespace

int16_t DbReadCurrentField(int fieldId, std::span<uint8_t> buffer, int database) {
  if (int16_t s = DbEnter(kCallReadCurrentField, database)) return s;
  int field = FieldIndex(fieldId);
  if (field < 0) return DbFinish(kDbBadField);
  const uint8_t* slot = nullptr;
  int type = 0;
  if (int16_t s = DbReadCurrentSlot(slot, type)) return DbFinish(s);
  return DbFinish(CopyField(field, slot, type, buffer));
}

int16_t DbReadCurrentRecord(std::span<uint8_t> buffer, int database) {
  if (int16_t s = DbEnter(kCallReadCurrentRecord, database)) return s;
  const uint8_t* slot = nullptr;
  int type = 0;
  if (int16_t s = DbReadCurrentSlot(slot, type)) return DbFinish(s);
  // A slot carries its own address after the two type bytes. A different value means these bytes
  // do not belong to the current record.
  if (LoadU32Le(slot + 2) != Db().currentRecord) return DbFinish(kDbBadAddress);
  const DbRecordEntry& r = Db().records[size_t(type)];
  size_t length = size_t(r.length - r.dataOffset);
  if (buffer.size() < length) return DbFinish(kDbNoBuffer);
  std::memcpy(buffer.data(), slot + r.dataOffset, length);
  return DbFinish(kDbOk);
}

namespace {

// Looks for the next slot of the type from slot `from` in direction step
// (stopping before 0 and at the slot limit); the found slot in found, 0 none.
int16_t ScanSlots(int record, uint32_t from, int step, uint32_t& found) {
  const DbDatabaseEntry& db = LoadedDatabase();
  int file = Db().records[size_t(record)].file;
  uint32_t limit = DbGetSlotLimit(file);
  found = 0;
  // The signed 64-bit counter lets a backward scan end at 0. It also lets a start of limit - 1
  // that wrapped around at limit 0 fail the upper bound, so an empty file finds nothing.
  for (int64_t slot = from; slot >= 1 && slot < int64_t(limit); slot += step) {
    const uint8_t* bytes = nullptr;
    if (int16_t s = DbReadFileSlot(file, uint32_t(slot), bytes)) return s;
    if (SlotType(bytes) == record) {
      found = DbMakeAddress(uint32_t(file - db.firstFile), uint32_t(slot));
      return kDbOk;
    }
  }
  return kDbOk;
}

// Starts a scan at the first or last record of a type and makes that record current. If none is
// found, the current record and the previous scan stay as they were.
int16_t FirstOrLast(int typeId, bool first) {
  int record = RecordIndex(typeId);
  if (record < 0) return kDbBadRecordType;
  uint32_t limit = DbGetSlotLimit(Db().records[size_t(record)].file);
  uint32_t found = 0;
  if (int16_t s = ScanSlots(record, first ? 1 : limit - 1, first ? 1 : -1, found)) return s;
  if (found == 0) return kDbNotFound;
  DbTask& t = Db();
  t.currentRecord = found;
  t.scans[size_t(t.loaded)] = {int16_t(record - LoadedDatabase().firstRecord), found};
  return kDbOk;
}

// Moves the scan from its own position, not from the current record, so changing the current
// record in between does not disturb it.
int16_t NextOrPrev(bool next) {
  DbTask& t = Db();
  DbScanState& scan = t.scans[size_t(t.loaded)];
  if (scan.type < 0) return kDbNoScanType;
  const DbDatabaseEntry& db = LoadedDatabase();
  int record = db.firstRecord + scan.type;
  int file = t.records[size_t(record)].file;
  uint32_t from = 0;
  if (scan.address != 0) {
    from = DbAddressSlot(scan.address) + (next ? 1 : -1);
  } else {
    // A scan without a position starts at the first (or last) slot.
    from = next ? 1 : DbGetSlotLimit(file) - 1;
  }
  uint32_t found = 0;
  if (int16_t s = ScanSlots(record, from, next ? 1 : -1, found)) return s;
  // At the end this stores 0, so the following call starts over from the first or last slot, while
  // the current record stays on the last one found.
  scan.address = found;
  if (found == 0) return kDbNotFound;
  t.currentRecord = found;
  return kDbOk;
}

}  // namespace

int16_t DbFirstRecordOfType(int recordTypeId, int database) {
  if (int16_t s = DbEnter(kCallFirstRecordOfType, database)) return s;
  return DbFinish(FirstOrLast(recordTypeId, true));
}

int16_t DbLastRecordOfType(int recordTypeId, int database) {
  if (int16_t s = DbEnter(kCallLastRecordOfType, database)) return s;
  return DbFinish(FirstOrLast(recordTypeId, false));
}

int16_t DbNextRecordOfType(int database) {
  if (int16_t s = DbEnter(kCallNextRecordOfType, database)) return s;
  return DbFinish(NextOrPrev(true));
}

int16_t DbPrevRecordOfType(int database) {
  if (int16_t s = DbEnter(kCallPrevRecordOfType, database)) return s;
  return DbFinish(NextOrPrev(false));
}

int16_t DbSetRecordScan(int recordTypeId, int database) {
  if (int16_t s = DbEnter(kCallSetRecordScan, database)) return s;
  DbTask& t = Db();
  int record = RecordIndex(recordTypeId);
  const DbDatabaseEntry& db = LoadedDatabase();
  if (record < 0 || t.currentRecord == 0) return DbFinish(kDbBadRecordType);
  // The current record must lie in the file that holds the given type; the type of its slot is not
  // compared. Both sides are merged file indexes after firstFile is added.
  if (int(DbAddressFile(t.currentRecord)) + db.firstFile != t.records[size_t(record)].file)
    return DbFinish(kDbBadRecordType);
  // The scan now stands on the current record, so the following next or previous call begins with
  // the slot beside it.
  t.scans[size_t(t.loaded)] = {int16_t(record - db.firstRecord), t.currentRecord};
  return DbFinish(kDbOk);
}

}  // namespace ostrel
