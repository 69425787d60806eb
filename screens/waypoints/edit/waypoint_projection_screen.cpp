/*
 * Works out a new waypoint from a reference point and keeps four entries in step: distance,
 * bearing and the position in two formats. The state is a pair of points, reference_ and
 * projected_, held in WGS 84 radians. A typed distance or bearing moves projected_ through
 * ProjectPoint, a typed position overwrites it directly, and both paths end in ShowProjected,
 * which derives all four texts from the pair again. Datum conversion happens only at the edges,
 * when a field is filled or read and when the point is handed to the mark screen.
 */
#include "screens/waypoints/edit/waypoint_projection_screen.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "geodesy/earth/magnetic_variation.h"
#include "geodesy/entry/position_entry.h"
#include "navigation/format/nav_field_format.h"
#include "navigation/format/unit_format_bearing.h"
#include "navigation/format/unit_format_distance.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "navigation/guidance/destination_caption.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/edit/location_field.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/edit/waypoint_edit_openers.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "ui/base/widget_tree.h"

namespace ostrel {
namespace {

constexpr double kRadiansPerMil = 0.0009817477042468104;  // 2 pi / 6400

constexpr const char* kMarkMessage = "Waypoint Projection";
constexpr const char* kNamePrefix = "PRJ";
constexpr const char* kDistanceMask = "nnnnsnnn";
constexpr const char* kDegreesMask = "jnnsnnn";
constexpr const char* kMilsMask = "gnnnsnnn";
constexpr size_t kFromNameBytes = 32;
// One less than the text buffers, which leaves room for the closing zero.
constexpr uint16_t kProjectionFieldLength = kFieldTextSize - 1;
// The user datum that stands for datum index 71 in each position format.
constexpr uint8_t kPrimaryUserDatum = 1;
constexpr uint8_t kSecondaryUserDatum = 0;

constexpr uint16_t kProjectionLabelStyle = 0x4040;             // no background, left
constexpr uint16_t kSystemLabelStyle = 0x6040;       // own text, no background, left
constexpr uint16_t kFromStyle = 0xA048;              // can take the focus, own text, left, sunk frame
constexpr uint16_t kEntryStyle = 0xA148;             // enabled, own text, editable, left, sunk frame
constexpr uint16_t kProjectionLocationStyle = 0x8008;          // can take the focus, sunk frame
constexpr uint16_t kSaveStyle = gui::kStyleEnabled;

const gui::GuiRect kFromLabel(6, 42, 74, 64);
const gui::GuiRect kFromRect(78, 40, 229, 66);
const gui::GuiRect kDistanceLabel(6, 72, 139, 92);
const gui::GuiRect kDistanceRect(95, 68, 229, 96);
const gui::GuiRect kBearingLabel(6, 102, 139, 118);
const gui::GuiRect kBearingRect(95, 100, 229, 128);
const gui::GuiRect kPrimaryLabel(6, 130, 232, 150);
const gui::GuiRect kPrimaryRect(6, 150, 229, 204);
const gui::GuiRect kSecondaryLabel(6, 204, 232, 224);
const gui::GuiRect kSecondaryRect(6, 224, 229, 278);
const gui::GuiRect kProjectionSaveRect(69, 284, 162, 314);

// The entry text without its leading blanks.
const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  // Points into the caller's buffer, so it is valid only as long as that is; a text of blanks
  // alone gives the empty string.
  return text;
}

}  // namespace

