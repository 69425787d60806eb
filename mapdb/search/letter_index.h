// The quick-start index of one run of records sorted by name: for each of
// the 39 classes of initial character the first and last record of its
// names, so that a name search is a binary search inside a short run.
//
// Initial classes, after folding the character to upper case (code page
// 1252): below '0' class 0; '0'..'9' classes 1..10; between '9' and 'A'
// class 11; 'A'..'Z' classes 12..37; above 'Z' class 38. Names compare by
// their upper-case forms byte by byte (strcmp order), the stored name read
// into 42 bytes (at most 41 characters) through the index's owner.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mapdb/search/name_records.h"

namespace ostrel {

inline constexpr size_t kIndexedNameBytes = 42;
inline constexpr size_t kSeekTextChars = 63;

// Seek statuses: none (the index is empty), the name itself, the next name
// after it, or the last record when every name sorts before it.
enum SeekStatus : int { kSeekNone = 0, kSeekExact = 1, kSeekNext = 2, kSeekLast = 3 };

// The class of a name's first character.
int InitialClass(unsigned char c);
// Folds a terminated text to upper case in place (code page 1252).
void FoldNameUpper(char* text);

// The table whose records an index runs over.
class IndexedNames {
 public:
  virtual ~IndexedNames() = default;
  // The name of record n (at most 41 characters, the hidden tail kept);
  // false when it cannot be read.
  virtual bool ReadIndexedName(uint32_t record, char (&out)[kIndexedNameBytes]) = 0;
};

class LetterIndex {
 public:
  struct ClassRun {
    uint32_t first = 0, last = 0;  // 0: no name of the class
  };

  explicit LetterIndex(IndexedNames* owner) : owner_(owner) {}

  // Clears the runs and takes first..last; each non-empty class runs to the
  // record before the next non-empty class's start, the last one to last.
  // False (the index unusable) when a start lies outside first..last or
  // does not follow the non-zero start before it.
  bool Build(const uint32_t (&starts)[kInitialClassCount], uint32_t first, uint32_t last);

  bool IsUsable() const { return owner_ != nullptr && usable_; }
  // No name class has a run (or the index is unusable).
  bool IsEmpty() const;
  bool GetClassRange(unsigned char c, uint32_t& first, uint32_t& last) const;
  // The first record of the next non-empty class after c's class, or
  // last + 1 when there is none.
  bool NextClassStart(unsigned char c, uint32_t& record) const;

  // Move the current record by one within first..last; false without a
  // current record or at the end.
  bool Next();
  bool Prev();

  // Positions on the text: status 1 on the name itself, 2 on the next name
  // after it, 3 on the last record when every name sorts before it. False
  // (status 0) when the index is empty or a name cannot be read.
  bool SeekName(std::string_view text, int& status);
  // Positions on the text searching its class's run from record `from` on;
  // true only for an exact hit. The current record is 0 when nothing of the
  // run at or after `from` was found.
  bool FindNameFrom(std::string_view text, uint32_t from);

  uint32_t First() const { return first_; }
  uint32_t Last() const { return last_; }
  uint32_t Current() const { return current_; }
  // Makes record n current when it lies in first..last.
  bool SetCurrent(uint32_t n);
  void ClearCurrent() { current_ = 0; }
  const ClassRun& Run(int cls) const { return runs_[cls]; }

 private:
  // Compares record n's name with an upper-case text: <0, 0 or >0 in ok.
  bool Compare(uint32_t record, const char* upper, int& result);
  // The first record of lo..hi whose name is not smaller than upper
  // (hi + 1 when none); exact when it equals upper.
  bool LowerBound(const char* upper, uint32_t lo, uint32_t hi, uint32_t& found, bool& exact);

  IndexedNames* owner_;
  bool usable_ = false;
  uint32_t first_ = 0, last_ = 0, current_ = 0;
  ClassRun runs_[kInitialClassCount];
};

}  // namespace ostrel
