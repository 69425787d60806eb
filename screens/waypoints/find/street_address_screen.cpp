/*
 * Turns a street picked from a list and a typed house number into a point on the map, then hands
 * that point on as a waypoint or a map view. The first focus opens the street list; its answer
 * fills the street, side texts and number block, and every later number entry places the point
 * again. The database cursor and street reference kept from the list are what number lookups work
 * on, so they must be set before any lookup. Until a street is chosen nothing is drawn, and
 * leaving the list without one closes the screen.
 */
#include "screens/waypoints/find/street_address_screen.h"

#include <cstring>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_fields.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_conversion.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/address_location.h"
#include "mapdb/search/attribute_table.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/view/map_set.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/gui/core/display.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/windows/gui_text_box.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/text/text_codec.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/details/map_position_screen.h"
#include "navigation/stores/store_coordinate_waypoint.h"
#include "screens/waypoints/edit/waypoint_mark_screen.h"
#include "screens/waypoints/find/find_by_list_screen.h"
#include "screens/waypoints/find/map_search_screen.h"
#include "screens/waypoints/find/name_result_screen.h"
#include "screens/waypoints/search/entry_location.h"
#include "mapdb/search/name_compare.h"
#include "screens/waypoints/search/name_record_list.h"
#include "screens/waypoints/find/select_region_screen.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

constexpr uint16_t kAddressLabelStyle = 0x4041, kFieldStyle = 0x8148, kDisplayStyle = 0x8048, kSummaryStyle = 0x2448;
constexpr uint16_t kSummaryLimit = 1000;
constexpr size_t kNameChars = 42;
constexpr gui::MessageType kMarkClicked = gui::SignalType(kAddressMarkId, gui::kSignalClicked);
constexpr gui::MessageType kViewClicked = gui::SignalType(kAddressViewId, gui::kSignalClicked);
constexpr int kNoTarget = -1;

std::string WithoutLeadingBlanks(const char* text) {
  std::string_view t = text != nullptr ? std::string_view(text) : std::string_view();
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return std::string(t);
}

}  // namespace

void ShowAddressSelection(NameResultScreen* screen, bool preferCursor, bool redraw) {
  if (screen != nullptr) screen->ShowSelection(preferCursor, redraw);
}

// The waypoint record gets its defaults and a provisional message here; position, height and final
// message are filled in by PrepareAddressWaypoint. The focus target starts at the street, since
// there is no number block to edit yet.
StreetAddressScreen::StreetAddressScreen(const char* caption, uint8_t group, uint8_t purpose, uint8_t region)
    : TitledScreen(caption, false), group_(group), purpose_(purpose), region_(region) {
  SetType(kStreetAddressScreenType);
  InitNewWaypointRecordDefault(record_);
  CopyCut(record_.message, sizeof record_.message, GetUiMessage(text::kCreateMessage), kAddressMessageChars);
  BuildWidgets();
  focusTarget_ = streetDisplay_;
}

void StreetAddressScreen::BuildWidgets() {
  const gui::GuiFont* font = ListRowFont();
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  // The layout hangs on this row height. With 16, the number label spans 44 to 64, the block label
  // 64 to 84, the field 84 to 114, the street 138 to 168, and the summary starts at 182.
  const int h = display != nullptr ? display->TextHeight(font) : 16;
  numberLabel_ = new gui::GuiPrompt(gui::GuiRect(9, 60 - h, 230, 64), GetUiMessage(text::kNumber), 0, kAddressLabelStyle, font);
  blockLabel_ = new gui::GuiPrompt(gui::GuiRect(9, 64, 230, 68 + h), "Mixed address block", 0, kAddressLabelStyle, font);
  // A provisional number and mask let the field be built before a street is known. Each is six
  // characters plus the terminator, and the two must agree in length; BuildHouseNumberBlock later
  // supplies the real pair.
  std::strcpy(block_.number, "000000");
  std::strcpy(block_.mask, "nnnnnn");
  numberField_ = new MaskedEditField(gui::GuiRect(9, 68 + h, 230, 98 + h), block_.number, block_.mask,
                                     kAddressNumberFieldId, kFieldStyle, uint16_t(kNumberTextBytes - 1));
  auto* streetLabel = new gui::GuiPrompt(9, 122, GetUiMessage(text::kStreet), 0, kAddressLabelStyle, font);
  streetDisplay_ = new gui::GuiPrompt(gui::GuiRect(9, 122 + h, 230, 152 + h), "", kAddressStreetId, kDisplayStyle,
                                      nullptr);
  summaryBox_ = new gui::GuiTextBox(gui::GuiRect(9, 166 + h, 230, 271), kAddressSummaryId, kSummaryStyle, " ",
                                    kSummaryLimit);
  summaryBox_->SetFont(font);
  // The street and the place line are the map's names.
  streetDisplay_->SetSingleByteText(true);
  summaryBox_->SetSingleByteText(true);
  viewButton_ = new gui::GuiTextButton(gui::GuiRect(123, 285, 230, 315), GetUiMessage(text::kView), kAddressViewId, 0);
  // For a nearest reference the button reads OK, because MarkClicked then answers the place
  // instead of opening the mark screen.
  markButton_ = new gui::GuiTextButton(gui::GuiRect(9, 285, 115, 315),
                                       GetUiMessage(purpose_ == kPurposeNearestReference ? text::kOk : text::kMark),
                                       kAddressMarkId, 0);
  for (gui::GuiWidget* w : std::initializer_list<gui::GuiWidget*>{numberLabel_, blockLabel_, numberField_, streetLabel,
                                                                  streetDisplay_, summaryBox_, viewButton_,
                                                                  markButton_})
    AddToEnd(w, false);
}

