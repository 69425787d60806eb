// The survey's control points: up to 100 sites whose coordinates are known,
// each a site ID of at most 4 characters and a description of at most 20,
// kept for the whole run in ControlPointTable and in "ctrlpnt.dat" on the
// internal memory (whatever the data-storage setting). The used records come
// first; the first empty one ends the list. The table is read from the file
// on first use (a missing file leaves it empty and is not read again) and
// written after every pick from the list and whenever a site is added.
//
// "ctrlpnt.dat": one line per used record, the ID, then a blank and the
// description when there is one, then CR LF. Reading takes per record up to
// 6 characters of ID ended by a blank or the line end (the first 4 are
// kept), then, unless the line ended, up to 22 characters of description
// ended by the line end (the first 20 kept; a longer one goes on as the next
// record), for at most 100 records. A record with an empty ID (a blank line)
// is not kept.
//
// GUI thread only.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>

#include "frame/storage/storage_files.h"

namespace ostrel {

inline constexpr int kControlPoints = 100;
inline constexpr size_t kControlPointIdChars = 4;
inline constexpr size_t kControlPointDescriptionChars = 20;

struct ControlPointRecord {
  char siteId[6];        // at most 4 characters, zero-terminated; empty: unused
  char description[22];  // at most 20 characters, zero-terminated
};
static_assert(sizeof(ControlPointRecord) == 28);
static_assert(offsetof(ControlPointRecord, description) == 6);

// Record i (clamped to 0..99); the table is read on first use.
ControlPointRecord& GetControlPoint(int i);
// The used records before the first empty one.
int CountControlPoints();
// Writes "ctrlpnt.dat" from the used records: kStorageOk, or the failure
// (see WriteSurveyFile), with the table and the old file unchanged.
StorageError SaveControlPoints();

// Appends a site (cut to 4 characters) and its description (cut to 20)
// unless the site is empty, already listed, or the table is full; whether it
// was appended. Does not save.
bool AddControlPoint(std::string_view siteId, std::string_view description);

// Puts the records with the given indexes first, in that order; the used
// records not named follow in their old order. Indexes outside the used
// records, and repeated ones, are passed over.
void ReorderControlPoints(std::span<const int> order);

// The sort order of two site IDs, character by character in upper case: a
// character that is not a letter or digit sorts before one that is;
// otherwise the codes decide (digits before letters); an ID that ends first
// sorts first. Negative, 0 or positive.
int CompareSiteIds(const char* a, const char* b);

// Empties the table and forgets that the file was read.
void ResetControlPoints();

}  // namespace ostrel
