/*
 * Shows the datum table as a list and edits a user datum over two pages, first ellipsoid and
 * shifts, then rotations and scale. Each page fills fixed-width text fields from the stored record
 * and reads them back by character position. Shifts, rotations and scale are shown with the
 * opposite sign to the stored one, so both directions negate. Each save reads the whole record,
 * changes its own part and puts it back; the first page must store before the second is built,
 * because the second starts from the stored record.
 */
#include "screens/setup/coord/datum_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/datum_table.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/digits/digit_readers.h"
#include "frame/base/unit_format_number.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/setup/base/setting_list_page.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"
#include "ui/base/screen_focus.h"
#include "ui/base/standard_fonts.h"
#include "screens/setup/base/setup_styles.h"

namespace ostrel {
namespace {

constexpr uint16_t kEditStyleBit = 0x8000;
constexpr uint16_t kFieldStyle = gui::kFrameSunk | gui::kStyleEditable;
// From right below the page's caption, so that the first field's label has
// its room above the field (a label pushed into the field is hidden by it).
const gui::GuiRect kPanelRect(0, 34, 239, 280);
const gui::GuiRect kButtonRect(68, 284, 170, 314);
constexpr int kFieldLeft = 9;
constexpr int kFieldRight = 230;
constexpr int kFieldHeight = 30;
constexpr int kUserDatumIndex = 71;

// Ellipsoids a datum can have: the Earth's semi-major axis and inverse
// flattening lie well inside these bounds for every reference ellipsoid.
constexpr double kLeastAxis = 6000000.0;
constexpr double kMostAxis = 7000000.0;
constexpr double kLeastInverseFlattening = 100.0;
constexpr double kMostInverseFlattening = 1000.0;

// Format and mask must describe the same layout, since the save code reads digits at fixed
// offsets. "11.3" makes 6378137.000, eleven characters, and its mask has seven digit places, one
// separator and three digit places.
struct FieldSpec {
  TextId label;
  int y;
  const char* format;
  const char* mask;
  uint16_t id;
};

// First page, in table order (axis first).
constexpr FieldSpec kShiftFields[] = {
    {text::kSmAxisMeters, 54, "11.3", "nnnnnnnsnnn", 2},
    {text::kInverseFlattening, 104, "13.9", "nnnsnnnnnnnnn", 3},
    {text::kDeltaXMeters, 154, "+010.4", "tnnnnsnnnn", 4},
    {text::kDeltaYMeters, 204, "+010.4", "tnnnnsnnnn", 5},
    {text::kDeltaZMeters, 254, "+010.4", "tnnnnsnnnn", 6},
};
// Second page.
constexpr FieldSpec kRotationFields[] = {
    {text::kRotationXSec, 60, "+010.6", "tnnsnnnnnn", 1},
    {text::kRotationYSec, 120, "+010.6", "tnnsnnnnnn", 2},
    {text::kRotationZSec, 180, "+010.6", "tnnsnnnnnn", 3},
    {text::kScaleFactorPpm, 240, "+016.12", "tnnsnnnnnnnnnnnn", 4},
};

// Slot 1 is user datum 1; any other number reads slot 2.
DatumRecord ReadUserDatum(int16_t userDatum) {
  DatumRecord record{};
  GetDatum(record, userDatum == 1 ? 1 : 2, kUserDatumIndex);
  return record;
}

// A label right above its field, and the field: the label's bottom on the
// field's top edge (a font too tall for the room above the first field
// keeps the label whole inside the parent). Added in front of the parent's
// other children, so the field added last comes first.
MaskedEditField* AddLabelledField(gui::GuiWidget* parent, const FieldSpec& spec, const char* text, uint16_t style) {
  const gui::GuiFont* font = DefaultTextFont();
  const int labelHeight = font ? int(font->height) : 12;
  // The label normally ends where its field begins: a 16-pixel font with the field at y 54 puts
  // its top at 38. The maximum keeps it from starting above the parent's client area.
  const int labelTop = std::max(spec.y - labelHeight, int(parent->ClientRect().top));
  if (auto* label = new (std::nothrow)
          gui::GuiPrompt(kFieldLeft, labelTop, GetUiMessage(spec.label), 0, kSetupLabelStyle, font)) {
    parent->Add(label, false);
  }
  auto* field = new (std::nothrow) MaskedEditField(gui::GuiRect(kFieldLeft, spec.y, kFieldRight, spec.y + kFieldHeight),
                                                   text, spec.mask, spec.id, style, uint16_t(std::strlen(text)), font);
  if (field) parent->Add(field, false);
  return field;
}

// Adds the terminator at the length the formatter returns, so the buffer needs one byte more than
// the text: 17 for a 16-character scale factor.
void FormatInto(char* text, double value, const char* format) {
  const int width = FormatFixedNumber(value, format, text);
  text[width] = '\0';
}

// "+dddd.dddd": the shift in single precision, as the page keeps it.
float ReadShift(const char* text) {
  // Index 5 is the separator and is skipped: "+0087.5000" gives 87 + 5000 * 0.0001 = 87.5. Any
  // first character but a minus counts as positive.
  const float shift = float(ParseDecimalDigits(text + 1, 4)) + float(ParseDecimalDigits(text + 6, 4)) * 0.0001f;
  return text[0] == '-' ? -shift : shift;
}

// "+dd.dddddd" arc-seconds.
double ReadRotation(const char* text) {
  // "-01.250000" gives 1 + 250000 * 1e-6 = 1.25, then -1.25 for the sign.
  const double rotation = double(ParseDecimalDigits(text + 1, 2)) + double(ParseDecimalDigits(text + 4, 6)) * 1e-6;
  return text[0] == '-' ? -rotation : rotation;
}

}  // namespace

// The datum list.

MapDatumList::MapDatumList() : TitledScreen(GetUiMessage(text::kMapDatum), false) {
  list_ = MakeSettingList(client_, kListId);
  for (int16_t i = 0; i < kDatumCount; ++i) {
    char name[kDatumNameLength + 1] = {};
    GetDatumName(name, i);
    // Pads the name with spaces to its full length. The loop also overwrites the last byte, so the
    // terminator has to be put back after it.
    for (char& c : name) {
      if (c == '\0') c = ' ';
    }
    name[kDatumNameLength] = '\0';
    if (auto* row = new (std::nothrow) gui::GuiTextItem(0, 0, name, uint16_t(kRowBase + i),
                                                        gui::kStyleEnabled | gui::kJustifyLeft | gui::kFrameNone,
                                                        ListRowFont())) {
      list_->AddToEnd(row, false);
    }
  }
  list_->SetScrollMode(gui::kScrollAutoVertical);
  list_->SetSelected(0);
  Add(list_, false);
}

void MapDatumList::SetDatumIndex(int index) {
  // A stored index outside the table keeps the row shown (the first), so
  // ENTER writes a datum that exists.
  gui::GuiWidget* row = index >= 0 && index < kDatumCount ? list_->Find(uint16_t(kRowBase + index)) : nullptr;
  if (!row) row = list_->Current();
  if (!row) return;
  list_->SetSelected(row);
  // Set here as well as by the selection signal, so the index matches the row even if the user
  // never moves.
  index_ = uint8_t(row->Id() - kRowBase);
}

int MapDatumList::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    // The signal carries the row's id, which is the datum index plus kRowBase.
    index_ = uint8_t(message.parameter - kRowBase);
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyLeft) || gui::IsKeyPressed(message, gui::kKeyRight)) {
    // Left and right turn into page keys handed straight to the list, so they scroll by pages
    // instead of rows.
    const int page = message.parameter == gui::kKeyLeft ? gui::kKeyPageUp : gui::kKeyPageDown;
    return list_->Message(gui::GuiMessage(gui::kMsgKeyDown, int16_t(page), list_));
  }
  gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance();
  if (gui::IsKeyPressed(message, gui::kKeyEsc)) {
    gui::GuiMessage esc = message;
    // ESC is queued for the parent instead of being handled here, so this handler returns before
    // the parent acts on it. Without a parent or a queue the key is dropped.
    esc.target = Parent();
    if (queue && esc.target) queue->Push(esc);
    return 0;
  }
  if (message.type == gui::kMsgClose) {
    // A close request becomes an ESC to this window, which then takes the path above to the
    // parent.
    if (queue) queue->Push(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEsc, this));
    return 0;
  }
  return TitledScreen::Message(message);
}