// Solves the great-circle triangle with all angles in radians. The start point is passed by value,
// so the results may be written over the caller's own start variables.
void ProjectOnSphere(double lat1, double lon1, double distance, double bearing, double& lat2, double& lon2) {
  if (distance == 0) {
    lat2 = lat1;
    lon2 = lon1;
    return;
  }
  // The distance as an angle at the earth's centre: with a radius near 6,371 km, 111,195 m gives
  // about 0.01745, one degree.
  const double delta = distance * kEarthMeanRadiusInverse;
  lat2 = std::asin(std::sin(lat1) * std::cos(delta) + std::cos(lat1) * std::sin(delta) * std::cos(bearing));
  // Needs the new latitude from the line above. atan2 keeps the quadrant, so westward bearings
  // give a negative step. The loops then bring the sum back into range: 3.1 plus a step of 0.1 is
  // 3.2, which becomes about -3.083.
  lon2 = lon1 + std::atan2(std::sin(bearing) * std::sin(delta) * std::cos(lat1),
                           std::cos(delta) - std::sin(lat1) * std::sin(lat2));
  while (lon2 > kPi) lon2 -= kTwoPi;
  while (lon2 <= -kPi) lon2 += kTwoPi;
}

WaypointProjectionScreen::WaypointProjectionScreen(int referenceSlot)
    : TitledScreen(GetUiMessage(text::kProjection), true),
      primaryDatum_(ReadSetting(setting::PrimaryDatum)),
      secondaryDatum_(ReadSetting(setting::SecondaryDatum)) {
  type_ = kTypeCode;
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  InitNewWaypointRecordDefault(record_);
  // The mask is chosen once, here, and must suit the unit in which the bearing text is written.
  bearingMask_ = ReadSetting(setting::BearingUnit) == kBearingUnitMils ? kMilsMask : kDegreesMask;
  distanceMask_ = kDistanceMask;
  FixHeader header{};
  GetCurrentFixForEdit(reference_, header);
  // Taking off the geoid's height turns a height above the ellipsoid into one above the geoid: 148
  // with the geoid at 48 gives 100.
  referenceHeight_ = reference_.height - GeoidHeight(reference_.latitude, reference_.longitude);
  std::memset(&referenceRecord_, 0, sizeof referenceRecord_);
  // Starting on the reference itself makes the first projection one of zero distance.
  projected_ = reference_;
  // The controls must exist before the next two steps, since ShowProjected and
  // TakeReferenceWaypoint use the field pointers unchecked.
  BuildControls();
  ShowProjected();
  if (referenceSlot >= 0) TakeReferenceWaypoint(referenceSlot);
}

void WaypointProjectionScreen::BuildControls() {
  // The own-text style is added for each label because some texts are temporary strings that are
  // gone once the call returns.
  auto label = [this](const gui::GuiRect& rect, const std::string& text, uint16_t style) {
    auto* prompt = new gui::GuiPrompt(rect, text.c_str(), 0, uint16_t(style | gui::kStyleOwnText), ListRowFont());
    prompt->SetColor(kColorNormalText, gui::kColorWhite);
    AddToEnd(prompt, false);
  };
  label(kFromLabel, GetUiMessage(text::kFrom), kProjectionLabelStyle);
  from_ = new gui::GuiPrompt(kFromRect, GetUiMessage(text::kPosition), 0, kFromStyle, ListRowFont());
  AddToEnd(from_, false);
  label(kDistanceLabel, GetUiMessage(text::kDistance), kProjectionLabelStyle);
  // The text buffers of this field and of the bearing are still empty here; ShowProjected fills
  // them right after the controls are built.
  distance_ = new MaskedEditField(kDistanceRect, distanceText_, distanceMask_, kDistanceId, kEntryStyle, kProjectionFieldLength);
  AddToEnd(distance_, false);
  label(kBearingLabel, GetUiMessage(text::kBearing), kProjectionLabelStyle);
  bearing_ = new MaskedEditField(kBearingRect, bearingText_, bearingMask_, kBearingId, kEntryStyle, kProjectionFieldLength);
  AddToEnd(bearing_, false);
  label(kPrimaryLabel, std::string(GetUiMessage(text::kPrimary)) + " " + GetUiMessage(text::kCoordSystem),
        kSystemLabelStyle);
  label(kSecondaryLabel, std::string(GetUiMessage(text::kSecondary)) + " " + GetUiMessage(text::kCoordSystem),
        kSystemLabelStyle);
  // Converts copies, so that projected_ itself stays in WGS 84.
  double lat = projected_.latitude, lon = projected_.longitude;
  ConvertForFormat(kWgs84ToDatum, kEntryFormat1, lat, lon);
  primary_ = new LocationField(kPrimaryRect, lat, lon, true, kEntryFormat1, kProjectionLocationStyle);
  AddToEnd(primary_, false);
  lat = projected_.latitude;
  lon = projected_.longitude;
  ConvertForFormat(kWgs84ToDatum, kEntryFormat2, lat, lon);
  secondary_ = new LocationField(kSecondaryRect, lat, lon, true, kEntryFormat2, kProjectionLocationStyle);
  AddToEnd(secondary_, false);
  save_ = new gui::GuiTextButton(kProjectionSaveRect, GetUiMessage(text::kSave), kSaveId, kSaveStyle);
  AddToEnd(save_, false);
}

