/*
 * Turns layer rows and search groups into space-separated configuration text. The functions keep
 * no state; text follows the order of rows and members, except in CodeStyles, which sorts by code.
 */
#include "desktop/mapbuild/map_set_plan.h"

#include <algorithm>
#include <vector>

namespace ostrel::desktop::mapbuild {

namespace {

// A LAYERS line's cache limit and enabled flag, and the details (the
// Details setting's steps) it gives levels for.
constexpr const char* kLayerCacheAndEnabled = "100 1";
constexpr int kDetailSteps = 5;

}  // namespace

std::string LayersLine(const LayerRow& row, const std::string& name, const std::string& file) {
  std::string line = name + " " + file + " " + kLayerCacheAndEnabled + " " + std::to_string(row.names.table);
  const Levels& l = row.levels;
  // The label levels stand twice, the second time for line labels; five details make 30 numbers.
  const int levels[6] = {l.draw.first, l.draw.last, l.label.first, l.label.last, l.label.first, l.label.last};
  for (int d = 0; d < kDetailSteps; ++d)
    for (int level : levels) line += " " + std::to_string(level);
  return line + " " + row.style.colour + " " + row.style.pattern;
}

std::string GroupLine(const SearchGroup& group) {
  std::string members;
  int count = 0;
  for (const GroupMember& member : group.members) {
    // Unfilled slots of the three keep layer -1, so PLACES counts 2.
    if (member.layer < 0) continue;
    ++count;
    members += " " + std::to_string(member.layer) + " ( ";
    if (member.category != 0) members += std::to_string(member.category) + " ";
    members += ")";
  }
  // The parentheses make a std::string first; two plain C strings cannot be added.
  return group.name + (" " + std::to_string(count)) + members;
}

std::string CodeStyles(std::span<const LayerRow> rows, uint8_t type) {
  std::vector<const LayerRow*> coded;
  for (const LayerRow& row : rows)
    if (row.type == type && row.code != 0) coded.push_back(&row);
  // The base map's roads (2) precede its motorways (1) in the rows but follow them here; equal
  // codes keep row order.
  std::stable_sort(coded.begin(), coded.end(), [](const LayerRow* a, const LayerRow* b) { return a->code < b->code; });
  std::string text = std::to_string(coded.size());
  for (const LayerRow* row : coded)
    text += " " + std::to_string(row->code) + " " + row->style.colour + " " + row->style.pattern;
  return text;
}

}  // namespace ostrel::desktop::mapbuild
