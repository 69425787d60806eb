/*
 * Lets the user type a grid's parameters on two pages of masked fields and copies each accepted
 * value straight into the wizard's shared working record. The constructors format the record into
 * text and mask buffers and build the fields from them. The base class handles focus, movement and
 * buttons by field id, and calls the page's TestField to parse, judge and store one value. Ids run
 * in test order, because some values are judged or converted with one entered before them. A
 * button tests the whole page, destroys it and sends a step message to the top window.
 */
#include "screens/setup/coord/user_grid_pages.h"

#include <cmath>
#include <cstring>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/entry/lat_lon_entry.h"
#include "geodesy/entry/value_entry.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_prompt.h"
#include "screens/common/screen_messages.h"
#include "screens/setup/coord/dms_entry.h"
#include "screens/setup/coord/user_grid_wizard.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "screens/setup/base/setup_styles.h"
#include "geodesy/grids/user_grid_record.h"

namespace ostrel {
namespace {

// One second of arc in radians, the tolerance within which a latitude counts as a pole or the
// equator and two parallels count as equal.
constexpr double kArcSecond = 4.84813681109536e-6;
constexpr double kMaxParallel = 89.9 * kDegToRad;
// An azimuth strictly between these two limits is refused; exactly 89.5° or 90.5° passes.
constexpr double kAzimuthLow = 89.5 * kDegToRad;
constexpr double kAzimuthHigh = 90.5 * kDegToRad;
// A stored scale or unit factor below this is taken as not set and replaced by 1.
constexpr double kLeastFactor = 0.01;
constexpr double kLeastScale = 0.5;
constexpr double kMostScale = 1.5;

constexpr uint16_t kGridFieldStyle = 0x8108;

const gui::GuiRect kNextRect(118, 288, 234, 314);
// The left edges of the oblique Mercator's two-point fields: the latitudes
// are a digit shorter than the longitudes, and all end at x 237.
constexpr int kTwoPointLatitudeX = 72;
constexpr int kTwoPointLongitudeX = 64;
const gui::GuiRect kBackRect(4, 288, 113, 314);
const gui::GuiRect kDoneRect(118, 288, 234, 314);

// Projections and variants of the working copy.
constexpr int16_t kLambertTwoParallels = 0;
constexpr int16_t kStereoInputParallel = 2;
constexpr int16_t kStereoOblique = 3;
constexpr int16_t kObliqueTwoPoints = 1;

// Holds for both poles: 89°59'59.5" north or south is half a second away and counts as near,
// 89°59'58" does not.
bool NearPole(double latitude) { return std::fabs(kPi / 2 - std::fabs(latitude)) < kArcSecond; }
bool NearEquator(double latitude) { return std::fabs(latitude) < kArcSecond; }

}  // namespace

UserGridPage::UserGridPage() : TitledScreen("", false) {}

void UserGridPage::AddLabel(TextId message, int x, int y) { AddLabelText(GetUiMessage(message), x, y); }

void UserGridPage::AddLabelText(const char* text, int x, int y) {
  if (auto* label = new (std::nothrow) gui::GuiPrompt(x, y, text, 0, kSetupLabelStyle, DefaultTextFont())) Add(label, false);
}

// text_ and mask_ at id - 1 must be filled before this call, because the length of the text
// becomes the length of the field. If the field can't be allocated its slot stays null, and
// movement and tests pass over that id as if the page did not have it.
void UserGridPage::AddField(int id, int x, int y) {
  char* text = text_[id - 1];
  auto* field = new (std::nothrow)
      MaskedEditField(x, y, text, mask_[id - 1], uint16_t(id), kGridFieldStyle, uint16_t(std::strlen(text)), DefaultTextFont());
  if (!field) return;
  // The angles keep the leading zeros of their degrees ("016°"); the
  // factors and signed lengths have none that would be blanked.
  field->KeepLeadingZeros();
  AddToEnd(field, false);
  fields_[id - 1] = field;
}

MaskedEditField* UserGridPage::Field(int id) const { return id >= 1 && id <= kMaxFields ? fields_[id - 1] : nullptr; }

// Returns 0 when no field has the focus, for instance when it is on a button. Callers use 0 in
// that sense, which is why ids start at 1.
int UserGridPage::FocusedFieldId() const {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  gui::GuiWidget* focus = desktop ? desktop->Focus() : nullptr;
  for (int i = 0; i < kMaxFields; ++i) {
    if (fields_[i] && fields_[i] == focus) return i + 1;
  }
  return 0;
}

// The next (step 1) or previous (-1) field by id that the page has; 0 past
// the end.
int UserGridPage::NextFieldId(int id, int step) const {
  // Ids may have gaps. Starting from 0 with step 1 finds the first field, and from kMaxFields + 1
  // with step -1 the last. On a scale page without field 1, the search from 0 gives 2.
  for (int k = id + step; k >= 1 && k <= kMaxFields; k += step) {
    if (fields_[k - 1]) return k;
  }
  return 0;
}

void UserGridPage::Focus(gui::GuiWidget* widget, bool edit) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!widget || !desktop) return;
  desktop->SetFocus(widget);
  if (!edit) return;
  // Only a widget that is one of the page's fields is opened for editing; a button just takes the
  // focus.
  for (MaskedEditField* field : fields_) {
    if (field == widget) field->BeginEdit();
  }
}

