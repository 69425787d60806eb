/*
 * Settles which copy of each GPS ephemeris goes into a RINEX navigation file and puts that file's
 * text together. The choice is made by two votes: copies are grouped by satellite and issue of
 * data and each group yields one content, then winners sharing a week, time of ephemeris and
 * satellite are voted on again. Both votes use the same counting and wording helpers, and a tie
 * leaves the group out with a warning. The results are the caller's own pointers, so what they
 * point to must outlive them. The ionosphere fields and the header are made apart from the vote.
 */
#include "desktop/export/rinex_navigation.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "desktop/export/rinex_fields.h"

namespace ostrel::desktop::rinex {
namespace {

using Content = std::array<uint8_t, kEfilDataBytes>;

// Copies of one content: the first of them stands for all.
struct Copies {
  const RawEfil* first = nullptr;
  size_t count = 0;
};

std::string CopiesText(size_t n) { return n == 1 ? "1 copy" : std::to_string(n) + " copies"; }

// An ephemeris' content less its transmission time, which may move on
// between good copies.
Content ContentOf(const RawEfil& efil) {
  Content content = efil.data;
  constexpr size_t kSubframeTime = offsetof(EphemerisBlock, subframeTime), kSubframeTimeBytes = 4;
  // Clears the four bytes in the local copy only, so copies that differ in nothing else compare
  // equal while the efil keeps its own time.
  std::fill_n(content.begin() + kSubframeTime, kSubframeTimeBytes, uint8_t{0});
  return content;
}

// The content most copies hold; a tie, nothing.
std::optional<size_t> Majority(const std::vector<Copies>& candidates) {
  // candidates must not be empty, since the iterator is dereferenced; both callers pass lists that
  // hold at least one entry.
  const auto most = std::max_element(candidates.begin(), candidates.end(),
                                     [](const Copies& a, const Copies& b) { return a.count < b.count; });
  const size_t count = most->count;
  // The largest count must be unique but need not pass half: counts 2, 1, 1 choose index 0, while
  // 2, 2, 1 give nothing.
  if (std::count_if(candidates.begin(), candidates.end(), [&](const Copies& c) { return c.count == count; }) > 1)
    return std::nullopt;
  return size_t(most - candidates.begin());
}

size_t Total(const std::vector<Copies>& candidates) {
  size_t total = 0;
  for (const Copies& c : candidates) total += c.count;
  return total;
}

// A disagreement among candidates, and how it was settled.
std::string Disagreement(const std::string& what, const std::vector<Copies>& candidates,
                         std::optional<size_t> chosen) {
  const size_t total = Total(candidates);
  if (!chosen)
    return what + ": the " + std::to_string(total) +
           " copies of its ephemeris disagree and no content has most of them; left out";
  const size_t agree = candidates[*chosen].count;
  return what + ": " + std::to_string(total - agree) + " of " + std::to_string(total) +
         " copies of its ephemeris disagree with the other " + std::to_string(agree) + "; the " + CopiesText(agree) +
         " that agree taken";
}

// The copies of each satellite and issue of data, each content in the
// order first seen.
std::map<std::pair<int, int>, std::vector<std::pair<Content, Copies>>> GroupByIssue(
    const std::vector<const RawEfil*>& efils) {
  std::map<std::pair<int, int>, std::vector<std::pair<Content, Copies>>> issues;
  for (const RawEfil* efil : efils) {
    auto& contents = issues[{efil->satellite, efil->ephemeris.ephemerisIssue}];
    const Content content = ContentOf(*efil);
    auto same = std::find_if(contents.begin(), contents.end(), [&](const auto& c) { return c.first == content; });
    // A new content starts at 0 because the next line counts this copy too. The pointer stays on
    // the first copy seen, so that copy's transmission time is the one passed on.
    if (same == contents.end()) same = contents.insert(contents.end(), {content, Copies{efil, 0}});
    ++same->second.count;
  }
  return issues;
}

using TimeKey = std::tuple<int, int, int>;  // week, time of ephemeris, satellite

// Each issue's content most of its copies hold, with the count of all its
// copies, grouped by the time of ephemeris it names.
std::map<TimeKey, std::vector<Copies>> SettleIssues(const std::vector<const RawEfil*>& efils,
                                                    std::vector<std::string>& warnings) {
  std::map<TimeKey, std::vector<Copies>> byTime;
  for (const auto& [key, contents] : GroupByIssue(efils)) {
    std::vector<Copies> candidates;
    for (const auto& c : contents) candidates.push_back(c.second);
    const std::optional<size_t> chosen = Majority(candidates);
    // A single content always wins its vote, so an issue skipped below has had its warning here.
    if (contents.size() > 1) warnings.push_back(Disagreement(IssueName(key.first, key.second), candidates, chosen));
    if (!chosen) continue;
    const EphemerisBlockFields& e = candidates[*chosen].first->ephemeris;
    // The winner carries the weight of its whole issue, outvoted copies included: 3 copies against
    // 1 enter the next vote as 4.
    byTime[{e.week, e.ephemerisTime, key.first}].push_back({candidates[*chosen].first, Total(candidates)});
  }
  return byTime;
}

std::string IssuesForOneTime(int prn, const std::vector<Copies>& candidates) {
  std::string issues;
  for (const Copies& c : candidates)
    issues += (issues.empty() ? "" : ", ") + std::to_string(c.first->ephemeris.ephemerisIssue);
  std::string name = "G";
  AppendInteger(name, prn, 2, '0');
  return name + " issues of data " + issues + " for one time of ephemeris";
}

}  // namespace

std::string IssueName(int prn, int issue) {
  std::string name = "G";
  AppendInteger(name, prn, 2, '0');
  return name + " issue of data " + std::to_string(issue);
}

std::vector<const RawEfil*> ChooseEphemerides(const std::vector<const RawEfil*>& efils,
                                              std::vector<std::string>& warnings) {
  std::vector<const RawEfil*> taken;
  // The map's key holds week, then time of ephemeris, then satellite, so walking it gives the
  // result its order without a sort.
  for (const auto& [key, candidates] : SettleIssues(efils, warnings)) {
    const std::optional<size_t> most = Majority(candidates);
    // With 5 copies of issue 23 and 1 of issue 24 for one time, issue 23 is kept; 1 against 1
    // leaves both out.
    if (candidates.size() > 1)
      warnings.push_back(Disagreement(IssuesForOneTime(std::get<2>(key), candidates), candidates, most));
    if (most) taken.push_back(candidates[*most].first);
  }
  return taken;
}

std::vector<std::string> IonosphereFields(const std::vector<double>& values) {
  constexpr int kWidth = 12, kDecimals = 4;
  std::vector<std::string> fields;
  for (double v : values) {
    std::string field;
    // One value that fits no field discards the others too, and NavigationText then writes no
    // ionosphere lines.
    if (!AppendNavigationNumber(field, v, kWidth, kDecimals)) return {};
    fields.push_back(std::move(field));
  }
  return fields;
}

std::string NavigationText(const std::string& runDate, const std::vector<std::string>& ionosphere,
                           const std::string& records) {
  std::string text;
  AppendVersionLine(text, "N: GNSS NAV DATA", "G: GPS");
  AppendProgramLine(text, runDate);
  constexpr size_t kAlphas = 4, kValues = 8;
  if (ionosphere.size() == kValues) {
    for (const char* name : {"GPSA ", "GPSB "}) {
      std::string content = name;
      const size_t first = content == "GPSA " ? 0 : kAlphas;
      // Values 0 to 3 go to GPSA and 4 to 7 to GPSB. The name's 5 characters and four fields of 12
      // make 53 columns, within the 60 AppendHeaderLine keeps.
      for (size_t i = first; i < first + kAlphas; ++i) content += ionosphere[i];
      AppendHeaderLine(text, content, "IONOSPHERIC CORR");
    }
  }
  AppendHeaderLine(text, "", "END OF HEADER");
  return text + records;
}

}  // namespace ostrel::desktop::rinex
