/*
 * Narrows a name search over sorted records to the run of one initial character, then halves that
 * run. Only the run limits are kept: each comparison reads the stored name again through the
 * owner. Build has to succeed before the seeks and steps answer. The seeks set current_, which
 * Next and Prev then move; both refuse while it is 0.
 */
#include "mapdb/search/letter_index.h"

#include <algorithm>
#include <cstring>

#include "platform/storage/code_page.h"

namespace ostrel {

// The result lies in 0..38 for every byte, so callers index runs_ with it unchecked; 'c' folds to
// 'C' and gives 12 + 2 = 14.
int InitialClass(unsigned char c) {
  unsigned char u = storage::FoldUpperCp1252(c);
  if (u < '0') return 0;
  if (u <= '9') return 1 + (u - '0');
  if (u < 'A') return 11;
  if (u <= 'Z') return 12 + (u - 'A');
  return 38;
}

void FoldNameUpper(char* text) {
  for (; *text != 0; ++text) *text = char(storage::FoldUpperCp1252(static_cast<unsigned char>(*text)));
}

namespace {

unsigned char FirstByte(std::string_view text) { return text.empty() ? 0 : static_cast<unsigned char>(text[0]); }

// The text cut at its terminator and at 63 characters, in upper case.
void UpperCopy(std::string_view text, char (&out)[kSeekTextChars + 1]) {
  size_t n = std::min(text.size(), kSeekTextChars);
  const void* nul = std::memchr(text.data(), 0, n);
  if (nul != nullptr) n = size_t(static_cast<const char*>(nul) - text.data());
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  FoldNameUpper(out);
}

}  // namespace

bool LetterIndex::Build(const uint32_t (&starts)[kInitialClassCount], uint32_t first, uint32_t last) {
  for (ClassRun& run : runs_) run = ClassRun{};
  first_ = first;
  last_ = last;
  current_ = 0;
  // Stays false through the checks below, so rejected starts leave the index unusable.
  usable_ = false;
  // Every non-zero start lies in first..last and after the one before it,
  // so that no run is empty or reaches back.
  uint32_t previous = 0;
  for (uint32_t start : starts) {
    if (start == 0) continue;
    if (start < first || start > last || start <= previous) return false;
    previous = start;
  }
  // A run is closed only when the next non-zero start turns up: with just A = 2 and C = 10 set and
  // last = 20, A gets 2..9 and C 10..20, while B keeps 0.
  int open = -1;
  for (int c = 0; c < int(kInitialClassCount); ++c) {
    if (starts[c] == 0) continue;
    if (open >= 0) runs_[open].last = starts[c] - 1;
    runs_[c].first = starts[c];
    open = c;
  }
  if (open >= 0) runs_[open].last = last;
  usable_ = true;
  return true;
}

bool LetterIndex::IsEmpty() const {
  if (!IsUsable()) return true;
  return std::none_of(std::begin(runs_), std::end(runs_), [](const ClassRun& r) { return r.first != 0; });
}

bool LetterIndex::GetClassRange(unsigned char c, uint32_t& first, uint32_t& last) const {
  if (IsEmpty()) return false;
  const ClassRun& run = runs_[InitialClass(c)];
  if (run.first == 0) return false;
  first = run.first;
  last = run.last;
  return true;
}

bool LetterIndex::NextClassStart(unsigned char c, uint32_t& record) const {
  if (!IsUsable()) return false;
  for (int k = InitialClass(c) + 1; k < int(kInitialClassCount); ++k) {
    if (runs_[k].first != 0) {
      record = runs_[k].first;
      return true;
    }
  }
  record = last_ + 1;
  return true;
}

bool LetterIndex::Next() {
  if (!IsUsable() || current_ == 0 || current_ >= last_) return false;
  ++current_;
  return true;
}

bool LetterIndex::Prev() {
  if (!IsUsable() || current_ == 0 || current_ <= first_) return false;
  --current_;
  return true;
}

bool LetterIndex::SetCurrent(uint32_t n) {
  if (!IsUsable() || n == 0 || n < first_ || n > last_) return false;
  current_ = n;
  return true;
}

bool LetterIndex::Compare(uint32_t record, const char* upper, int& result) {
  char name[kIndexedNameBytes] = {};
  if (!owner_->ReadIndexedName(record, name)) return false;
  name[kIndexedNameBytes - 1] = 0;
  FoldNameUpper(name);
  result = std::strcmp(name, upper);
  return true;
}

// Needs lo <= hi. Reading both ends first settles an answer at lo or past hi and leaves hi as a
// known upper limit for the halving. A failed read ends the search, since no order follows from
// it.
bool LetterIndex::LowerBound(const char* upper, uint32_t lo, uint32_t hi, uint32_t& found, bool& exact) {
  exact = false;
  int c = 0;
  if (!Compare(lo, upper, c)) return false;
  if (c >= 0) {
    found = lo;
    exact = c == 0;
    return true;
  }
  if (!Compare(hi, upper, c)) return false;
  if (c < 0) {
    found = hi + 1;
    return true;
  }
  // The answer lies in lo + 1 .. hi: halve the remaining count.
  uint32_t at = lo + 1;
  uint32_t count = hi - lo;
  // Records before at are smaller, and record at + count is not. With lo 10, hi 14 and answer 12,
  // the probes are 13, 12 and 11, after which at is 12.
  while (count > 0) {
    uint32_t step = count / 2;
    uint32_t mid = at + step;
    if (!Compare(mid, upper, c)) return false;
    if (c < 0) {
      at = mid + 1;
      count -= step + 1;
    } else {
      count = step;
    }
  }
  // The last probe may have been another record, 11 in that example, so exact needs a comparison
  // of its own.
  if (!Compare(at, upper, c)) return false;
  found = at;
  exact = c == 0;
  return true;
}

bool LetterIndex::SeekName(std::string_view text, int& status) {
  status = kSeekNone;
  if (IsEmpty()) return false;
  const ClassRun& run = runs_[InitialClass(FirstByte(text))];
  uint32_t found = 0;
  bool exact = false;
  if (run.first != 0) {
    char upper[kSeekTextChars + 1];
    UpperCopy(text, upper);
    if (!LowerBound(upper, run.first, run.last, found, exact)) return false;
  } else {
    NextClassStart(FirstByte(text), found);
  }
  if (exact) {
    status = kSeekExact;
    current_ = found;
  } else if (found <= last_) {
    status = kSeekNext;
    current_ = found;
  } else {
    status = kSeekLast;
    current_ = last_;
  }
  return true;
}

bool LetterIndex::FindNameFrom(std::string_view text, uint32_t from) {
  current_ = 0;
  if (IsEmpty() || from > last_) return false;
  const ClassRun& run = runs_[InitialClass(FirstByte(text))];
  if (run.first == 0 || run.last < from) return false;
  char upper[kSeekTextChars + 1];
  UpperCopy(text, upper);
  uint32_t found = 0;
  bool exact = false;
  // The test of run.last against from keeps this lower limit inside the run, as LowerBound needs.
  if (!LowerBound(upper, std::max(run.first, from), run.last, found, exact)) return false;
  if (found <= last_) current_ = found;
  return exact;
}

}  // namespace ostrel
