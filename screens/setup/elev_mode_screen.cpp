/*
 * Lets the user choose between two elevation modes and, for 2D, enter a height that goes into the
 * initial position fix. The list page stores the 3D mode itself but hands 2D over to the entry
 * screen, which stores that mode once the text has parsed. The entry screen keeps its position in
 * the primary datum from construction on, so working_ and datum_ belong together; Accept converts
 * a copy. Heights are shown above the geoid and stored above the ellipsoid.
 */
#include "screens/setup/elev_mode_screen.h"

#include <iterator>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/format/grid_defaults.h"
#include "navigation/fix/initial_fix_record.h"
#include "navigation/format/unit_format_distance.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/controls/gui_text_button.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/screen_focus.h"
#include "ui/base/standard_fonts.h"
#include "screens/setup/base/setup_styles.h"

namespace ostrel {
namespace {

const gui::GuiRect kElevModeRect(9, 44, 227, 215);
const gui::GuiRect kOkRect(23, 144, 104, 182);
const gui::GuiRect kCancelRect(127, 144, 208, 182);
constexpr int kFieldX = 55;
constexpr int kFieldY = 94;
constexpr uint16_t kFieldStyle = 0x8108;
constexpr uint16_t kFieldLength = 9;
constexpr int32_t kMode3d = 0;
constexpr int32_t kMode2d = 1;
constexpr uint8_t kPrimaryUserDatum = 1;
constexpr int32_t kDefaultFormatSlot = 1;

constexpr SettingRow kElevModeRows[] = {{text::k3d, ElevModeScreen::k3d}, {text::k2d, ElevModeScreen::k2d}};

}  // namespace

ElevModeScreen::ElevModeScreen() : SettingListPage(kElevModeRect, text::kElevMode, kElevModeRows, int(std::size(kElevModeRows))) {
  const int32_t mode = ReadSetting(setting::ElevationMode);
  if (mode == kMode3d) Preselect(k3d);
  if (mode == kMode2d) Preselect(k2d);
}

// Returns true only once 3D is written, which lets the list page close. The 2D branch has already
// destroyed the page itself, so it returns false and must not touch members after that.
bool ElevModeScreen::Apply(uint16_t id) {
  if (id == k2d) {
    Destroy();
    OpenScreen(new (std::nothrow) FixedElevationScreen(GetUiMessage(text::kElevation)));
    return false;
  }
  if (id != k3d) return false;
  WriteSetting(setting::ElevationMode, kMode3d);
  return true;
}

FixedElevationScreen::FixedElevationScreen(const char* caption)
    : TitledListScreen(kElevModeRect, caption, nullptr, true) {
  const int32_t grid = ReadSetting(setting::PrimaryGridType);
  datum_ = ReadSetting(setting::PrimaryDatum);
  FixHeader header{};
  if (GetCurrentFix(working_, header)) {
    ConvertDatum(kWgs84ToDatum, datum_, kPrimaryUserDatum, working_.latitude, working_.longitude);
    // Ellipsoid height minus geoid height: a fix at 250 m where the geoid lies 48 m above the
    // ellipsoid shows 202 m.
    elevation_ = working_.height - GeoidHeight(working_.latitude, working_.longitude);
  } else {
    // The default position is one of the primary grid, so in the primary
    // datum: OK converts the record from there.
    GridDefaultRecord record{};
    GetGridDefaultPosition(grid, kDefaultFormatSlot, record);
    working_ = record.position;
    elevation_ = working_.height;
  }
  // Fills both buffers, so it has to run before the field below is built from them.
  FormatElevationEntry(elevation_, text_, mask_);
  ok_ = new gui::GuiTextButton(kOkRect, GetUiMessage(text::kOk), gui::kIdOk, kSetupButtonStyle, ListRowFont());
  cancel_ = new gui::GuiTextButton(kCancelRect, GetUiMessage(text::kCancel), gui::kIdCancel, kSetupButtonStyle, ListRowFont());
  Add(ok_, false);
  Add(cancel_, false);
  field_ = new MaskedEditField(kFieldX, kFieldY, text_, mask_, kFieldId, kFieldStyle, kFieldLength, DefaultTextFont());
  Add(field_, false);
}

void FixedElevationScreen::CloseScreen() {
  // Destroying comes first, so that the top window given the focus is the one that lay beneath.
  Destroy();
  FocusTopWindow();
}

void FixedElevationScreen::Accept() {
  float entered = elevation_;
  // A refused entry returns before anything is written, and the user's text stays in the field.
  if (!ParseElevationEntry(entered, field_->ShownText())) {
    ShowMessageBox(GetUiMessage(text::kInvalidElevation), GetUiMessage(text::kWarning), this, kBoxUntilKey);
    return;
  }
  WriteSetting(setting::ElevationMode, kMode2d);
  PositionFix fix = working_;
  // The conversion precedes the geoid lookup, so the geoid height is taken at the WGS 84
  // coordinates that are stored. An entry of 202 m over a geoid height of 48 m is stored as 250 m.
  ConvertDatum(kDatumToWgs84, datum_, kPrimaryUserDatum, fix.latitude, fix.longitude);
  fix.height = GeoidHeight(fix.latitude, fix.longitude) + entered;
  SetInitialFixRecord(fix);
  CloseScreen();
}

void FixedElevationScreen::MoveFocus(int step) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  gui::GuiWidget* ring[3] = {field_, ok_, cancel_};
  for (int i = 0; i < 3; ++i) {
    if (desktop->Focus() != ring[i]) continue;
    // Adding 3 keeps the index from going negative: up from the field gives (0 - 1 + 3) % 3 = 2,
    // Cancel, and down from Cancel gives 6 % 3 = 0, the field. If none of the three has the focus,
    // nothing moves.
    desktop->SetFocus(ring[(i + step + 3) % 3]);
    return;
  }
}

int FixedElevationScreen::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(gui::kIdOk, gui::kSignalClicked)) {
    Accept();
    return 0;
  }
  if (message.type == gui::SignalType(gui::kIdCancel, gui::kSignalClicked)) {
    CloseScreen();
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyDown) || gui::IsKeyPressed(message, gui::kKeyUp)) {
    MoveFocus(message.parameter == gui::kKeyDown ? 1 : -1);
    return 0;
  }
  if (message.type == kMsgFieldEdited) {
    if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) {
      desktop->SetFocus(message.parameter == gui::kKeyEnter ? ok_ : cancel_);
    }
    return 0;
  }
  // ESC is not tested above, so it reaches the base class like the other unhandled keys.
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
