/*
 * Shows a position as one or two masked lines in the chosen grid format and runs their editing as
 * a single entry. Outside an entry the field holds the focus and its lines pass ENTER and taps to
 * it as a posted key. BeginEdit opens the first line, LineEdited steps to the second or parses the
 * texts, and a good position is written back to the lines and reported to the parent. The steps
 * are linked by messages on the queue, so the order in which the entry flags change matters.
 */
#include "screens/waypoints/edit/location_field.h"

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/entry/position_entry.h"
#include "geodesy/grids/grid_types.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "screens/setup/coord/hemisphere_popup.h"
#include "ui/screen/basic_screen.h"
#include "ui/dialogs/message_box.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

constexpr uint16_t kLineStyle = 0x41;
constexpr uint16_t kLineWidth = 20;
constexpr int kLineLeft = 9;
constexpr int kLine1Top = 4;
constexpr int kLine2Top = 28;

void Post(const gui::GuiMessage& message) {
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(message);
}

void SetFocus(gui::GuiWidget* widget) {
  if (gui::GuiDesktop* desktop = gui::GuiDesktop::Instance()) desktop->SetFocus(widget);
}

// A line of the field: outside an entry, ENTER and taps on it start the
// field's entry (the hemisphere question included) instead of its own edit.
class LocationLine : public MaskedEditField {
 public:
  LocationLine(LocationField* field, int x, int y, const char* text, const char* mask, uint16_t id, uint16_t style)
      : MaskedEditField(x, y, text, mask, id, style, kLineWidth, nullptr), field_(field) {
    // The grid writes the lines as the pages show them, leading zeros
    // included; a line ended with ESC, or waiting for the other line, keeps
    // them too.
    KeepLeadingZeros();
  }

  void SetEntryActive(bool active) { entryActive_ = active; }

  // The flag set by BeginEdit decides who gets ENTER: outside an entry it is posted to the field,
  // during one it reaches the base class, which edits the line. Without the flag, the ENTER that
  // LineEdited posts to the second line would bounce back to the field.
  int Message(const gui::GuiMessage& message) override {
    const bool starts = message.type == gui::kMsgPointerUp || gui::IsKeyPressed(message, gui::kKeyEnter);
    if (!entryActive_ && !IsEditing() && starts) {
      Post(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter, field_));
      return 0;
    }
    return MaskedEditField::Message(message);
  }

 private:
  LocationField* field_;
  bool entryActive_ = false;
};

// Any format other than kEntryFormat1 uses the secondary grid setting.
int32_t GridTypeOf(int32_t format) {
  return ReadSetting(format == kEntryFormat1 ? setting::PrimaryGridType : setting::SecondaryGridType);
}

}  // namespace

// The popup runs modally, so the setting is written before the caller goes on. Any result other
// than the north button stores 1. Without a desktop the setting stays as it was.
void AskUtmHemisphere() {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  auto* popup = new HemispherePopup;
  desktop->Add(popup, true);
  int clicked = 0;
  popup->RunModal(&clicked);
  WriteSetting(setting::UtmHemisphere, int32_t{clicked == kHemisphereNorthId ? 0 : 1});
}

LocationField::LocationField(const gui::GuiRect& rect, double latitude, double longitude, bool editable,
                             int32_t format, uint16_t style)
    : GuiDecoratedWindow(rect, 0, style),
      latitude_(latitude),
      longitude_(longitude),
      format_(format),
      editable_(editable ? 1 : 0) {
  type_ = kTypeLocationField;
  SetStatus(gui::kStatusAcceptsFocus);
  BuildLines();
  Highlight(false);
}

// The first call creates the lines; later calls only replace text and mask, so pointers to the
// lines stay valid. A second line is created once a format needs it, which is why line2_ can be
// null elsewhere.
void LocationField::BuildLines() {
  BuildGridEntryFields(latitude_, longitude_, text1_, text2_, mask1_, mask2_, lineCount_, format_);
  const uint16_t style = editable_ ? uint16_t(kLineStyle | gui::kStyleEnabled) : kLineStyle;
  const int left = rect_.left + kLineLeft;
  if (!line1_) {
    line1_ = new LocationLine(this, left, rect_.top + kLine1Top, text1_, mask1_, 1, style);
    AddToEnd(line1_, false);
  } else {
    line1_->SetTextAndMask(text1_, mask1_);
  }
  if (lineCount_ < 2) return;
  if (!line2_) {
    line2_ = new LocationLine(this, left, rect_.top + kLine2Top, text2_, mask2_, 2, style);
    AddToEnd(line2_, false);
  } else {
    line2_->SetTextAndMask(text2_, mask2_);
  }
}

