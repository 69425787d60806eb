/*
 * Copies the map groups' texts into an immutable directory object and hands it to the PC link by
 * shared pointer, so the reader needs neither a lock nor the map set. Notices work differently: a
 * plain function pointer is kept and called anew at each request.
 */
#include "mapview/view/map_set_links.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/pclink/pc_link_reports.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapview/view/map_set.h"

namespace ostrel {
namespace {

// The names and versions of the map groups at the time of publishing.
class MapGroupDirectory : public PcLinkMapGroups {
 public:
  explicit MapGroupDirectory(const MapSet& set) {
    for (uint16_t g = 0; set.Groups != nullptr && g < set.GroupCount; ++g)
      groups_.emplace_back(set.Groups[g].Name, set.Groups[g].VersionText);
  }
  int Count() const override { return int(groups_.size()); }
  // The pointer is valid as long as this directory lives, since the entries never change after
  // construction. A reader must hold its shared pointer while using the text.
  const char* Name(int group) const override { return Entry(group).first.c_str(); }
  const char* Version(int group) const override { return Entry(group).second.c_str(); }

 private:
  const std::pair<std::string, std::string>& Entry(int group) const {
    // Static, so the reference returned for an index out of range stays valid and reads as empty
    // text.
    static const std::pair<std::string, std::string> kNone;
    return group >= 0 && size_t(group) < groups_.size() ? groups_[size_t(group)] : kNone;
  }
  std::vector<std::pair<std::string, std::string>> groups_;
};

MapNoticeSource& NoticeSource() {
  static MapNoticeSource source = nullptr;
  return source;
}

}  // namespace

void SetMapNoticeSource(MapNoticeSource source) { NoticeSource() = source; }

std::vector<std::string> MapNoticeLines() { return NoticeSource() ? NoticeSource()() : std::vector<std::string>{}; }

void PublishMapSetLinks(const MapSet& set) {
  SetPcLinkMapGroups(std::make_shared<const MapGroupDirectory>(set));
  SetMapNoticeSource(&MapSetNoticeTexts);
}

void WithdrawMapSetLinks() {
  SetPcLinkMapGroups(nullptr);
  SetMapNoticeSource(nullptr);
}

}  // namespace ostrel