void UserGridPage::Start() {
  const int first = NextFieldId(0, 1);
  if (first) {
    Focus(fields_[first - 1], true);
  } else {
    Focus(EndButton(), false);
  }
}

void UserGridPage::Reopen(int id) {
  ShowErrorBox(GetUiMessage(text::kInvalidValue), this, kBoxUntilKey);
  Focus(fields_[id - 1], true);
}

bool UserGridPage::Check(int id) {
  if (TestField(id)) return true;
  Reopen(id);
  return false;
}

// Stops at the first refused field, so one error is shown at a time. Fields before it have already
// been written to the working copy. The ascending order matters: the second parallel is compared
// with the first, and the false easting and northing are read with the unit factor.
bool UserGridPage::CheckAll() {
  for (int id = 1; id <= kMaxFields; ++id) {
    if (fields_[id - 1] && !Check(id)) return false;
  }
  return true;
}

void UserGridPage::MoveDown(int id, bool edit) {
  // A refused field has already been reopened by Check, so the focus must not move on.
  if (!Check(id)) return;
  const int next = NextFieldId(id, 1);
  if (next) {
    Focus(fields_[next - 1], edit);
  } else {
    Focus(EndButton(), false);
  }
}

// Moves in a ring: from a button to the last field, and from the first field to the end button. No
// value is tested or stored on the way; that is left to a later move down or to the test of the
// whole page.
void UserGridPage::MoveUp() {
  const int id = FocusedFieldId();
  if (id == 0) {
    const int last = NextFieldId(kMaxFields + 1, -1);
    if (last) Focus(fields_[last - 1], false);
    return;
  }
  const int previous = NextFieldId(id, -1);
  Focus(previous ? static_cast<gui::GuiWidget*>(fields_[previous - 1]) : EndButton(), false);
}

void UserGridPage::Step(int16_t step) {
  if (!CheckAll()) return;
  // The page goes away before the wizard hears of the step, since the wizard answers by building
  // the next page. Nothing after this line may use a member; step is a local copy.
  Destroy();
  DeliverToTopWindow(gui::GuiMessage(kMsgUserGridStep, step, nullptr));
}

