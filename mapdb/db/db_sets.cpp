// Set navigation, database switching and the engine's tables.
#include <algorithm>
#include <cstring>

#include "mapdb/db/db_engine.h"
#include "mapdb/db/db_state.h"
#include "frame/base/byte_order.h"

namespace ostrel {

// Navigates owner/member sets through the pointer blocks stored inside record slots, and also
// switches databases and copies out engine tables. The position in a set is two addresses in
// DbTask, the set's owner and its current member, both indexed by merged set number. Each set call
// enters through DbEnter, turns the set id into a merged index, works through the helpers and
// leaves by DbFinish. DbSetOwnerToCurrent has to give a set an owner first, since finding and
// counting members otherwise end in kDbNoOwner.
int16_t DbCheckAddress(uint32_t address);
int16_t DbReadCurrentSlot(const uint8_t*& slot, int& type);

namespace {

enum SetCallId : int {
  kCallFindFirstMember = 145,
  kCallFindNextMember = 147,
  kCallGetInternalTable = 158,
  kCallCountMembers = 182,
  kCallSetCurrentDatabase = 210,
  kCallSetOwnerToCurrent = 222,
};

// The merged set of a set id of the loaded database, or -1.
int SetIndex(int setId) {
  const DbDatabaseEntry& db = LoadedDatabase();
  // With firstSet 5 and setCount 6, id 20003 gives index 3 and merged set 8, while 20006 is out of
  // range and gives -1.
  int index = setId - kDbSetBase;
  return index >= 0 && index < db.setCount ? db.firstSet + index : -1;
}

// Merged record type of a slot, taken from its leading 16-bit type, which is relative to the
// loaded database. A negative type marks a deleted record and gives -1; a type beyond the
// dictionary's record count gives -2, so ReadRecord can tell the two apart.
int SlotRecord(const uint8_t* slot) {
  int16_t type = LoadI16Le(slot);
  const DbDatabaseEntry& db = LoadedDatabase();
  if (type < 0) return -1;
  return type < db.recordCount ? db.firstRecord + type : -2;
}

// Copies the count, first and last words out of the owner's slot, so the result stays usable after
// the cached page is replaced.
int16_t GetSetPointer(int set, const uint8_t* slot, DbSetPointer& out) {
  const DbSetEntry& s = Db().sets[size_t(set)];
  if (SlotRecord(slot) != s.owner) return kDbNotOwnerType;
  const uint8_t* p = slot + s.pointerOffset;
  out = {LoadU32Le(p), LoadU32Le(p + 4), LoadU32Le(p + 8)};
  return kDbOk;
}

// Each member type of a set keeps its pointers at its own offset, so the set's member entries are
// searched for the slot's record type before anything is read.
int16_t GetMemberPointer(int set, const uint8_t* slot, DbMemberPointer& out) {
  const DbTask& t = Db();
  const DbSetEntry& s = t.sets[size_t(set)];
  int record = SlotRecord(slot);
  for (int m = s.firstMember; m < s.firstMember + s.memberCount; ++m) {
    const DbMemberEntry& member = t.memberEntries[size_t(m)];
    if (member.record != record) continue;
    const uint8_t* p = slot + member.pointerOffset;
    out = {LoadU32Le(p), LoadU32Le(p + 4), LoadU32Le(p + 8)};
    return kDbOk;
  }
  return kDbNotMember;
}

// Reads a record's slot after checking its address; 6 when deleted.
int16_t ReadRecord(uint32_t address, const uint8_t*& slot) {
  if (int16_t s = DbCheckAddress(address)) return s;
  if (int16_t s = DbReadSlot(address, slot)) return s;
  int record = SlotRecord(slot);
  if (record == -2) return kDbBadAddress;
  return record == -1 ? kDbDeleted : kDbOk;
}

// Fetches the set pointer of the set's owner. An owner slot whose type does not fit the set gives
// kDbOwnerCheck here instead of kDbNotOwnerType.
int16_t OwnerHeader(int set, DbSetPointer& header) {
  uint32_t owner = Db().owners[size_t(set)];
  if (owner == 0) return kDbNoOwner;
  const uint8_t* slot = nullptr;
  if (int16_t s = ReadRecord(owner, slot)) return s;
  return GetSetPointer(set, slot, header) ? kDbOwnerCheck : kDbOk;
}

// Makes a member the set's current member and, when not 0, the current record.
int16_t TakeMember(int set, uint32_t member) {
  // A failed address check returns before either position changes. A member of 0 clears the set's
  // position but leaves the current record where it was, on the last member after a full walk.
  if (member != 0) {
    if (int16_t s = DbCheckAddress(member)) return s;
    Db().currentRecord = member;
  }
  Db().members[size_t(set)] = member;
  return member != 0 ? kDbOk : kDbEndOfSet;
}

int16_t FirstMember(int set) {
  DbSetPointer header{};
  if (int16_t s = OwnerHeader(set, header)) return s;
  return TakeMember(set, header.first);
}

int16_t NextMember(int set) {
  DbTask& t = Db();
  if (t.owners[size_t(set)] == 0) return kDbNoOwner;
  uint32_t current = t.members[size_t(set)];
  // No current member means the walk starts at the first one. Because the end of a set also stores
  // 0, a further call after kDbEndOfSet begins the set again.
  if (current == 0) return FirstMember(set);
  const uint8_t* slot = nullptr;
  if (int16_t s = ReadRecord(current, slot)) return s;
  DbMemberPointer pointer{};
  if (int16_t s = GetMemberPointer(set, slot, pointer)) return s;
  // The member's own owner pointer has to match the set's owner, or following next would walk
  // another owner's chain. The position is cleared, so the next call starts from the first member.
  if (pointer.owner != t.owners[size_t(set)]) {
    t.members[size_t(set)] = 0;
    return kDbNotOwner;
  }
  return TakeMember(set, pointer.next);
}

}  // namespace

int16_t DbFindFirstMember(int setId, int database) {
  if (int16_t s = DbEnter(kCallFindFirstMember, database)) return s;
  int set = SetIndex(setId);
  return DbFinish(set < 0 ? int16_t(kDbBadSet) : FirstMember(set));
}

int16_t DbFindNextMember(int setId, int database) {
  if (int16_t s = DbEnter(kCallFindNextMember, database)) return s;
  int set = SetIndex(setId);
  return DbFinish(set < 0 ? int16_t(kDbBadSet) : NextMember(set));
}

// Takes the count from the owner's set pointer without walking the members; count is left
// untouched on failure.
int16_t DbCountMembers(int setId, uint32_t& count, int database) {
  if (int16_t s = DbEnter(kCallCountMembers, database)) return s;
  int set = SetIndex(setId);
  if (set < 0) return DbFinish(kDbBadSet);
  DbSetPointer header{};
  if (int16_t s = OwnerHeader(set, header)) return DbFinish(s);
  count = header.count;
  return DbFinish(kDbOk);
}

int16_t DbSetOwnerToCurrent(int setId, int database) {
  if (int16_t s = DbEnter(kCallSetOwnerToCurrent, database)) return s;
  int set = SetIndex(setId);
  if (set < 0) return DbFinish(kDbBadSet);
  const uint8_t* slot = nullptr;
  int type = 0;
  int16_t s = DbReadCurrentSlot(slot, type);
  // A current record found deleted is dropped, so later calls do not start from it.
  if (s == kDbDeleted) Db().currentRecord = 0;
  if (s) return DbFinish(s);
  if (type != Db().sets[size_t(set)].owner) return DbFinish(kDbNotOwnerType);
  Db().owners[size_t(set)] = Db().currentRecord;
  // The old member belongs to the previous owner's chain; 0 makes the next DbFindNextMember start
  // with the new owner's first member.
  Db().members[size_t(set)] = 0;
  return DbFinish(kDbOk);
}

int16_t DbSetCurrentDatabase(int database) {
  if (int16_t s = DbEnter(kCallSetCurrentDatabase, kDbNoDatabase)) return s;
  DbTask& t = Db();
  if (!t.open || database < 0 || database >= int(t.databases.size())) return DbFinish(kDbBadDatabase);
  t.current = database;
  if (t.loaded != database) {
    // The one currentRecord is shared by all databases, so it is parked in the outgoing entry
    // before loaded changes. Going from 0 to 1 saves database 0's record and brings back database
    // 1's. Set owners and members have a slot per merged set and need no saving.
    if (t.loaded >= 0) t.databases[size_t(t.loaded)].savedCurrent = t.currentRecord;
    t.loaded = database;
    t.currentRecord = t.databases[size_t(database)].savedCurrent;
  }
  return DbFinish(kDbOk);
}

namespace {

// A snapshot of the engine's state for group 1.
struct DbEngineStateBlock {
  // Copied out as raw bytes, so field order and widths are the layout the caller sees: six 16-bit
  // values, the 32-bit address at offset 12, then two more 16-bit values.
  int16_t status;
  int16_t depth;
  int16_t open;
  int16_t current;
  int16_t loaded;
  int16_t databaseCount;
  uint32_t currentRecord;
  int16_t maxPageSize;
  int16_t openFiles;
};

// Three outcomes: known false is a bad selector, known true with null data is a valid selector
// with nothing to copy, and otherwise data is copied before the call ends.
struct Source {
  const void* data = nullptr;
  size_t size = 0;
  bool known = true;
};

template <typename Entry>
Source Entry_(const std::vector<Entry>& table, int index) {
  if (index < 0 || size_t(index) >= table.size()) return {nullptr, 0, false};
  return {&table[size_t(index)], sizeof(Entry), true};
}

// Stores the number in the caller's value, because the returned Source points at it. The counts
// are those of the current database, or 0 when there is none.
Source EngineValue(int item, int16_t& value) {
  const DbTask& t = Db();
  bool loaded = t.open && t.current >= 0;
  const DbDatabaseEntry* db = loaded ? &t.databases[size_t(t.current)] : nullptr;
  switch (item) {
    case -1: value = DbStatusWord(); break;
    case 20: value = db ? db->recordCount : 0; break;
    case 21: value = db ? db->setCount : 0; break;
    case 22: value = db ? db->memberCount : 0; break;
    case 24: value = db ? db->fieldCount : 0; break;
    default: return {nullptr, 0, false};
  }
  return {&value, sizeof value, true};
}

// value and block belong to the caller so that a Source pointing at them outlives this function.
Source Select(int group, int item, int index, int16_t& value, DbEngineStateBlock& block) {
  const DbTask& t = Db();
  switch (group) {
    case 0: return EngineValue(item, value);
    case 1:
      block = {DbStatusWord(), t.depth, int16_t(t.open), int16_t(t.current), int16_t(t.loaded),
               int16_t(t.databases.size()), t.currentRecord, t.maxPageSize, int16_t(t.openFiles)};
      return {&block, sizeof block, true};
    case 2: return Entry_(t.files, index);
    case 3: return Entry_(t.records, index);
    case 4: return Entry_(t.sets, index);
    case 5: return Entry_(t.memberEntries, index);
    case 6: return Entry_(t.sorts, index);
    case 7: return Entry_(t.fields, index);
    case 8: return Entry_(t.keys, index);
    case 9: return Entry_(t.databases, index);
    case 16: return Entry_(t.owners, index);
    case 17: return Entry_(t.members, index);
    case 19:
      if (index < 0 || index >= kDbPageCount) return {nullptr, 0, false};
      // A free cache entry is a valid index without contents, which is not the same as an index
      // outside the cache.
      if (t.pages[index].file < 0) return {nullptr, 0, true};
      return {t.pages[index].buffer, size_t(t.pages[index].bufferSize), true};
    default: return {nullptr, 0, false};
  }
}

}  // namespace

int16_t DbGetInternalTable(int group, int item, int index, std::span<uint8_t> buffer, size_t count) {
  if (int16_t s = DbEnter(kCallGetInternalTable, kDbNoDatabase)) return s;
  int16_t value = 0;
  DbEngineStateBlock block{};
  Source source = Select(group, item, index, value, block);
  if (!source.known) return DbFinish(kDbBadTableSelector);
  if (source.data == nullptr) return DbExit(DbStatusWord());  // not loaded: nothing copied
  // A shorter count copies just the start of an entry. A DbSetEntry has 12 bytes, so 4 copies its
  // first two fields and 16 is refused even if the buffer could hold it.
  if (count > source.size || count > buffer.size()) return DbFinish(kDbBadTableSelector);
  std::memcpy(buffer.data(), source.data, count);
  return DbFinish(kDbOk);
}

}  // namespace ostrel
