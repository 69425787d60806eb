/*
 * Runs the deletion that a three-letter argument names, through a table of functions. The lock is
 * taken before the lookup and held until the navigation solution has been invalidated, so the
 * deletion and the invalidation form one step for other users of that lock. The result tells the
 * dispatcher which reply to send.
 */
#include "comm/pclink/pc_link_delete.h"

#include <cstring>

#include "comm/pclink/pc_link_dispatch.h"
#include "frame/base/critical_section.h"
#include "frame/device/memory_dat.h"
#include "frame/window/program_quit.h"
#include "frame/settings/warm_start.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/route_store.h"
#include "navigation/track/track_logging.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr int kForceReset = 2;

void DeleteWaypoints() {
  ClearGoto();
  RouteStore::DeleteAll();
  WaypointStore::Validate(kForceReset);
  WaypointMessageStore::Validate(kForceReset);
}

void DeleteRoutes() {
  ClearGoto();
  RouteStore::DeleteAll();
}

// As the factory reset: nothing of this run may be saved again, the stored
// image goes, and the program ends.
void DeleteEverything() {
  SetWarmStartMarker(0);
  DeleteMemoryDat();
  QuitApplication(0);
}

struct DeleteEntry {
  char argument[4];
  void (*operation)();
};

constexpr DeleteEntry kDeleteTable[] = {
    {"WAY", DeleteWaypoints},
    {"ROU", DeleteRoutes},
    {"TRA", track_log::Clear},
    {"FIX", ResetFixHistory},
    {"ALL", DeleteEverything},
};

}  // namespace

int DeleteByCommand(const char* argument) {
  CriticalSectionGuard guard(GlobalDataLock());
  for (const DeleteEntry& entry : kDeleteTable) {
    // The comparison stops at a NUL, so a shorter argument such as "WA" or an empty one matches no
    // entry.
    if (std::strncmp(entry.argument, argument, 3) != 0) continue;
    entry.operation();
    InvalidateNavSolution();
    // This result makes the dispatcher send the end reply and resume the NMEA output.
    return kPcLinkEnd;
  }
  return kPcLinkUnable;
}

}  // namespace ostrel
