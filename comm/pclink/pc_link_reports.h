// The PC link's reports: version, memory, free space and the map set. Each
// is sent once without waiting for an acknowledgement; result 4.
#pragma once
#include <cstdint>
#include <memory>

#include "comm/pclink/pc_link_state.h"

namespace ostrel {

// The link protocol version, sent as the text "119".
inline constexpr int kLinkProtocolVersion = 119;
int GetLinkProtocolVersion();

// Free bytes are reported at most this large.
inline constexpr uint32_t kPcLinkFreeBytesCap = 2147467263;

// "$PZTLVER,119,VER 1 44,Plenvo*hh"; with parameter '2' and a device serial
// number, also an empty field and the serial number.
int SendVersion(PcLinkState& state, int parameter);
// "$PZTLMEM,-1,<MiB free on root 0>,<MiB free on root 2>,-1*hh"; a root
// whose space cannot be read reports -1.
int SendMemoryReport(PcLinkState& state);
// "$PZTLFRE,<free bytes>d,0d*hh" for the data storage root (DataStorage).
int SendFreeSpace(PcLinkState& state);

// What the loaded map set tells of its map groups (group 0 is the base map).
// The map view sets it when a map set has opened and removes it before the
// set closes (PublishMapSetLinks and WithdrawMapSetLinks,
// mapview/view/map_set_links.cpp); without one no map set counts as loaded.
class PcLinkMapGroups {
 public:
  virtual ~PcLinkMapGroups() = default;
  // 0 when no map set is loaded.
  virtual int Count() const = 0;
  // Never null for 0 <= group < Count().
  virtual const char* Name(int group) const = 0;
  virtual const char* Version(int group) const = 0;
};
// Shared with the PC-link thread, which holds its own reference while it
// builds a reply: the map view may replace or withdraw it at any time.
// Null removes it.
void SetPcLinkMapGroups(std::shared_ptr<const PcLinkMapGroups> groups);

// The MPH reply: the open map containers, free bytes and the map groups.
int SendMapPartitionReply(PcLinkState& state);

}  // namespace ostrel