int UserGridPage::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kNextId, gui::kSignalClicked)) {
    Step(kUserGridStepNext);
    return 0;
  }
  if (message.type == gui::SignalType(kBackId, gui::kSignalClicked)) {
    Step(kUserGridStepBack);
    return 0;
  }
  if (message.type == gui::SignalType(kDoneId, gui::kSignalClicked)) {
    Step(kUserGridStepDone);
    return 0;
  }
  if (message.type == kMsgFieldEdited) {
    // An edit ended with ESC neither tests the field nor moves the focus.
    if (message.parameter == gui::kKeyEsc) return 0;
    for (int i = 0; i < kMaxFields; ++i) {
      if (fields_[i] && fields_[i] == message.source) MoveDown(i + 1, true);
    }
    return 0;
  }
  // Typed characters skip this navigation and go on to the base class.
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    switch (message.parameter) {
      case gui::kKeyDown: {
        const int id = FocusedFieldId();
        const int first = NextFieldId(0, 1);
        if (id) {
          MoveDown(id, false);
        } else if (first) {
          // From a button, down goes round to the first field, the counterpart of MoveUp. No test
          // is needed because no field is being left.
          Focus(fields_[first - 1], false);
        }
        return 0;
      }
      case gui::kKeyUp:
        MoveUp();
        return 0;
      case gui::kKeyLeft:
      case gui::kKeyRight:
        // Only a page with both buttons swaps between them. The focus is read once before the
        // move; reading it again for the second test would send it straight back from "Done" to "<
        // Back".
        if (back_ && done_) {
          gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
          gui::GuiWidget* focus = desktop ? desktop->Focus() : nullptr;
          if (focus == back_) Focus(done_, false);
          if (focus == done_) Focus(back_, false);
        }
        return 0;
      case gui::kKeyEsc: {
        Destroy();
        gui::GuiMessage esc = message;
        return DeliverToTopWindow(esc);
      }
      default:
        break;
    }
  }
  return TitledScreen::Message(message);
}

// First page.

void UserGridOriginPage::Place(int id, double UserGridRecord::*value, bool longitude, Rule rule, int x, int y) {
  const UserGridRecord& working = UserGridWorkingCopy();
  // The role links the id to a member of the record. TestField later uses it to choose the parser,
  // the rule and the place to write, so it must agree with what is shown here.
  roles_[id - 1] = FieldRole{value, longitude, rule};
  double shown = working.*value;
  // An azimuth beyond half a turn shows as a westward angle.
  if (rule == Rule::kAzimuth && shown > kPi) shown -= kTwoPi;
  BuildDmsEntry(longitude, &shown, text_[id - 1], mask_[id - 1]);
  AddField(id, x, y);
}