// The one mapping from Control to widget, shared by the focus search and the focus moves.
// kNoControl gives null, which FocusControl ignores.
gui::GuiWidget* WaypointProjectionScreen::ControlWidget(Control control) const {
  switch (control) {
    case kFrom: return from_;
    case kDistance: return distance_;
    case kBearing: return bearing_;
    case kPrimary: return primary_;
    case kSecondary: return secondary_;
    case kSave: return save_;
    default: return nullptr;
  }
}

WaypointProjectionScreen::Control WaypointProjectionScreen::FocusedControl() const {
  // Asks for the widget of each index in turn; kControlCount comes back when none of them has the
  // focus.
  const int c = FocusedFieldOf(kControlCount, [this](int n) { return ControlWidget(Control(n)); });
  return c == kControlCount ? kNoControl : Control(c);
}

void WaypointProjectionScreen::FocusControl(Control control) {
  gui::GuiWidget* widget = ControlWidget(control);
  // The constructor can get here through TakeReferenceWaypoint, before the screen is on the
  // desktop; an unattached widget is left without the focus.
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance(); desktop && widget && widget->IsAttached())
    desktop->SetFocus(widget);
}

const char* WaypointProjectionScreen::FromText() const { return from_->Text(); }
const char* WaypointProjectionScreen::DistanceText() const { return distance_->ShownText(); }
const char* WaypointProjectionScreen::BearingText() const { return bearing_->ShownText(); }

void WaypointProjectionScreen::ProjectPoint(float distance, float bearing) {
  // Copies the whole fix, height included. The typed bearing is not kept: the bearing shown next
  // comes from two equal points.
  if (distance == 0) {
    projected_ = reference_;
    return;
  }
  double theta = bearing;
  // The variation is in radians and counts east as positive: a magnetic bearing of 90 degrees with
  // 3 degrees east becomes a true bearing of 93.
  if (ReadSetting(setting::NorthReference) == kNorthMagnetic)
    theta += MagneticVariation(float(reference_.latitude), float(reference_.longitude));
  ProjectOnSphere(reference_.latitude, reference_.longitude, distance, theta, projected_.latitude,
                  projected_.longitude);
  // Keeps the height above the geoid and rebuilds the ellipsoid height at the new point, so the
  // projection must come first. A reference at 148 with the geoid at 48 and a target with the
  // geoid at 45 gives 145.
  projected_.height = reference_.height - GeoidHeight(reference_.latitude, reference_.longitude) +
                      GeoidHeight(projected_.latitude, projected_.longitude);
}

void WaypointProjectionScreen::ConvertForFormat(int32_t direction, int32_t format, double& lat, double& lon) const {
  // Format 1 uses the primary datum; every other format value falls to the secondary one. The
  // position is converted in place.
  if (format == kEntryFormat1) {
    ConvertDatum(direction, primaryDatum_, kPrimaryUserDatum, lat, lon);
  } else {
    ConvertDatum(direction, secondaryDatum_, kSecondaryUserDatum, lat, lon);
  }
}