const char* StreetAddressScreen::SummaryText() const { return summaryBox_->Text(); }

void StreetAddressScreen::Draw() {
  // The empty form is kept off the display until the list has been opened and has given a street.
  if (streetListPending_ != 0 || streetChosen_ == 0) return;
  TitledScreen::Draw();
}

void StreetAddressScreen::OpenStreetList() {
  // The region is an offset from the group, wrapped to eight bits: group 250 with region 10 gives
  // 260, which becomes 4.
  OpenScreen(new (std::nothrow) NameResultScreen(uint8_t((group_ + region_) % 256), kPurposeAnswerScreen,
                                                 GetUiMessage(text::kSelectStreet), kNoTarget, kNoTarget));
}

// A widget that is not attached is passed over, so callers may hand in any focus target, even
// null.
void StreetAddressScreen::FocusOn(gui::GuiWidget* widget) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (desktop != nullptr && widget != nullptr && widget->IsAttached()) desktop->SetFocus(widget);
}

gui::GuiWidget* StreetAddressScreen::FocusedWidget() const {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  gui::GuiWidget* focus = desktop != nullptr ? desktop->Focus() : nullptr;
  // Contains is asked rather than comparing pointers, so focus on a part inside a field still
  // counts as that field. Focus elsewhere gives null, and MoveFocus then does nothing.
  for (gui::GuiWidget* w : {static_cast<gui::GuiWidget*>(numberField_), static_cast<gui::GuiWidget*>(streetDisplay_),
                            static_cast<gui::GuiWidget*>(markButton_), static_cast<gui::GuiWidget*>(viewButton_)})
    if (focus != nullptr && w->Contains(focus)) return w;
  return nullptr;
}

// Works in two stages: the street's record is read and its address ranges decoded into the table,
// then the number is looked up in those ranges. It needs cursor_ and streetRef_ from a chosen
// street and returns false without them.
bool StreetAddressScreen::LocateHouseNumber(const char* number, double& fraction) {
  AttributeTable* table = cursor_.Table;
  if (table == nullptr || streetRef_.address == 0) return false;
  bool decoded = false;
  {
    // The keeper lives only for this block, so the engine's position is restored before the lookup
    // below, which uses the ranges already decoded in the table.
    DbPositionKeeper keep(cursor_.Database);
    uint32_t address = streetRef_.address;
    if (DbSetCurrentRecord(&address, cursor_.Database) == kDbOk &&
        DbSetRecordScan(int16_t(cursor_.MainType()), cursor_.Database) == kDbOk && table->ReadRecordFields()) {
      char name[kNameChars + 1] = {};
      // The ranges are decoded only after the name text of this reference could be read; a failure
      // at any earlier step leaves decoded false.
      if (table->GetNameText(streetRef_.name, name, sizeof name, true)) {
        table->FormatAddressRanges();
        decoded = true;
      }
    }
  }
  if (!decoded) return false;
  int side = 0;
  double t = 0;
  // The number field pads with blanks, which are dropped before the lookup. The side found is not
  // used, only the fraction.
  if (!table->HouseNumberToFraction(WithoutLeadingBlanks(number), side, t)) return false;
  fraction = t;
  return true;
}

