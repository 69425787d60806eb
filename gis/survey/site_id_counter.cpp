/*
 * Counts site IDs upward like an odometer and remembers how many steps the current occupation has
 * used. Step handles the two wraps and otherwise lets IncrementSiteIdAt carry from right to left
 * through Increment. Both AdvanceSiteId functions turn their request into a target total for
 * AdvanceSiteIdTo, which applies just the difference from siteStepsTaken, so asking again with the
 * same epoch count changes nothing.
 */
#include "gis/survey/site_id_counter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "frame/settings/settings_store.h"
#include "frame/language/text_cut.h"
#include "geodesy/digits/digit_readers.h"

namespace ostrel {
namespace {

int32_t siteStepsTaken = 0;
int32_t occupationEpochBase = 0;

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One more than c under the kind's rule; whether it carries.
bool Increment(char& c, int32_t kind) {
  // The cast keeps codes above 127 positive where char is signed.
  const int next = static_cast<unsigned char>(c) + 1;
  if (kind == SiteIdCounter::kDigits) {
    if (next > '9') {
      c = '0';
      return true;
    }
    // A character below '0', such as a blank, becomes '1'.
    c = char(std::max(next, int('1')));
    return false;
  }
  // Lower-case letters lie above 'Z' too, so they turn into '0' and carry.
  if (next > 'Z') {
    c = '0';
    return true;
  }
  // Codes below '0' start at '0', and the gap between '9' and 'A' is jumped.
  if (next < '0') {
    c = '0';
  } else if (next > '9' && next < 'A') {
    c = 'A';
  } else {
    c = char(next);
  }
  return false;
}

}  // namespace

void SiteIdCounter::Assign(const char* from) {
  if (!from || from == text) return;
  CopyCut(text, sizeof text, from, kMaxChars);
}

int32_t SiteIdCounter::Classify(const char* of) {
  bool digits = false;
  bool letters = false;
  for (const char* c = of ? of : text; *c != '\0'; ++c) {
    const auto u = static_cast<unsigned char>(*c);
    if (u == ' ') continue;
    digits = digits || IsDigit(u);
    letters = letters || IsLetter(u);
    if (!IsDigit(u) && !IsLetter(u)) digits = letters = true;  // neither: counts as both
  }
  // An empty or all-blank text sets neither flag and so ends as kDigitsAndLetters.
  kind = digits && !letters ? kDigits : letters && !digits ? kLettersOnly : kDigitsAndLetters;
  return kind;
}

void SiteIdCounter::IncrementSiteIdAt(char* of, int position) const {
  const int length = int(strnlen(of, kMaxChars + 1));
  if (length == 0) return;
  // With letters allowed, "A09Z" turns Z into 0 and carries, then 9 into A and stops: "A0A0".
  for (int at = std::clamp(position, 0, length - 1); at >= 0; --at) {
    if (!Increment(of[at], kind)) return;
  }
}

void SiteIdCounter::Step() {
  if (wrap && std::strcmp(text, "9999") == 0) {
    std::strcpy(text, "A000");
    // The kind must change with the text: under kDigits "A009" would go to "A010" instead of
    // "A00A".
    kind = kDigitsAndLetters;
  } else if (wrap && std::strcmp(text, "ZZZZ") == 0) {
    std::strcpy(text, "0001");
    kind = kDigits;
  } else {
    IncrementSiteIdAt(text, int(std::strlen(text)) - 1);
  }
}

void SiteIdCounter::Next(std::span<char> buffer) {
  if (buffer.empty()) return;
  if (buffer.data() == text) {
    Step();
    return;
  }
  // The bounded copy lets the buffer come without a closing zero.
  Assign(std::string(buffer.data(), strnlen(buffer.data(), buffer.size())).c_str());
  Step();
  CopyCut(buffer.data(), buffer.size(), text, buffer.size() - 1);
}

namespace {

// Steps the text on to the target (see AdvanceSiteId).
int AdvanceSiteIdTo(std::span<char> text, int64_t target) {
  if (target <= siteStepsTaken) return 0;
  SiteIdCounter counter;
  if (!text.empty()) counter.Assign(std::string(text.data(), strnlen(text.data(), text.size())).c_str());
  if (counter.Classify(ReadSettingText(setting::SurveySiteId).c_str()) == SiteIdCounter::kLettersOnly)
    counter.kind = SiteIdCounter::kDigitsAndLetters;
  counter.wrap = 1;
  // With 1 step taken and a target of 4, three steps follow.
  const int steps = int(std::min<int64_t>(target - siteStepsTaken, INT32_MAX));
  for (int i = 0; i < steps; ++i) counter.Step();
  // An empty span receives no text, yet the steps still count as taken below.
  if (!text.empty()) CopyCut(text.data(), text.size(), counter.text, text.size() - 1);
  siteStepsTaken = int32_t(std::min<int64_t>(target, INT32_MAX));
  return steps;
}

}  // namespace

int AdvanceSiteId(std::span<char> text, int n) { return AdvanceSiteIdTo(text, int64_t(siteStepsTaken) + n); }

int AdvanceSiteIdToEpochs(std::span<char> text, uint32_t recordedEpochs) {
  // The signed 64-bit difference goes negative when the base exceeds the count, which gives no
  // steps. For 130 epochs, base 120 and 1 step taken, the target is 10 and 9 steps follow.
  return AdvanceSiteIdTo(text, int64_t(recordedEpochs) - int64_t(occupationEpochBase));
}

int32_t SiteStepsTaken() { return siteStepsTaken; }
void SetSiteStepsTaken(int32_t steps) { siteStepsTaken = steps; }
int32_t OccupationEpochBase() { return occupationEpochBase; }
void SetOccupationEpochBase(int32_t epochs) { occupationEpochBase = epochs; }

}  // namespace ostrel