// Rewrites every derived text from reference_ and projected_. Call it after each change to either
// point, or the fields no longer agree with each other.
void WaypointProjectionScreen::ShowProjected() {
  for (LocationField* field : {primary_, secondary_}) {
    // Each field starts from a fresh WGS 84 copy; going on from the first field's result would
    // apply two datum shifts.
    double lat = projected_.latitude, lon = projected_.longitude;
    ConvertForFormat(kWgs84ToDatum, field->Format(), lat, lon);
    field->SetPosition(lat, lon);
  }
  primary_->Refresh(kEntryFormat1);
  secondary_->Refresh(kEntryFormat2);
  const double from[2] = {reference_.latitude, reference_.longitude};
  const double to[2] = {projected_.latitude, projected_.longitude};
  // The first argument selects the result: 1 writes the bearing, 0 the distance. What the user
  // typed is thus replaced by values computed from the two points.
  FormatBearingDistance(1, from, to, bearingText_);
  FormatBearingDistance(0, from, to, distanceText_);
  bearing_->SetTextAndMask(bearingText_, bearingMask_);
  distance_->SetTextAndMask(distanceText_, distanceMask_);
  Invalidate();
  Redraw();
}

// Takes over a position typed in either format. The reference stays, so distance and bearing
// follow the new point. With null, nothing is taken over and the fields are only written again.
void WaypointProjectionScreen::TakeEditedPosition(LocationField* edited) {
  if (edited == primary_ || edited == secondary_) {
    double lat = edited->Latitude(), lon = edited->Longitude();
    // The field holds its position in its own datum, so it is turned back to WGS 84 before being
    // stored.
    ConvertForFormat(kDatumToWgs84, edited->Format(), lat, lon);
    projected_.latitude = lat;
    projected_.longitude = lon;
  }
  ShowProjected();
}

// Reads both entries whichever one was finished, because a projection needs the pair.
void WaypointProjectionScreen::DistanceOrBearingEntered(Control control) {
  std::strncpy(distanceText_, distance_->ShownText(), sizeof distanceText_ - 1);
  std::strncpy(bearingText_, bearing_->ShownText(), sizeof bearingText_ - 1);
  const DistanceUnitRow& units = CurrentDistanceUnits();
  const size_t length = std::strlen(distanceText_);
  // The last character of the shown text tells the unit: if it is the first character of the small
  // unit's glyph, the number is in small units. The length test keeps an empty text from being
  // read before its start.
  const bool small = length > 0 && distanceText_[length - 1] == units.smallGlyph[0];
  const double factor = small ? units.smallFactor : units.bigFactor;
  // Factors are units per metre, so dividing gives metres: 2.5 at a factor of 0.001 is 2500. A
  // factor of zero gives distance 0, which puts the point on the reference.
  const double distance = factor > 0 ? ParseDecimalFloat(SkipBlanks(distanceText_)) / factor : 0.0;
  // Both units end in radians: 1600 mils and 90 degrees each give about 1.5708.
  const double perUnit = ReadSetting(setting::BearingUnit) == kBearingUnitMils ? kRadiansPerMil : kDegToRad;
  const double bearing = ParseDecimalFloat(SkipBlanks(bearingText_)) * perUnit;
  ProjectPoint(float(distance), float(bearing));
  ShowProjected();
  FocusControl(control == kBearing ? kPrimary : kBearing);
}

void WaypointProjectionScreen::TakeReferenceWaypoint(int slot) {
  WaypointRecord record{};
  // A slot out of range or without a record leaves the old reference and the projected point
  // untouched.
  if (slot < 0 || slot >= kWaypointSlots || WaypointStore::Get(record, slot) == 0) return;
  referenceSlot_ = slot;
  referenceRecord_ = record;
  char name[kFromNameBytes];
  GetWaypointDisplayName(slot, name, sizeof name);
  // The name is in a local buffer; this works because the prompt was made with the own-text style.
  from_->SetText(name);
  reference_.latitude = record.latitude;
  reference_.longitude = record.longitude;
  // SaveClicked gives this height to the new waypoint.
  referenceHeight_ = record.height - GeoidHeight(record.latitude, record.longitude);
  // A new reference drops the point projected so far, and the entries start again from zero
  // distance.
  projected_ = reference_;
  ShowProjected();
  FocusControl(kDistance);
}