UserGridOriginPage::UserGridOriginPage() {
  const UserGridRecord& working = UserGridWorkingCopy();
  using R = UserGridRecord;
  const int16_t variant = working.variant;
  switch (working.projection) {
    case user_projection::kStereographic:
      if (variant == kStereoInputParallel) {
        AddLabel(text::kLatitude, 4, 40);
        AddLabel(text::kConstantScale, 4, 66);
        Place(1, &R::latitudeOfOrigin, false, Rule::kParse, 11, 92);
        AddLabel(text::kLongitudeOfOrigin, 4, 132);
        Place(2, &R::longitudeOfOrigin, true, Rule::kParse, 11, 158);
      } else if (variant == kStereoOblique) {
        AddLabel(text::kLatitudeOfOrigin, 4, 40);
        Place(1, &R::latitudeOfOrigin, false, Rule::kNotPoleNorEquator, 11, 66);
        AddLabel(text::kLongitudeOfOrigin, 4, 106);
        Place(2, &R::longitudeOfOrigin, true, Rule::kParse, 11, 132);
      } else {
        // The other stereographic variants ask only for the longitude, and the latitude in the
        // working copy stays as it was.
        AddLabel(text::kLongitudeOfOrigin, 4, 40);
        Place(1, &R::longitudeOfOrigin, true, Rule::kParse, 11, 66);
      }
      break;
    case user_projection::kObliqueMercator:
      if (variant == kObliqueTwoPoints) {
        // The fields end where the screen does, the latitudes' hemisphere
        // letters and the fields' frames in view.
        AddLabel(text::kLatitudeOf, 4, 40);
        AddLabelText("Ctnl PT", 4, 62);
        Place(1, &R::latitudeOfOrigin, false, Rule::kNotPole, kTwoPointLatitudeX, 62);
        AddLabelText("PT1", 2, 102);
        // The first point needs a lower id than the second, whose test compares it with the value
        // stored here.
        Place(2, &R::firstParallel, false, Rule::kTwoPointFirst, kTwoPointLatitudeX, 102);
        AddLabelText("PT2", 4, 142);
        Place(3, &R::secondParallel, false, Rule::kTwoPointSecond, kTwoPointLatitudeX, 142);
        AddLabel(text::kLongitudeOf, 4, 182);
        AddLabelText("PT1", 4, 204);
        Place(4, &R::firstPointLongitude, true, Rule::kParse, kTwoPointLongitudeX, 204);
        AddLabelText("PT2", 2, 244);
        Place(5, &R::secondPointLongitude, true, Rule::kParse, kTwoPointLongitudeX, 244);
      } else {
        AddLabel(text::kCentralPoint, 4, 40);
        AddLabel(text::kLatitude, 23, 62);
        Place(1, &R::latitudeOfOrigin, false, Rule::kNotPole, 23, 84);
        AddLabel(text::kLongitude, 23, 124);
        Place(2, &R::longitudeOfOrigin, true, Rule::kParse, 23, 146);
        AddLabel(text::kAzimuthOf, 4, 186);
        AddLabel(text::kCentralLine, 4, 208);
        Place(3, &R::azimuth, true, Rule::kAzimuth, 23, 230);
      }
      break;
    default:  // transverse Mercator, Lambert, polyconic
      AddLabel(text::kLatitudeOfOrigin, 4, 40);
      Place(1, &R::latitudeOfOrigin, false, Rule::kNotPole, 11, 66);
      AddLabel(text::kLongitudeOfOrigin, 4, 106);
      Place(2, &R::longitudeOfOrigin, true, Rule::kParse, 11, 132);
      if (working.projection == user_projection::kLambert) {
        // The standard parallels stand under their labels as the origin's
        // fields do: beside a label a latitude runs past the screen's edge.
        AddLabel(text::kLatitudeOfStandard, 4, 162);
        if (variant == kLambertTwoParallels) {
          AddLabel(text::kParallel1, 4, 184);
          // Tested before field 4, which is refused when it equals this parallel.
          Place(3, &R::firstParallel, false, Rule::kLambert2First, 11, 206);
          AddLabel(text::kParallel2, 4, 234);
          Place(4, &R::secondParallel, false, Rule::kLambert2Second, 11, 256);
        } else {
          AddLabel(text::kParallel, 4, 184);
          Place(3, &R::firstParallel, false, Rule::kLambert1, 11, 206);
        }
      }
      break;
  }
  // Only this page sets next_, so EndButton gives "Next >" here and "Done" on the scale page. If
  // the allocation fails, next_ stays null.
  next_ = new (std::nothrow) gui::GuiTextButton(kNextRect, GetUiMessage(text::kNextArrow), kNextId, kSetupButtonStyle, ListRowFont());
  if (next_) AddToEnd(next_, false);
}

// Parses the shown text, applies the rule of the field's role and writes only at the end, so a
// refused entry leaves the last accepted value in the working copy.
bool UserGridOriginPage::TestField(int id) {
  MaskedEditField* field = Field(id);
  const FieldRole& role = roles_[id - 1];
  // An id that was never placed has a null member pointer and is refused.
  if (!field || !role.value) return false;
  double angle = 0.0;
  if (!ParseLatLonEntry(role.longitude ? 1 : 0, angle, field->ShownText(), kOriginSeconds5Notation)) return false;
  UserGridRecord& working = UserGridWorkingCopy();
  // This is the accepted value from the working copy, not the text now in the first parallel's
  // field. The two agree when the page is tested in id order.
  const double first = working.firstParallel;
  bool refused = false;
  switch (role.rule) {
    case Rule::kParse:
      break;
    case Rule::kNotPole:
      refused = NearPole(angle);
      break;
    case Rule::kNotPoleNorEquator:
    case Rule::kTwoPointFirst:
      refused = NearPole(angle) || NearEquator(angle);
      break;
    case Rule::kLambert2First:
      refused = std::fabs(angle) > kMaxParallel;
      break;
    case Rule::kLambert2Second:
      // The two parallels must differ by at least a second of arc: 45° with 45°00'00.5" is
      // refused, 45° with 45°00'02" passes.
      refused = std::fabs(angle) > kMaxParallel || std::fabs(first - angle) < kArcSecond;
      break;
    case Rule::kLambert1:
      // A single standard parallel must also stay off the equator, by at least a second of arc.
      refused = std::fabs(angle) > kMaxParallel || NearEquator(angle);
      break;
    case Rule::kAzimuth:
      refused = angle > kAzimuthLow && angle < kAzimuthHigh;
      // Undoes the westward form from Place: 350° was shown as -10° and becomes 350° again.
      if (angle < 0.0) angle += kTwoPi;
      break;
    case Rule::kTwoPointSecond:
      // The second point may not lie across the equator from the first, but may lie on it: with
      // the first at 30° north, 10° south is refused and 0° passes. It must also differ from the
      // first by at least a second of arc.
      refused = angle < -(kPi / 2 - kArcSecond) || (first > 0.0 && angle < 0.0) || (first < 0.0 && angle > 0.0) ||
                std::fabs(first - angle) < kArcSecond;
      break;
  }
  if (refused) return false;
  working.*role.value = angle;
  return true;
}

