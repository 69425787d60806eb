/*
 * Collects the ids an area cut keeps, in up to three passes over the extract, so that no nodes or
 * ways are held in memory. The first pass numbers the multipolygons and lists their member ways.
 * The second finds the nodes inside and the ways that touch them, and marks those ways'
 * multipolygons. The third adds the nodes of the marked multipolygons' ways. The lists are sorted
 * between the passes because the lookups are binary searches.
 */
#include "desktop/osm/area_keeps.h"

#include <algorithm>
#include <cstring>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>
#include <utility>

namespace ostrel::desktop {
namespace {

// Sorting comes first because std::unique drops only neighbouring duplicates; the spare capacity
// is then given back, as these lists can be long.
void SortUnique(std::vector<int64_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ids.shrink_to_fit();
}

bool Holds(const std::vector<int64_t>& sorted, int64_t id) { return std::binary_search(sorted.begin(), sorted.end(), id); }

// The member ways of the multipolygon relations, each with its relation's
// number (in the order read).
class MultipolygonMembers : public osmium::handler::Handler {
 public:
  void relation(const osmium::Relation& relation) {
    const char* type = relation.tags().get_value_by_key("type");
    if (type == nullptr || std::strcmp(type, "multipolygon") != 0) return;
    for (const auto& member : relation.members())
      if (member.type() == osmium::item_type::way) members.emplace_back(member.ref(), relations);
    // Only multipolygons are counted, so the numbers run from 0 without gaps and can index
    // keptRelations.
    ++relations;
  }
  std::vector<std::pair<int64_t, uint32_t>> members;  // way, relation
  uint32_t relations = 0;
};

// The nodes inside, the nodes of the ways with one inside, and which
// multipolygons such a way belongs to.
class InsideWays : public osmium::handler::Handler {
 public:
  InsideWays(const ExtractArea& area, const std::vector<std::pair<int64_t, uint32_t>>& members,
             std::vector<int64_t>& kept, std::vector<bool>& keptRelations)
      : area_(area), members_(members), kept_(kept), keptRelations_(keptRelations) {}

  void node(const osmium::Node& node) {
    const osmium::Location at = node.location();
    // A node without a valid location is passed over first, since lon() and lat() throw on one.
    if (at.valid() && area_.Contains({at.lon(), at.lat()})) inside_.push_back(node.id());
  }
  void way(const osmium::Way& way) {
    // The first way sorts the inside nodes once. This needs a file with its nodes before its ways;
    // a node read later would break the order Holds searches.
    if (!sorted_) {
      SortUnique(inside_);
      sorted_ = true;
    }
    const auto& nodes = way.nodes();
    const bool any = std::any_of(nodes.begin(), nodes.end(), [&](const auto& nr) { return Holds(inside_, nr.ref()); });
    if (!any) return;
    // All the way's nodes are kept, inside or not. Shared nodes are added repeatedly here and made
    // unique at the end of the constructor.
    for (const auto& nr : nodes) kept_.push_back(nr.ref());
    // Relation 0 is the lowest number, so the search lands on the way's first pair. With (5,0),
    // (7,1), (7,3) and way 7 it starts at (7,1) and marks multipolygons 1 and 3.
    auto it = std::lower_bound(members_.begin(), members_.end(), std::pair<int64_t, uint32_t>{way.id(), 0});
    for (; it != members_.end() && it->first == way.id(); ++it) keptRelations_[it->second] = true;
  }

 private:
  const ExtractArea& area_;
  const std::vector<std::pair<int64_t, uint32_t>>& members_;
  std::vector<int64_t>& kept_;
  std::vector<bool>& keptRelations_;
  std::vector<int64_t> inside_;
  bool sorted_ = false;
};

// The nodes of the kept multipolygons' member ways.
class MemberWayNodes : public osmium::handler::Handler {
 public:
  MemberWayNodes(const std::vector<int64_t>& ways, std::vector<int64_t>& kept) : ways_(ways), kept_(kept) {}
  void way(const osmium::Way& way) {
    if (!Holds(ways_, way.id())) return;
    for (const auto& nr : way.nodes()) kept_.push_back(nr.ref());
  }

 private:
  const std::vector<int64_t>& ways_;
  std::vector<int64_t>& kept_;
};

}  // namespace

AreaKeeps::AreaKeeps(const osmium::io::File& file, const ExtractArea& area, osmium::thread::Pool& pool) {
  MultipolygonMembers multipolygons;
  {
    osmium::io::Reader reader{file, osmium::osm_entity_bits::relation, pool};
    osmium::apply(reader, multipolygons);
    reader.close();
  }
  // Ordered by way, then relation, as the search in InsideWays::way requires.
  std::sort(multipolygons.members.begin(), multipolygons.members.end());
  std::vector<bool> keptRelations(multipolygons.relations, false);
  {
    InsideWays inside{area, multipolygons.members, nodes_, keptRelations};
    osmium::io::Reader reader{file, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way, pool};
    osmium::apply(reader, inside);
    reader.close();
  }
  // Takes each member way of a marked multipolygon, also those with no node inside the area.
  for (const auto& [way, relation] : multipolygons.members)
    if (keptRelations[relation]) memberWays_.push_back(way);
  // Frees the list of pairs, no longer needed, before the file is read again.
  multipolygons = {};
  SortUnique(memberWays_);
  if (!memberWays_.empty()) {
    MemberWayNodes members{memberWays_, nodes_};
    osmium::io::Reader reader{file, osmium::osm_entity_bits::way, pool};
    osmium::apply(reader, members);
    reader.close();
  }
  // Both passes added to this list, so it is sorted only now, and KeepsNode depends on it.
  SortUnique(nodes_);
}

// A node inside the area that no kept way uses is not in the list, so false does not mean the node
// lies outside.
bool AreaKeeps::KeepsNode(int64_t id) const { return Holds(nodes_, id); }
bool AreaKeeps::KeepsMemberWay(int64_t id) const { return Holds(memberWays_, id); }

}  // namespace ostrel::desktop