// The shift panel.

DatumShiftPanel::DatumShiftPanel(int16_t userDatum, bool editStyle) : GuiDecoratedWindow(kPanelRect, 0, gui::kFrameNone) {
  SetColor(kColorNormalBack, gui::kColorDarkGray);
  const DatumRecord record = ReadUserDatum(userDatum);
  FormatInto(text_[0], record.semiMajorAxis, kShiftFields[0].format);
  // The record keeps the flattening and the page shows its inverse: 0.0034 appears as
  // 294.117647059. A zero flattening is shown as zero instead of being divided by.
  FormatInto(text_[1], record.flattening != 0.0 ? 1.0 / record.flattening : 0.0, kShiftFields[1].format);
  const double shifts[3] = {record.dx, record.dy, record.dz};
  // A stored dx of -87 appears as +0087.0000, and SaveShifts negates it again. Going through float
  // gives the precision that ReadShift returns.
  for (int i = 0; i < 3; ++i) FormatInto(text_[2 + i], double(-float(shifts[i])), kShiftFields[2 + i].format);
  const uint16_t style = uint16_t(kFieldStyle | (editStyle ? kEditStyleBit : 0));
  // Built from the inverse flattening on, the axis last.
  for (int k : {1, 2, 3, 4, 0}) fields_[k] = AddLabelledField(this, kShiftFields[k], text_[k], style);
}

