#include "desktop/osm/street_names.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "desktop/common/code_page_names.h"

namespace ostrel::desktop {

namespace {

bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

const std::string* FindWord(const std::vector<std::string>& list, std::string_view word) {
  for (const auto& w : list)
    if (SameWord(w, word)) return &w;
  return nullptr;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The last word after the last blank, or "" when the text has no blank.
std::string_view LastWord(std::string_view s) {
  const size_t blank = s.rfind(' ');
  return blank == std::string_view::npos ? std::string_view{} : s.substr(blank + 1);
}

// Cuts a last word of the list off the text; the word's list spelling.
std::string CutLastWord(std::string_view& text, const std::vector<std::string>& list) {
  const std::string_view last = LastWord(text);
  if (last.empty()) return {};
  const std::string* word = FindWord(list, last);
  if (!word) return {};
  text = TrimBlanks(text.substr(0, text.size() - last.size()));
  return *word;
}

// A prefix: the word, then a blank not followed by a blank, or ". " not
// followed by a blank; tried from the list's last word to its first.
std::string CutPrefix(std::string_view& text, const std::vector<std::string>& list) {
  if (text.find(' ') == std::string_view::npos) return {};
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const std::string& w = *it;
    if (text.size() <= w.size() || !SameWord(text.substr(0, w.size()), w)) continue;
    size_t rest = w.size();
    if (text[rest] == '.') ++rest;
    if (rest >= text.size() || text[rest] != ' ') continue;
    ++rest;
    if (rest >= text.size() || text[rest] == ' ') continue;
    text.remove_prefix(rest);
    return w;
  }
  return {};
}

}  // namespace

const std::vector<std::string>& StreetTypeVocabulary() {
  static const std::vector<std::string> words = {
      "St",   "Street",  "Ave",  "Avenue", "Rd",   "Road",    "Ln",  "Lane",     "Dr",   "Drive",
      "Blvd", "Boulevard", "Way", "Ct",    "Court", "Pl",     "Place", "Ter",    "Terrace",
      "Cir",  "Circle",  "Pkwy", "Parkway", "Hwy", "Highway", "Sq",  "Square",   "Trl",  "Trail",
      "Cres", "Crescent", "Row", "Walk",   "Close", "Hill"};
  return words;
}

const std::vector<std::string>& StreetDirectionVocabulary() {
  static const std::vector<std::string> words = {"N",  "S",  "E",     "W",     "NE",   "NW",
                                                 "SE", "SW", "North", "South", "East", "West"};
  return words;
}

StreetWordLists MakeStreetWordLists(const std::vector<std::string>& names) {
  const auto& types = StreetTypeVocabulary();
  const auto& directions = StreetDirectionVocabulary();
  std::vector<bool> typeUsed(types.size()), prefixUsed(directions.size()), suffixUsed(directions.size());
  const auto mark = [](const std::vector<std::string>& list, std::vector<bool>& used, std::string_view word) {
    for (size_t i = 0; i < list.size(); ++i)
      if (SameWord(list[i], word)) used[i] = true;
  };
  for (const auto& name : names) {
    const std::string_view text = TrimBlanks(name);
    const size_t firstBlank = text.find(' ');
    if (firstBlank == std::string_view::npos) continue;
    std::string_view first = text.substr(0, firstBlank);
    if (!first.empty() && first.back() == '.') first.remove_suffix(1);
    mark(directions, prefixUsed, first);
    const std::string_view last = LastWord(text);
    mark(types, typeUsed, last);
    mark(directions, suffixUsed, last);
    // A type before a suffix: "Main St E".
    const std::string_view beforeLast = TrimBlanks(text.substr(0, text.size() - last.size()));
    if (FindWord(directions, last)) mark(types, typeUsed, LastWord(beforeLast));
  }
  StreetWordLists lists;
  for (size_t i = 0; i < types.size(); ++i)
    if (typeUsed[i]) lists.types.push_back(types[i]);
  for (size_t i = 0; i < directions.size(); ++i) {
    if (prefixUsed[i]) lists.prefixes.push_back(directions[i]);
    if (suffixUsed[i]) lists.suffixes.push_back(directions[i]);
  }
  return lists;
}

StreetName SplitStreetName(std::string_view name, const StreetWordLists& words) {
  std::string_view rest = TrimBlanks(name);
  StreetName parts;
  parts.prefix = CutPrefix(rest, words.prefixes);
  parts.suffix = CutLastWord(rest, words.suffixes);
  parts.type = CutLastWord(rest, words.types);
  parts.base = std::string(rest);
  return parts;
}

void HighwayStore::Add(int64_t id, RoadClass roadClass, const std::string& name, std::span<const int64_t> nodeIds,
                       std::span<const LonLat> points) {
  auto [it, added] = nameIndex_.try_emplace(name, static_cast<uint32_t>(names_.size()));
  if (added) names_.push_back(name);
  ways_.push_back({id, nodeIds_.size(), static_cast<uint32_t>(nodeIds.size()), it->second, roadClass});
  nodeIds_.insert(nodeIds_.end(), nodeIds.begin(), nodeIds.end());
  points_.insert(points_.end(), points.begin(), points.end());
}

void HighwayStore::Fit() {
  ways_.shrink_to_fit();
  nodeIds_.shrink_to_fit();
  points_.shrink_to_fit();
  nameIndex_ = {};
}

namespace {

// The node ids that the ways use more than once: sorted, with a filter of
// one bit a hashed id in front of their search. Most of a way's nodes are
// used once, and the filter answers for nearly all of them with one read
// instead of a binary search through the shared ids.
class SharedNodes {
 public:
  // A copy of the ids sorted, of which only those that repeat are kept.
  explicit SharedNodes(const std::vector<int64_t>& nodeIds) : sorted_(nodeIds) {
    std::sort(sorted_.begin(), sorted_.end());
    size_t kept = 0;
    for (size_t k = 1; k < sorted_.size(); ++k)
      if (sorted_[k] == sorted_[k - 1] && (kept == 0 || sorted_[kept - 1] != sorted_[k])) sorted_[kept++] = sorted_[k];
    sorted_.resize(kept);
    sorted_.shrink_to_fit();
    // At least 16 bits a shared id: about one id in 16 used once passes.
    while ((size_t(1) << bitsLog2_) < 16 * sorted_.size()) ++bitsLog2_;
    filter_.assign((size_t(1) << bitsLog2_) / 64, 0);
    for (int64_t id : sorted_) {
      const uint64_t bit = Bit(id);
      filter_[bit / 64] |= uint64_t(1) << (bit % 64);
    }
  }

