// The form for a stored user waypoint, opened by the object details screen
// and the search lists: the waypoint's icon, name, position, elevation and
// message in the waypoint panel (see WaypointForm for the keys and the
// entries), "Save" and, unless asked without, "View", which shows the
// waypoint on the map with the edit screen left below.
//
// "Save" writes the changes back: renamed onto another waypoint's name (and
// confirmed), the other waypoint is overwritten and the edited one stays as
// it was. The Goto to the written waypoint restarts and the routes through
// it get new legs; MEMORY.DAT is written, the screen ends and the window on
// top hears MsgWaypointStored (16389, payload word: the slot). The menu key
// does nothing here; ESC and the other device keys leave without saving.
#pragma once
#include <cstdint>

#include "navigation/stores/waypoint_store.h"
#include "screens/waypoints/edit/waypoint_form.h"

namespace ostrel {

class WaypointEditScreen : public WaypointForm {
 public:
  // mode: always 0 (a stored user waypoint); cursorOrigin is handed to the
  // map view; withoutView leaves out "View".
  WaypointEditScreen(int mode, int slot, uint8_t cursorOrigin, const char* title, bool withoutView);

  // Stores the form's entries (see above); the form stays open when a
  // question is answered "No".
  void Save();
  // The slot of another stored user waypoint with the first 8 characters
  // of the name, else -1.
  int FindOtherWaypointByName(const char* name) const;

  int Slot() const { return slot_; }

 private:
  int OtherKey(const gui::GuiMessage& message) override;
  void SaveClicked() override { Save(); }
  void SecondClicked() override;

  WaypointRecord stored_{};
  int16_t slot_;
  uint8_t cursorOrigin_;
};

}  // namespace ostrel
