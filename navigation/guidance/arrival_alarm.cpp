/*
 * Gathers a stored waypoint's name and optional message and passes them on as an alarm.
 */
#include "navigation/guidance/arrival_alarm.h"

#include <optional>
#include <string_view>

#include "frame/device/alarms.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {

void RaiseArrivalAlarm(int waypointIndex) {
  WaypointRecord waypoint{};
  if (!WaypointStore::Get(waypoint, waypointIndex)) return;
  char message[kWaypointMessageLength];
  std::optional<std::string_view> shown;
  if (WaypointMessageStore::Get(waypointIndex, message)) shown = std::string_view(message, kWaypointMessageLength);
  // Both views span the whole fixed-width field, padding included, and point into locals that end
  // with this call.
  PostArrivalAlarm(waypointIndex, std::string_view(waypoint.name, sizeof waypoint.name), shown);
}

}  // namespace ostrel