  bool Contains(int64_t id) const {
    const uint64_t bit = Bit(id);
    if ((filter_[bit / 64] >> (bit % 64) & 1) == 0) return false;
    return std::binary_search(sorted_.begin(), sorted_.end(), id);
  }

 private:
  uint64_t Bit(int64_t id) const { return (uint64_t(id) * 0x9E3779B97F4A7C15ull) >> (64 - bitsLog2_); }

  std::vector<int64_t> sorted_;
  std::vector<uint64_t> filter_;
  int bitsLog2_ = 6;
};

// The inner positions (1 .. nodes - 2) of every way at which it is cut,
// the ways' one after another: their inner nodes that are shared.
struct WayCuts {
  std::vector<uint32_t> positions;
  std::vector<size_t> first;  // a way's first position; one more at the end

  std::span<const uint32_t> Of(size_t way) const { return {positions.data() + first[way], first[way + 1] - first[way]}; }
};

WayCuts CutsOf(const HighwayStore& ways) {
  const SharedNodes shared(ways.AllNodeIds());
  WayCuts cuts;
  cuts.first.reserve(ways.Ways().size() + 1);
  for (const auto& way : ways.Ways()) {
    cuts.first.push_back(cuts.positions.size());
    const std::span<const int64_t> nodeIds = ways.NodeIds(way);
    for (size_t k = 1; k + 1 < nodeIds.size(); ++k)
      if (shared.Contains(nodeIds[k])) cuts.positions.push_back(uint32_t(k));
  }
  cuts.first.push_back(cuts.positions.size());
  cuts.positions.shrink_to_fit();
  return cuts;
}

// The way's pieces (first and last node) between its cuts.
template <typename Piece>
void ForEachPiece(size_t nodes, std::span<const uint32_t> cuts, Piece&& piece) {
  size_t start = 0;
  for (uint32_t k : cuts) {
    piece(start, size_t(k));
    start = k;
  }
  piece(start, nodes - 1);
}

// A street of the way's name and class; a composite name longer than the
// tables take keeps its type, prefix and suffix words and its base
// shortened at a word.
Street NewStreet(const HighwayStore& ways, const HighwayStore::Way& way, const StreetWordLists& words,
                 const LongNameSink& longName) {
  Street street;
  street.osmName = ways.Name(way);
  street.roadClass = way.roadClass;
  street.name = SplitStreetName(street.osmName, words);
  const size_t length = street.name.Composite().size();
  if (length > kMaxNameLength) {
    const size_t baseMost = street.name.base.size() - std::min(street.name.base.size(), length - kMaxNameLength);
    street.name.base = ShortenedAtWord(street.name.base, baseMost);
    longName("way " + std::to_string(way.id) + ": the street name \"" + Utf8OfCodePage(street.osmName) + "\" takes " +
                 std::to_string(length) + " characters; the name tables take " + std::to_string(kMaxNameLength),
             Utf8OfCodePage(street.name.Display()));
  }
  return street;
}

}  // namespace

void BuildStreets(HighwayStore ways, OsmModel& model, const LongNameSink& longName) {
  const WayCuts cuts = CutsOf(ways);
  std::vector<std::string> names;
  for (const auto& name : ways.Names())
    if (!name.empty()) names.push_back(name);
  model.words = MakeStreetWordLists(names);
  names = {};

  // Each way's street, the streets made in the order they first come, and
  // their segments counted so that each street's take their room once.
  std::vector<uint32_t> streetOfWay;
  streetOfWay.reserve(ways.Ways().size());
  std::vector<size_t> segmentCounts;
  std::map<std::pair<uint32_t, RoadClass>, uint32_t> streetOf;
  for (size_t w = 0; w < ways.Ways().size(); ++w) {
    const HighwayStore::Way& way = ways.Ways()[w];
    auto [it, added] = streetOf.try_emplace({way.name, way.roadClass}, static_cast<uint32_t>(model.streets.size()));
    if (added) {
      model.streets.push_back(NewStreet(ways, way, model.words, longName));
      segmentCounts.push_back(0);
    }
    const uint32_t street = it->second;
    streetOfWay.push_back(street);
    segmentCounts[street] += cuts.Of(w).size() + 1;
  }
  model.streets.shrink_to_fit();
  for (size_t s = 0; s < model.streets.size(); ++s) model.streets[s].segments.reserve(segmentCounts[s]);

  for (size_t w = 0; w < ways.Ways().size(); ++w) {
    const HighwayStore::Way& way = ways.Ways()[w];
    const std::span<const LonLat> points = ways.Points(way);
    auto& segments = model.streets[streetOfWay[w]].segments;
    ForEachPiece(way.nodes, cuts.Of(w), [&](size_t from, size_t to) {
      StreetSegment& segment = segments.emplace_back();
      segment.wayId = way.id;
      segment.points.assign(points.begin() + static_cast<std::ptrdiff_t>(from),
                            points.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    });
  }
}

}  // namespace ostrel::desktop