// Stores nothing itself: it names the point and passes it to a mark screen, where the user saves
// it.
void WaypointProjectionScreen::SaveClicked() {
  // Without a name the screen stays open with its entries.
  if (MakeNextWaypointName(record_, this, kNamePrefix) != 0) return;
  PositionFix position = projected_;
  // The mark screen expects latitude and longitude in the display datum, which is that of the
  // primary format.
  ConvertForFormat(kWgs84ToDatum, kEntryFormat1, position.latitude, position.longitude);
  // Replaces the ellipsoid height carried in projected_, since the mark screen takes heights above
  // the geoid.
  position.height = referenceHeight_;
  // Copied out along with the position because record_ belongs to this screen, which is destroyed
  // before the next one is made.
  const std::string name = record_.name;
  Destroy();
  OpenScreen(WaypointMarkScreen::WaypointMarkScreenFor(GetUiMessage(text::kMark), kMarkMessage, name.c_str(), 0,
                                                       position));
}

int WaypointProjectionScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kSaveId, gui::kSignalClicked) && message.source == save_) {
    SaveClicked();
    return 0;
  }
  if (message.type == kMsgWaypointChosen) {
    // The message word is the chosen slot; TakeReferenceWaypoint checks its range.
    TakeReferenceWaypoint(int(message.word));
    return 0;
  }
  if (message.type == kMsgFieldEdited) {
    if (message.source == distance_ || message.source == bearing_) {
      if (message.parameter != gui::kKeyEsc) {
        DistanceOrBearingEntered(message.source == distance_ ? kDistance : kBearing);
      } else {
        // The field ended with its leading zeros blanked: a distance on the
        // reference point shows "0000.00" again, as written before the edit.
        ShowProjected();
      }
    } else {
      // An unknown source becomes null, which only writes the fields again.
      TakeEditedPosition(message.source == primary_ ? primary_ : message.source == secondary_ ? secondary_ : nullptr);
    }
    return 0;
  }
  // Typed characters skip this block and go on to the base class.
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    // Both tables are indexed by Control in the order of the enum, and each must undo the other:
    // down from kFrom leads to kDistance, up from kDistance back to kFrom. A new control needs an
    // entry in both.
    static constexpr Control kDown[kControlCount] = {kDistance, kBearing, kPrimary, kSecondary, kSave, kFrom};
    static constexpr Control kUp[kControlCount] = {kSave, kFrom, kDistance, kBearing, kPrimary, kSecondary};
    const Control focused = FocusedControl();
    // kNoControl equals the table length, so it must be ruled out before indexing.
    if (focused != kNoControl && (message.parameter == gui::kKeyDown || message.parameter == gui::kKeyUp)) {
      FocusControl(message.parameter == gui::kKeyDown ? kDown[focused] : kUp[focused]);
      return 0;
    }
    if (gui::IsKeyPressed(message, gui::kKeyEnter)) {
      if (focused == kFrom) {
        // The list is opened through a hook that may be unset; ENTER is used up either way. The
        // choice comes back later as kMsgWaypointChosen.
        if (auto open = GetWaypointEditOpeners().projectionSource) OpenScreen(open(GetUiMessage(text::kProjection)));
        return 0;
      }
      if (focused == kPrimary || focused == kSecondary) {
        // The cast holds because these two controls are always LocationFields.
        static_cast<LocationField*>(ControlWidget(focused))->BeginEdit();
        return 0;
      }
      // ENTER on these two entries is used up here and does not reach the base class.
      if (focused == kDistance || focused == kBearing) return 0;
    }
  }
  // Everything else, ENTER on Save included, is left to the base class.
  return TitledScreen::Message(message);
}

}  // namespace ostrel