void LocationField::Refresh(int32_t format) {
  format_ = format;
  BuildLines();
  Redraw();
}

void LocationField::Highlight(bool on) {
  const gui::GuiColor back = on ? gui::kColorBlue : gui::kColorWhite;
  const gui::GuiColor text = on ? gui::kColorWhite : gui::kColorBlack;
  SetColor(kColorNormalBack, back);
  for (MaskedEditField* line : {line1_, line2_}) {
    if (!line) continue;
    line->SetColor(kColorNormalBack, back);
    line->SetColor(kColorNormalText, text);
  }
  Redraw();
}

void LocationField::BeginEdit() {
  if (!editable_ || !line1_) return;
  if (GridTypeOf(format_) == grid_type::kUtm) {
    // Message changes the highlight only while this status is set, so focus changes during the
    // popup leave the colours alone.
    ClearStatus(gui::kStatusAcceptsFocus);
    AskUtmHemisphere();
    SetStatus(gui::kStatusAcceptsFocus);
  }
  // Set before the first line gets the focus, so that keys reach the line's own edit. The cast
  // holds because BuildLines creates both lines as LocationLine.
  for (MaskedEditField* line : {line1_, line2_})
    if (line) static_cast<LocationLine*>(line)->SetEntryActive(true);
  Highlight(false);
  SetFocus(line1_);
  line1_->BeginEdit();
  editing_ = 1;
}

// Runs when a line reports its edit as finished. With two lines, editing_ is 1 after the first, so
// the second is opened and the flag cleared; the next call then finds 0 and parses both. With one
// line the first call parses at once.
void LocationField::LineEdited() {
  if (editing_ && lineCount_ == 2 && line2_) {
    SetFocus(line2_);
    Post(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter, line2_));
    editing_ = 0;
    return;
  }
  editing_ = 0;
  const char* second = line2_ ? line2_->Text() : "";
  // A result of 0 means the texts give no position. The whole entry then starts again at the first
  // line, with the hemisphere question for UTM, and the lines are not rewritten from the old
  // position.
  if (ParseGridEntryFields(latitude_, longitude_, line1_->Text(), second, format_) == 0) {
    ShowErrorBox(GetUiMessage(text::kInvalidLocation), this, kBoxUntilKey);
    BeginEdit();
    return;
  }
  // From here ENTER and taps on a line go to the field again, so the next entry starts through it.
  for (MaskedEditField* line : {line1_, line2_})
    if (line) static_cast<LocationLine*>(line)->SetEntryActive(false);
  // Written again from the position read back, the lines show it as the
  // grid writes it, as before the entry and as the pages do.
  BuildLines();
  SetFocus(this);
  Highlight(true);
  // The parent hears of the edit only after a successful parse, with the field as the source of
  // the message.
  if (parent_) {
    gui::GuiMessage done(kMsgFieldEdited, gui::kKeyEnter, parent_, this);
    Post(done);
  }
}

int LocationField::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusGained:
    case gui::kMsgFocusLost:
      if (HasStatus(gui::kStatusAcceptsFocus)) Highlight(message.type == gui::kMsgFocusGained);
      // The field keeps the focus itself; its lines take it only for an entry.
      return gui::GuiWidget::Message(message);
    case gui::kMsgPointerUp:
      Post(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter, this));
      return 0;
    case kMsgFieldEdited:
      // Only the field's own lines advance the entry; the same message from another source goes to
      // the base class.
      if (message.source == line1_ || message.source == line2_) {
        LineEdited();
        return 0;
      }
      break;
    case gui::kMsgKeyDown:
      // Global keys and the close key are posted on to the parent with a changed target. Typed
      // characters are excluded first, so one that shares a code with such a key is not taken for
      // it.
      if (!gui::IsTypedCharacter(message) && (IsGlobalKey(message.parameter) || message.parameter == gui::kKeyClose)) {
        gui::GuiMessage copy = message;
        copy.target = parent_;
        if (parent_) Post(copy);
        return 0;
      }
      // The form moves between its fields with the arrows; the field's
      // lines are not stops of their own.
      return gui::GuiWidget::Message(message);
    default:
      break;
  }
  return GuiDecoratedWindow::Message(message);
}

}  // namespace ostrel