MaskedEditField* DatumShiftPanel::Field(uint16_t id) const {
  // The id minus kAxisId is the index, so the ids in kShiftFields must stay consecutive and in
  // table order. The result is null for an id outside the five and for a field that could not be
  // allocated.
  return id >= kAxisId && id < kAxisId + 5 ? fields_[id - kAxisId] : nullptr;
}

int DatumShiftPanel::Message(const gui::GuiMessage& message) {
  // Finished edits, global keys and key 12 are queued for the page, which owns the order of the
  // fields. Typed characters are left out, since their codes could equal those of keys.
  const bool handOn = message.type == kMsgFieldEdited ||
                      (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message) &&
                       (IsGlobalKey(message.parameter) || message.parameter == 12));
  if (handOn && Parent()) {
    gui::GuiMessage copy = message;
    copy.target = Parent();
    if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(copy);
    return 0;
  }
  // The page moves the focus and leaves with ESC.
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message) && Parent() &&
      (message.parameter == gui::kKeyUp || message.parameter == gui::kKeyDown || message.parameter == gui::kKeyEsc)) {
    // Called directly, not queued. ESC makes the page destroy itself during this call, so nothing
    // should be done with the panel after it.
    return Parent()->Message(message);
  }
  return GuiDecoratedWindow::Message(message);
}

// The pages.

UserDatumPage::UserDatumPage(int16_t userDatum) : TitledScreen(GetUiMessage(text::kUserDatum), false), userDatum_(userDatum) {}

// Fields that could not be allocated are skipped, so the ring has no gaps and its entries can be
// used without a null test. At most five are taken, which leaves the sixth stop in Move for the
// button.
void UserDatumPage::SetRing(MaskedEditField* const* fields, int count) {
  ringCount_ = 0;
  for (int i = 0; i < count && i < 5; ++i) {
    if (fields[i]) ring_[ringCount_++] = fields[i];
  }
}

