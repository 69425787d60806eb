// The site-ID counter of survey occupations. Site IDs (SurveySiteId, "0001"
// at the factory) move on after each occupation, and in a kinematic survey
// by one step per recorded epoch: the last character is incremented with a
// carry to the left, counting digits only (0009 -> 0010) or digits and
// capital letters (A009 -> A00A ... A00Z -> A010); a carry out of the first
// character is dropped, so the length never changes. With the wrap flag set
// "9999" becomes "A000" and "ZZZZ" becomes "0001".
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <span>

namespace ostrel {

struct SiteIdCounter {
  static constexpr int32_t kLettersOnly = 0;      // a classification; counts as kDigitsAndLetters
  static constexpr int32_t kDigits = 1;
  static constexpr int32_t kDigitsAndLetters = 2;
  static constexpr size_t kMaxChars = 31;

  char text[32] = {};  // at most 31 characters and a zero
  int32_t kind = kDigits;
  int32_t wrap = 0;

  // Copies at most 31 characters; the counter's own text is left as it is.
  void Assign(const char* from);
  // The kind of the text (the counter's own text for none), blanks passed
  // over: digits only 1, letters only 0, both or neither 2. Stored and
  // returned.
  int32_t Classify(const char* of = nullptr);
  // Assigns the buffer's text, moves it on by one (Step) and copies the
  // result back into the buffer (cut to its size).
  void Next(std::span<char> buffer);
  // Moves the counter's own text on by one: the wraps when the flag is set,
  // else IncrementSiteIdAt at the last character.
  void Step();
  // Adds one to the character at the position (clamped to the last one)
  // under the kind's rule, carrying to the left; an empty text stays.
  void IncrementSiteIdAt(char* of, int position) const;
};

// Moves the site ID text on and returns the number of steps taken, toward
// a target of SiteStepsTaken + n. Nothing changes (0) unless the target is
// above SiteStepsTaken (n >= 1); then the counter, its kind classified from
// the SurveySiteId setting (letters only counting as digits and letters)
// and the wrap flag set, steps the text (target - SiteStepsTaken) times and
// SiteStepsTaken becomes the target.
int AdvanceSiteId(std::span<char> text, int n);
// The same toward a target of the raw-data epochs recorded
// (GetRawEpochCount) less OccupationEpochBase: one step per epoch recorded
// since the occupation began.
int AdvanceSiteIdToEpochs(std::span<char> text, uint32_t recordedEpochs);

// Survey state of the current occupation, owned by the survey screen: the
// steps already applied (1 when an occupation starts) and the raw-data epoch
// count when it started.
int32_t SiteStepsTaken();
void SetSiteStepsTaken(int32_t steps);
int32_t OccupationEpochBase();
void SetOccupationEpochBase(int32_t epochs);

}  // namespace ostrel
