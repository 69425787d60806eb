// The projection screen ("Projection"): a new waypoint at a distance and
// bearing from a reference point, the present position or a stored
// waypoint (ENTER on "From" opens the Find By lists, which answer with
// 16415). The user types the distance and bearing, or the projected
// position itself in either position format; both formats show the result
// at once. "Save" names the point "PRJnnn" and opens the mark screen with
// it, at the reference's height above the geoid.
//
// Keys: down and up move the focus From > Distance > Bearing > primary >
// secondary > Save (and round); ENTER on From chooses the reference, on a
// position starts its entry. A finished Distance entry moves on to Bearing,
// a finished Bearing entry to the primary position.
#pragma once
#include <cstdint>

#include "navigation/fix/position_fix.h"
#include "navigation/format/unit_format_tables.h"
#include "navigation/stores/waypoint_store.h"
#include "screens/waypoints/edit/waypoint_creation.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
class GuiTextButton;
}  // namespace gui
class LocationField;
class MaskedEditField;

// The point at `distance` metres and true bearing `bearing` (radians) from
// (lat1, lon1) on the mean earth sphere, kEarthMeanRadius (radians); the
// longitude lies in (-pi, pi]. Distance 0 gives the start point.
void ProjectOnSphere(double lat1, double lon1, double distance, double bearing, double& lat2, double& lon2);

class WaypointProjectionScreen : public TitledScreen {
 public:
  static constexpr uint16_t kTypeCode = 164;
  static constexpr uint16_t kBearingId = 1;
  static constexpr uint16_t kDistanceId = 2;
  static constexpr uint16_t kSaveId = 5;
  enum Control { kFrom, kDistance, kBearing, kPrimary, kSecondary, kSave, kControlCount, kNoControl = kControlCount };

  // referenceSlot: -1 starts from the present position; a stored waypoint's
  // slot starts from that waypoint.
  explicit WaypointProjectionScreen(int referenceSlot);
  int Message(const gui::GuiMessage& message) override;

  // Projects from the reference: bearing in radians from the north of the
  // NorthReference setting (a magnetic bearing is corrected by the
  // variation at the reference).
  void ProjectPoint(float distance, float bearing);

  int ReferenceSlot() const { return referenceSlot_; }
  const PositionFix& Reference() const { return reference_; }
  const PositionFix& Projected() const { return projected_; }
  float ReferenceHeightAboveGeoid() const { return referenceHeight_; }
  gui::GuiWidget* ControlWidget(Control control) const;
  Control FocusedControl() const;
  void FocusControl(Control control);
  const char* FromText() const;
  const char* DistanceText() const;
  const char* BearingText() const;
  LocationField* PrimaryField() const { return primary_; }
  LocationField* SecondaryField() const { return secondary_; }

 private:
  void BuildControls();
  // A position between WGS 84 and the datum of position format 1 or 2
  // (the field of that format holds it in its own datum).
  void ConvertForFormat(int32_t direction, int32_t format, double& lat, double& lon) const;
  void ShowProjected();
  void TakeEditedPosition(LocationField* edited);
  void DistanceOrBearingEntered(Control control);
  void TakeReferenceWaypoint(int slot);
  void SaveClicked();

  NewWaypointRecord record_{};
  int16_t primaryDatum_;
  int16_t secondaryDatum_;
  int referenceSlot_ = -1;
  WaypointRecord referenceRecord_{};
  PositionFix reference_{};
  float referenceHeight_ = 0;  // above the geoid
  PositionFix projected_{};
  char distanceText_[kFieldTextSize] = {};
  char bearingText_[kFieldTextSize] = {};
  const char* distanceMask_;
  const char* bearingMask_;
  gui::GuiPrompt* from_ = nullptr;
  MaskedEditField* distance_ = nullptr;
  MaskedEditField* bearing_ = nullptr;
  LocationField* primary_ = nullptr;
  LocationField* secondary_ = nullptr;
  gui::GuiTextButton* save_ = nullptr;
};

}  // namespace ostrel