void UserDatumPage::Move(int step) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  gui::GuiWidget* stops[6] = {};
  int count = 0;
  for (int i = 0; i < ringCount_; ++i) stops[count++] = ring_[i];
  if (button_) stops[count++] = button_;
  if (count == 0) return;
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (stops[i] == desktop->Focus()) at = i;
  }
  // Adding count keeps the remainder from going negative: with six stops, going up from stop 0
  // gives (0 - 1 + 6) % 6 = 5, the button. When the focus is on none of the stops, either
  // direction starts at the first.
  const int next = at < 0 ? 0 : (at + step + count) % count;
  desktop->SetFocus(stops[next]);
}

void UserDatumPage::Reopen(MaskedEditField* field) {
  // The box comes first, then the rejected field takes the focus and goes back into editing, so
  // the user can correct the value at once. The save functions return right after this, with
  // nothing stored.
  ShowErrorBox(GetUiMessage(text::kInvalidValue), this, kBoxUntilKey);
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->SetFocus(field);
  field->BeginEdit();
}

void UserDatumPage::Leave() {
  Destroy();
  FocusTopWindow();
}

int UserDatumPage::Message(const gui::GuiMessage& message) {
  if (button_ && message.type == gui::SignalTypeOf(button_->Id(), gui::kSignalClicked)) {
    Click();
    return 0;
  }
  if (message.type == kMsgFieldEdited) {
    // An edit that ended with ESC keeps the focus on its field; any other ending moves on to the
    // next stop.
    if (message.parameter != gui::kKeyEsc) Move(1);
    return 0;
  }
  if (message.type == gui::kMsgFocusGained) {
    // The base class handles the focus first. Only if it then rests on neither the button nor a
    // ring field is it moved to the first field, so a field already chosen is not lost.
    const int result = TitledScreen::Message(message);
    gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
    if (desktop && ringCount_ > 0) {
      bool inRing = desktop->Focus() == button_;
      for (int i = 0; i < ringCount_; ++i) inRing = inRing || desktop->Focus() == ring_[i];
      if (!inRing) desktop->SetFocus(ring_[0]);
    }
    return result;
  }
  if (message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message)) {
    switch (message.parameter) {
      case gui::kKeyDown: Move(1); break;
      case gui::kKeyUp: Move(-1); break;
      case gui::kKeyEsc: Leave(); break;
      default: break;  // the device keys included
    }
    // Every key that is not a typed character stops here, so the base class does not get to act on
    // it.
    return 0;
  }
  return TitledScreen::Message(message);
}

UserDatumScreen::UserDatumScreen(int16_t userDatum) : UserDatumPage(userDatum) {
  panel_ = new DatumShiftPanel(userDatum, true);
  Add(panel_, false);
  button_ = new (std::nothrow) gui::GuiTextButton(kButtonRect, GetUiMessage(text::kNextArrow), kNextId, kSetupButtonStyle, ListRowFont());
  if (button_) AddToEnd(button_, false);
  MaskedEditField* fields[5];
  // The ring follows the ids, axis first, whatever order the panel built the fields in.
  for (int i = 0; i < 5; ++i) fields[i] = panel_->Field(uint16_t(DatumShiftPanel::kAxisId + i));
  SetRing(fields, 5);
}

