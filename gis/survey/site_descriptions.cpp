/*
 * Holds the recent site descriptions in one static list and mirrors them in a text file. Saving
 * and promoting load the file first, but GetSiteDescription and CountSiteDescriptions read the
 * list as it stands, so a caller that starts with them must call LoadSiteDescriptions before. The
 * used entries stay packed at the front, because counting stops at the first empty one.
 */
#include "gis/survey/site_descriptions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "gis/survey/survey_text_file.h"

namespace ostrel {
namespace {

constexpr std::string_view kSiteDescriptionsFileName = "sitedesc.dat";
constexpr std::string_view kSiteDescriptionsTemporaryName = "sitedesc.tmp";
constexpr size_t kLineReadChars = 22;
constexpr size_t kKeptChars = kSiteDescriptionSize - 1;
// Room for 100 full lines, 22 characters plus CR LF each: 100 * 24 = 2400 bytes.
constexpr size_t kMostSiteDescriptionsBytes = kSiteDescriptions * (kLineReadChars + 2);

using Entry = std::array<char, kSiteDescriptionSize>;

struct SiteDescriptionList {
  std::array<Entry, kSiteDescriptions> entries{};
  bool loaded = false;
};

SiteDescriptionList& List() {
  static SiteDescriptionList list;
  return list;
}

std::string_view Kept(std::string_view text) { return text.substr(0, std::min(text.find('\0'), kKeptChars)); }

void Store(Entry& entry, std::string_view text) {
  // Clearing the whole entry also supplies the closing zero, since at most 21 of its 22 characters
  // are then copied.
  entry.fill('\0');
  text = Kept(text);
  if (!text.empty()) std::memcpy(entry.data(), text.data(), text.size());
}

}  // namespace

void LoadSiteDescriptions() {
  SiteDescriptionList& list = List();
  if (list.loaded) return;
  list.loaded = true;
  std::optional<std::string> bytes = ReadSurveyFile(kSiteDescriptionsFileName, kMostSiteDescriptionsBytes);
  if (!bytes) return;
  SurveyTextCursor cursor(*bytes);
  size_t used = 0;
  // A blank line uses up one of the 100 turns but leaves no gap, since used moves on only for a
  // kept text.
  for (int line = 0; line < kSiteDescriptions && !cursor.AtEnd(); ++line) {
    const std::string_view text = Kept(cursor.Take(kLineReadChars, false).text);
    if (!text.empty()) Store(list.entries[used++], text);
  }
}

const char* GetSiteDescription(int i) {
  if (i < 0 || i >= kSiteDescriptions) return "";
  return List().entries[size_t(i)].data();
}

int CountSiteDescriptions() {
  int count = 0;
  while (count < kSiteDescriptions && List().entries[size_t(count)][0] != '\0') ++count;
  return count;
}

StorageError SaveSiteDescriptions() {
  LoadSiteDescriptions();
  std::vector<std::string> lines;
  for (int i = 0; i < CountSiteDescriptions(); ++i) lines.emplace_back(GetSiteDescription(i));
  return WriteSurveyFile(kSiteDescriptionsFileName, kSiteDescriptionsTemporaryName, lines);
}

void PromoteSiteDescription(std::string_view text) {
  text = Kept(text);
  if (text.empty()) return;
  LoadSiteDescriptions();
  std::array<Entry, kSiteDescriptions>& entries = List().entries;
  const int count = CountSiteDescriptions();
  // p is the slot that gets overwritten: the first free one, the last one when the list is full,
  // or the text's old place if the loop finds it.
  int p = count < kSiteDescriptions ? count : kSiteDescriptions - 1;
  for (int i = 0; i < count; ++i) {
    if (std::string_view(entries[size_t(i)].data()) == text) {
      p = i;
      break;
    }
  }
  // Shifts entries 0..p-1 down by one, last first because the ranges overlap. Promoting C in A, B,
  // C has p = 2 and gives C, A, B.
  std::move_backward(entries.begin(), entries.begin() + p, entries.begin() + p + 1);
  Store(entries[0], text);
}

void ResetSiteDescriptions() { List() = SiteDescriptionList{}; }

}  // namespace ostrel
