// The call interface of the map database engine. Every call enters the engine
// with its call id and a database number (0 .. count - 1; -1 and -2 the
// current database), keeps its result in the 16-bit status and returns it:
// 0 success, positive values conditions, negative values errors (DbStatusCode).
//
// Identifiers are relative to the database a call names: record types
// 10000 + index, fields record index x 1000 + field number, sets 20000 + index.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "mapdb/db/db_types.h"

namespace ostrel {

inline constexpr int kDbCurrentDatabase = -1;
inline constexpr int kDbNoDatabase = -3;

int16_t DbStatus();
int16_t DbEnter(int callId, int database);
int16_t DbExit(int16_t status);

// Opens the databases of a ';'-separated list of names (each at most 7
// characters, its dictionary "name.dbd"); mode "o" or "O". Closes any open
// databases first.
int16_t DbOpen(std::string_view names, std::string_view mode);
int16_t DbClose();
int16_t DbCloseDatabases();
int16_t DbGetDatabaseNumber(std::string_view name);

int16_t DbGetCurrentRecord(uint32_t& address, int database);
int16_t DbSetCurrentRecord(const uint32_t* address, int database);
int16_t DbGetCurrentRecordType(int16_t& type, int database);
// Copy into buffer; a buffer smaller than the data gives kDbNoBuffer.
int16_t DbReadCurrentField(int fieldId, std::span<uint8_t> buffer, int database);
int16_t DbReadCurrentRecord(std::span<uint8_t> buffer, int database);

int16_t DbFirstRecordOfType(int recordTypeId, int database);
int16_t DbLastRecordOfType(int recordTypeId, int database);
int16_t DbNextRecordOfType(int database);
int16_t DbPrevRecordOfType(int database);
int16_t DbSetRecordScan(int recordTypeId, int database);

// Set navigation, database switching and the engine's tables.
int16_t DbFindFirstMember(int setId, int database);
int16_t DbFindNextMember(int setId, int database);
int16_t DbCountMembers(int setId, uint32_t& count, int database);
int16_t DbSetOwnerToCurrent(int setId, int database);
int16_t DbSetCurrentDatabase(int database);
// Copies count bytes of the selected value or entry (at most its size) into
// buffer; kDbBadTableSelector for an unknown group, item or index.
int16_t DbGetInternalTable(int group, int item, int index, std::span<uint8_t> buffer, size_t count);

}  // namespace ostrel
