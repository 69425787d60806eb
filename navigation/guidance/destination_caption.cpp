/*
 * Turns fixed-width waypoint fields into trimmed text and joins it to the caption prefix. Both
 * public functions leave room for the terminator and pass the cutting to CopyCut.
 */
#include "navigation/guidance/destination_caption.h"

#include <cstring>
#include <string>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

// The whole display name, trailing blanks and NULs removed.
std::string DisplayName(int slot) {
  WaypointRecord record{};
  if (WaypointStore::Get(record, slot) == 0) return {};
  char message[kWaypointMessageLength];
  std::string name;
  if (record.status == kWaypointEntered && WaypointMessageStore::Get(slot, message) != 0) {
    name.assign(message, sizeof message);
  } else {
    name.assign(record.name, sizeof record.name);
  }
  // The text is cut at the first NUL before blanks are removed; in the other order padding zeros
  // would hide the blanks before them. "CAR " followed by zeros becomes "CAR".
  name.resize(strnlen(name.c_str(), name.size()));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

void GetWaypointDisplayName(int slot, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  CopyCut(buffer, size, DisplayName(slot).c_str(), size - 1);
}

void FormatDestinationCaption(char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return;
  CopyCut(buffer, capacity, GetUiMessage(text::kTo), capacity - 1);
  const int destination = GetDestinationWaypoint();
  if (destination < 0) return;
  // At most capacity - 1 bytes are used, so at least one remains for the terminator. With capacity
  // 10 and a 3-byte prefix, the name gets 6 bytes.
  const size_t used = std::strlen(buffer);
  GetWaypointDisplayName(destination, buffer + used, capacity - used);
}

}  // namespace ostrel