void UserDatumScreen::SaveShifts() {
  // Starts from the stored record so that the rotations and scale, which this page does not show,
  // survive the save.
  DatumRecord record = ReadUserDatum(userDatum_);
  MaskedEditField* axisField = panel_->Field(DatumShiftPanel::kAxisId);
  MaskedEditField* flatteningField = panel_->Field(DatumShiftPanel::kInverseFlatteningId);
  if (!axisField || !flatteningField) return;
  const char* axisText = axisField->ShownText();
  const char* flatteningText = flatteningField->ShownText();
  // Seven digits, a skipped separator and three decimals: "6378137.250" gives 6378137 + 250 *
  // 0.001.
  const double axis = double(ParseDecimalDigits(axisText, 7)) + double(ParseDecimalDigits(axisText + 8, 3)) * 0.001;
  const double inverse =
      double(ParseDecimalDigits(flatteningText, 3)) + double(ParseDecimalDigits(flatteningText + 4, 9)) * 1e-9;
  if (axis < kLeastAxis || axis > kMostAxis) {
    Reopen(axisField);
    return;
  }
  // Besides rejecting impossible ellipsoids, this bound guarantees that the division for the
  // flattening below never has a zero divisor.
  if (inverse < kLeastInverseFlattening || inverse > kMostInverseFlattening) {
    Reopen(flatteningField);
    return;
  }
  float shifts[3] = {};
  for (int i = 0; i < 3; ++i) {
    MaskedEditField* field = panel_->Field(uint16_t(DatumShiftPanel::kDeltaXId + i));
    // All shifts are read before the record is touched, so a missing field leaves the stored datum
    // as it was.
    if (!field) return;
    shifts[i] = ReadShift(field->ShownText());
  }
  record.flattening = 1.0 / inverse;
  record.semiMajorAxis = axis;
  record.dx = -double(shifts[0]);
  record.dy = -double(shifts[1]);
  record.dz = -double(shifts[2]);
  // Stored before the rotation page is built, because that page reads the record back and later
  // writes it whole; the other order would lose these shifts.
  UserDatumStore::Put(record, userDatum_);
  Destroy();
  OpenScreen(new (std::nothrow) UserDatumRotationScreen(userDatum_));
}

UserDatumRotationScreen::UserDatumRotationScreen(int16_t userDatum) : UserDatumPage(userDatum) {
  const DatumRecord record = ReadUserDatum(userDatum);
  // Signs are flipped for display, as on the shift page, and Save flips them back.
  const double values[4] = {-record.rx, -record.ry, -record.rz, -record.scalePpm};
  // Built from the last field to the first, because AddLabelledField puts each one in front of the
  // others.
  for (int i = 3; i >= 0; --i) {
    FormatInto(text_[i], values[i], kRotationFields[i].format);
    fields_[i] = AddLabelledField(this, kRotationFields[i], text_[i], kFieldStyle | kEditStyleBit);
  }
  button_ = new (std::nothrow) gui::GuiTextButton(kButtonRect, GetUiMessage(text::kDone), kDoneId, kSetupButtonStyle, ListRowFont());
  if (button_) AddToEnd(button_, false);
  SetRing(fields_, 4);
}

void UserDatumRotationScreen::Save() {
  // Read again, not carried over from the constructor, so that the axis, flattening and shifts in
  // the store are kept.
  DatumRecord record = ReadUserDatum(userDatum_);
  double rotations[3] = {};
  for (int i = 0; i < 3; ++i) {
    // A missing field ends the save with nothing stored and the page still open.
    if (!fields_[i]) return;
    rotations[i] = ReadRotation(fields_[i]->ShownText());
  }
  if (!fields_[3]) return;
  const char* scaleText = fields_[3]->ShownText();
  // Parsing starts after the sign, so empty text needs its own case: there is nothing to read
  // beyond its terminator.
  const double scale = scaleText[0] != '\0' ? std::strtod(scaleText + 1, nullptr) : 0.0;
  record.rx = -rotations[0];
  record.ry = -rotations[1];
  record.rz = -rotations[2];
  // The digits were read without their sign, so the negation is a choice of branch:
  // "-02.500000000000" is stored as 2.5 and "+02.500000000000" as -2.5.
  record.scalePpm = scaleText[0] == '-' ? scale : -scale;
  UserDatumStore::Put(record, userDatum_);
  Leave();
}

}  // namespace ostrel