void StreetAddressScreen::PlaceHouseNumber() {
  // The middle of the street stands in when a block of ranges does not hold the number. Other
  // kinds of block work the fraction out from the number itself.
  double t = 0.5;
  if (block_.kind == HouseBlockKind::kRanges) {
    double located = 0.5;
    if (LocateHouseNumber(block_.number, located)) t = located;
  } else {
    t = PlainNumberFraction(block_, block_.number);
  }
  MapSet* set = CurrentMapSet();
  // The point is found in a local first, and point_ changes only when the map yields one.
  MapUnitPoint at{};
  if (set != nullptr && set->Collection != nullptr && GetPointAlongStreet(*set->Collection, object_, at, t))
    point_ = at;
}

// Everything is read into locals first, and the members change only after the last check. A
// failure part way therefore leaves the previously chosen street as it was.
void StreetAddressScreen::StreetChosenFrom(NameResultScreen* list) {
  AddressListItem* row = list != nullptr ? list->SelectedRow() : nullptr;
  if (row == nullptr) return;
  RecordCursor cursor = list->Cursor();
  uint32_t address = row->Reference().address;
  // The row's record must be current, and the scan set to the cursor's main type, before the
  // entry's object and address are read.
  if (DbSetCurrentRecord(&address, cursor.Database) != kDbOk) return;
  DbSetRecordScan(int16_t(cursor.MainType()), cursor.Database);
  RecordObjectRef object;
  if (!ResolveEntryObject(cursor, row->Reference(), object)) return;
  char street[kEntryTextChars + 1];
  AddressSideTexts a, b;
  uint16_t second = 0;
  EntryReference ref;
  if (!ReadEntryAddress(cursor, street, a, b, second, ref)) return;

  // These are set before the block is built, because its callback runs LocateHouseNumber, which
  // reads cursor_ and streetRef_.
  cursor_ = cursor;
  streetRef_ = ref;
  object_ = object;
  CopyCut(street_, sizeof street_, street, kAddressStreetChars);
  sideA_ = a;
  // Without a second side the texts are blanked, so nothing read into b is kept.
  sideB_ = second != 0 ? b : AddressSideTexts{};
  hasSecondSide_ = second;
  BuildHouseNumberBlock(sideA_, sideB_, hasSecondSide_, GetUiMessage(text::kNumber),
                        [this](const char* n) {
                          double t = 0;
                          return LocateHouseNumber(n, t);
                        },
                        block_);
  // Placing follows the block, as it uses the block's kind and starting number, and object_ set
  // above.
  PlaceHouseNumber();

  numberLabel_->SetText(block_.numberLabel);
  blockLabel_->SetText(block_.blockLabel);
  // Text and mask are replaced together, because the new street's block may have a different
  // pattern.
  numberField_->SetTextAndMask(block_.number, block_.mask);
  streetDisplay_->SetText(street_);
  summary_ = ComposeAddressPlaceLine(sideA_, sideB_, hasSecondSide_);
  summaryBox_->SetText(summary_.c_str());
  markButton_->SetStyleTakingFocusWhenEnabled(gui::kStyleEnabled);
  viewButton_->SetStyleTakingFocusWhenEnabled(gui::kStyleEnabled);
  // From here on the screen draws itself, MoveFocus can reach the buttons, and the mark key works
  // on the address.
  streetChosen_ = 1;
  focusTarget_ = numberField_;
  Invalidate();
}

void StreetAddressScreen::NumberEntered() {
  const char* text = numberField_->Text() != nullptr ? numberField_->Text() : "";
  const auto inside = [this](const char* n) {
    double t = 0;
    return LocateHouseNumber(n, t);
  };
  // The box only informs: the number is taken over below all the same. In a block of ranges that
  // does not hold it, PlaceHouseNumber then uses the middle of the street.
  if (block_.blockKnown && IsNumberOutsideBlock(block_, text, inside))
    ShowErrorBox(GetUiMessage(text::kNotInBlock), this, kBoxUntilKey);
  block_.numberEntered = true;
  CopyCut(block_.number, sizeof block_.number, text, kNumberTextBytes - 1);
  // The copied number is what gets placed, so it has to be in block_ before this call.
  if (streetChosen_ != 0) PlaceHouseNumber();
}