// Second page.

UserGridScalePage::UserGridScalePage() {
  UserGridRecord& working = UserGridWorkingCopy();
  // These defaults go into the working copy itself, so a record full of zeros gets factors of 1
  // even if the user changes nothing. The unit factor has to be settled before the false easting
  // and northing are formatted with it.
  if (working.scaleFactor < kLeastFactor) working.scaleFactor = 1.0;
  if (working.unitToMetres < kLeastFactor) working.unitToMetres = 1.0;
  const bool twoParallels = working.projection == user_projection::kLambert && working.variant == kLambertTwoParallels;
  // Without the scale factor the three other fields move up.
  const int up = twoParallels ? 46 : 0;
  // When field 1 is left out the others keep ids 2 to 4, so the buffers and the cases in TestField
  // still fit. The scale factor in the working copy is then not changed by any entry.
  if (!twoParallels) {
    AddLabel(text::kScaleFactor, 2, 40);
    FormatScaleEntry(working.scaleFactor, text_[0], mask_[0]);
    AddField(1, 11, 62);
  }
  AddLabel(text::kUnitToMetersConv, 4, 102 - up);
  FormatScaleEntry(working.unitToMetres, text_[1], mask_[1]);
  AddField(2, 11, 124 - up);
  AddLabel(text::kFalseEastAtOrigin, 4, 164 - up);
  FormatSignedMetresEntry(working.falseEasting, text_[2], mask_[2], working.unitToMetres);
  AddField(3, 11, 186 - up);
  AddLabel(text::kFalseNorthAtOrigin, 4, 226 - up);
  FormatSignedMetresEntry(working.falseNorthing, text_[3], mask_[3], working.unitToMetres);
  AddField(4, 11, 248 - up);
  back_ = new (std::nothrow) gui::GuiTextButton(kBackRect, GetUiMessage(text::kBackArrow), kBackId, kSetupButtonStyle, ListRowFont());
  if (back_) AddToEnd(back_, false);
  done_ = new (std::nothrow) gui::GuiTextButton(kDoneRect, GetUiMessage(text::kDone), kDoneId, kSetupButtonStyle, ListRowFont());
  if (done_) AddToEnd(done_, false);
}

bool UserGridScalePage::TestField(int id) {
  MaskedEditField* field = Field(id);
  if (!field) return false;
  UserGridRecord& working = UserGridWorkingCopy();
  double value = 0.0;
  switch (id) {
    case 1:
      // Both limits are allowed: 0.5 and 1.5 pass, 1.51 is refused.
      if (!ParseScaleEntry(value, field->ShownText()) || value < kLeastScale || value > kMostScale) return false;
      working.scaleFactor = value;
      return true;
    case 2:
      if (!ParseScaleEntry(value, field->ShownText())) return false;
      // Stored at once because fields 3 and 4 are parsed with it. After a change of unit their
      // texts stay as typed, and the test behind a button reads them again with the new factor.
      working.unitToMetres = value;
      return true;
    case 3:
    case 4:
      if (!ParseSignedMetresEntry(value, field->ShownText(), working.unitToMetres)) return false;
      (id == 3 ? working.falseEasting : working.falseNorthing) = value;
      return true;
    default:
      return false;
  }
}

}  // namespace ostrel