// Needs a placed point and a chosen street. It leaves the record's name and icon alone, so a name
// made beforehand survives.
void StreetAddressScreen::PrepareAddressWaypoint() {
  MapUnitsToRadians(point_, record_.position.latitude, record_.position.longitude);
  // The address's height where the map has elevation data there (heights
  // above the geoid, as the record keeps them); else the present
  // position's, as a point marked on the map takes it (never a made-up 0).
  float metres = 0;
  // The elevation lookup and MapPointDegrees take the vertical coordinate with the opposite sign
  // to point_, hence the minus here and below.
  if (GetElevationAtMapPoint(point_.x, -point_.y, metres) != 0) {
    record_.position.height = metres;
  } else {
    // A scratch record is initialised at the point and only its height taken, so the defaults it
    // brings do not overwrite record_.
    NewWaypointRecord atPoint{};
    const MapPointDegrees point{point_.x, -point_.y};
    InitNewWaypointRecord(atPoint, &point);
    record_.position.height = atPoint.position.height;
  }
  char message[kAddressMessageChars + 1];
  ComposeAddressMessage(block_.number, street_, sideA_, sideB_, hasSecondSide_, message);
  // The message is the waypoint's text in the language, made of the map's
  // names.
  CopyCut(record_.message, sizeof record_.message, gui::SingleByteTextIn(message).c_str(), kAddressMessageChars);
  record_.hasMessage = 1;
}

void StreetAddressScreen::OpenMarkScreen() {
  // The mark screen's position block is in the display datum.
  PositionFix position = record_.position;
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, position.latitude, position.longitude);
  // All that the mark screen needs is copied out before Destroy, since record_ belongs to this
  // screen.
  const std::string title = GetUiMessage(text::kMark), message = record_.message, name = record_.name;
  const uint16_t icon = record_.icon;
  Destroy();
  OpenScreen(WaypointMarkScreen::WaypointMarkScreenFor(title.c_str(), message.c_str(), name.c_str(), icon, position));
}

void StreetAddressScreen::Answer() {
  // The temporary slot is cleared before the new address is stored in it.
  WaypointStore::Delete(kAnsweredMapObjectWaypoint);
  // Leading blanks of the number go: "  12" and "MAIN ST" give "12 MAIN ST".
  const std::string name = gui::SingleByteTextIn(WithoutLeadingBlanks(block_.number) + " " + street_);
  double latitude = record_.position.latitude, longitude = record_.position.longitude;
  ConvertDatum(kWgs84ToDatum, ReadSetting(setting::PrimaryDatum), 1, latitude, longitude);
  if (StoreCoordinateWaypoint(kAnsweredMapObjectWaypoint, latitude, longitude, name.c_str()) < 0) {
    // When storing fails the user sees the box and the screen closes without sending an answer.
    ShowErrorBox(GetUiMessage(text::kRouteMemoryFull), this, kBoxUntilKey);
    Destroy();
    return;
  }
  gui::GuiMessage answer(kMsgWaypointChosen, 0);
  // The slot travels in the message's word; the parameter stays 0.
  answer.word = uintptr_t(kAnsweredMapObjectWaypoint);
  // Closing first makes the window beneath the top one, so the answer reaches the screen that
  // asked.
  Destroy();
  DeliverToTopWindow(answer);
}

void StreetAddressScreen::MarkClicked() {
  // The name is made first because the mark screen is given it. On a non-zero result nothing is
  // opened, and closePending_ closes this screen the next time it gains the focus.
  if (MakeNextWaypointName(record_, this, GetUiMessage(text::kAdrs)) != 0) {
    closePending_ = 1;
    return;
  }
  PrepareAddressWaypoint();
  if (purpose_ == kPurposeNearestReference) return Answer();
  OpenMarkScreen();
}

void StreetAddressScreen::ViewClicked() {
  PrepareAddressWaypoint();
  // Coming back from the map puts the focus on View again, through the focus-gained branch of
  // Message.
  focusTarget_ = viewButton_;
  OpenScreen(new (std::nothrow) MapPositionScreen(gui::SingleByteTextIn(street_).c_str(), float(record_.position.latitude),
                                                  float(record_.position.longitude), 1, group_ == 0 ? 1 : 0, 0));
}

// Down runs number, street, Mark and round to the number; Up runs the other way. Without a street
// the buttons are left out and the two fields alternate. From View, Up and Down act as from Mark,
// while Left and Right both swap the two buttons.
void StreetAddressScreen::MoveFocus(int key) {
  gui::GuiWidget* focus = FocusedWidget();
  gui::GuiWidget* next = nullptr;
  const bool chosen = streetChosen_ != 0;
  if (key == gui::kKeyDown) {
    if (focus == numberField_) next = streetDisplay_;
    else if (focus == streetDisplay_) next = chosen ? static_cast<gui::GuiWidget*>(markButton_) : numberField_;
    else if (focus == markButton_ || focus == viewButton_) next = numberField_;
  } else if (key == gui::kKeyUp) {
    if (focus == numberField_) next = chosen ? static_cast<gui::GuiWidget*>(markButton_) : streetDisplay_;
    else if (focus == streetDisplay_) next = numberField_;
    else if (focus == markButton_ || focus == viewButton_) next = streetDisplay_;
  } else if (focus == markButton_) {
    next = viewButton_;
  } else if (focus == viewButton_) {
    next = markButton_;
  }
  if (next != nullptr) {
    FocusOn(next);
    Redraw();
  }
}

int StreetAddressScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained:
      // The order of these tests matters: a pending close wins over all else, then the first
      // opening of the list, then the wait for its answer, and only then normal focus handling.
      if (closePending_ != 0) {
        Destroy();
        return 0;
      }
      if (streetListPending_ != 0) {
        // The flag is cleared before the list opens, so the focus coming back from it does not
        // open it again.
        streetListPending_ = 0;
        OpenStreetList();
        return 0;
      }
      if (streetChosen_ == 0) {
        // The list's answer reaches this screen only after the focus came
        // back: decide once the messages of that moment are through.
        if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
          queue->Push(gui::GuiMessage(kMsgListCancelled, 0, this, this));
        return 0;
      }
      {
        const int result = TitledScreen::Message(message);
        // The base class handles the focus first, and then it is moved to the remembered widget,
        // which would otherwise be overridden.
        FocusOn(focusTarget_);
        return result;
      }
    case kMsgListCancelled:
      // The street is tested again, because the list's answer may have arrived while this message
      // was waiting in the queue.
      if (message.source == this && streetChosen_ == 0) {
        Destroy();
        if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->InvalidateAll();
      }
      return 0;
    case kMsgSearchScreenAnswer:
      // If the source is not a name result list the cast gives null and StreetChosenFrom does
      // nothing. The focus then goes to the street unless one was chosen before.
      StreetChosenFrom(dynamic_cast<NameResultScreen*>(message.source));
      focusTarget_ = streetChosen_ != 0 ? static_cast<gui::GuiWidget*>(numberField_) : streetDisplay_;
      FocusOn(focusTarget_);
      Invalidate();
      Redraw();
      return 0;
    case kMsgFieldEdited:
      // Only ENTER in the number field takes the number over; other ways of ending the edit leave
      // the placed point alone.
      if (message.source == numberField_ && message.parameter == gui::kKeyEnter) NumberEntered();
      return 0;
    case kMarkClicked:
      MarkClicked();
      return 0;
    case kViewClicked:
      ViewClicked();
      return 0;
    case gui::kMsgKeyDown:
      break;
    default:
      return TitledScreen::Message(message);
  }
  // Typed characters are passed on here, so that none is taken for one of the key codes below.
  if (gui::IsTypedCharacter(message)) return TitledScreen::Message(message);
  switch (message.parameter) {
    case gui::kKeyDown:
    case gui::kKeyUp:
    case gui::kKeyLeft:
    case gui::kKeyRight:
      MoveFocus(message.parameter);
      return 0;
    case gui::kKeyEnter:
      // On the street, ENTER opens the list again to pick another; elsewhere the key is consumed
      // without effect.
      if (FocusedWidget() == streetDisplay_) OpenStreetList();
      return 0;
    case gui::kKeyMark:
      // Without a street the key opens a plain mark screen that takes nothing from this one. With
      // a street it marks the address through the mark screen, whatever the purpose.
      if (streetChosen_ == 0) {
        OpenScreen(new (std::nothrow) WaypointMarkScreen(GetUiMessage(text::kMark), nullptr));
        return 0;
      }
      if (MakeNextWaypointName(record_, this, GetUiMessage(text::kAdrs)) != 0) {
        closePending_ = 1;
        return 0;
      }
      PrepareAddressWaypoint();
      OpenMarkScreen();
      return 0;
    default:
      return TitledScreen::Message(message);
  }
}

}  // namespace ostrel
