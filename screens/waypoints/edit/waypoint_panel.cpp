#include "screens/waypoints/edit/waypoint_panel.h"

#include "frame/language/font_roles.h"
#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "geodesy/entry/position_entry.h"
#include "navigation/format/unit_format_distance.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "mapdb/config/icons/waypoint_icon_set.h"
#include "navigation/stores/waypoint_icon_table.h"
#include "ui/screen/basic_screen.h"
#include "ui/base/program_messages.h"

namespace ostrel {
namespace {

const gui::GuiRect kPanelRect(0, 40, 238, 280);
const gui::GuiRect kLocationRect(9, 102, 230, 156);
const gui::GuiRect kMessageRect(9, 226, 230, 280);
const gui::GuiRect kElevationRect(9, 176, 230, 206);
// Name and icon start low enough for their labels above them to lie wholly
// on the panel, accents included.
const gui::GuiRect kNameRect(60, 56, 230, 82);
const gui::GuiRect kIconRect(9, 56, 46, 82);
constexpr uint16_t kEditable = gui::kStyleEnabled;
constexpr uint16_t kLabelStyle = 0x4041;      // no background, left, no frame
constexpr uint16_t kLocationStyle = 0x0008;   // sunk frame
constexpr uint16_t kMessageStyle = 0x0408;    // word wrap, sunk frame
constexpr uint16_t kElevationStyle = 0x0148;  // editable, left, sunk frame
constexpr uint16_t kNameStyle = 0x0048;       // left, sunk frame
constexpr uint16_t kIconStyle = 0x0088;       // centred, sunk frame
constexpr uint16_t kMessageLimit = 32;
constexpr uint16_t kElevationLength = 9;

uint16_t FieldStyle(uint16_t style, bool editable) { return editable ? uint16_t(style | kEditable) : style; }

}  // namespace

WaypointPanel::WaypointPanel(const PositionFix& position, const char* message, const char* name, uint16_t icon,
                             bool editable)
    : GuiDecoratedWindow(kPanelRect, 0, gui::kFrameNone) {
  type_ = kTypeWaypointForm;
  SetColor(kColorNormalBack, gui::kColorDarkGray);

  location_ = new LocationField(kLocationRect, position.latitude, position.longitude, editable, kEntryFormat1,
                                FieldStyle(kLocationStyle, editable));
  AddToEnd(location_, false);
  AddLabel(text::kLocation, kLocationRect);

  // The forms change the texts later: the fields keep copies of their own.
  message_ = new TextPanel(kMessageRect, 0, FieldStyle(kMessageStyle | gui::kStyleOwnText, editable),
                           message ? message : "", kMessageLimit);
  AddToEnd(message_, false);
  AddLabel(text::kMessage, kMessageRect);

  FormatElevationEntry(position.height, elevationText_, elevationMask_);
  elevation_ = new MaskedEditField(kElevationRect, elevationText_, elevationMask_, kElevationId,
                                   FieldStyle(kElevationStyle, editable), kElevationLength);
  AddToEnd(elevation_, false);
  AddLabel(text::kElevation, kElevationRect);

  name_ = new gui::GuiPrompt(kNameRect, name ? name : "", 0,
                             FieldStyle(kNameStyle | gui::kStyleOwnText, editable));
  AddToEnd(name_, false);
  AddLabel(text::kName, kNameRect);

  icon_ = new gui::GuiBitmapPrompt(kIconRect, GetWaypointIconBitmap(icon), kIconId, FieldStyle(kIconStyle, editable));
  AddToEnd(icon_, false);
  AddLabel(text::kIcon, kIconRect);
}

// The label sits on the panel just above the field's top-left corner, in
// the small label font.
void WaypointPanel::AddLabel(TextId message, const gui::GuiRect& field) {
  const gui::GuiFont* font = SlotFont(gui::BuiltInFontId::kArial11);
  const int height = gui::FontHeight(font);
  auto* label = new gui::GuiPrompt(field.left, field.top - height - 1, GetUiMessage(message), 0, kLabelStyle, font);
  label->SetColor(kColorNormalText, gui::kColorWhite);
  AddToEnd(label, false);
}

int WaypointPanel::Message(const gui::GuiMessage& message) {
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  const gui::GuiWidget* focus = desktop ? desktop->Focus() : nullptr;
  if (message.type == gui::kMsgPointerUp && focus && (focus == name_ || focus == icon_)) {
    if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
      queue->Push(gui::GuiMessage(gui::kMsgKeyDown, gui::kKeyEnter));
    return 0;
  }
  const bool formKey =
      IsKeyDown(message) && (IsGlobalKey(message.parameter) || message.parameter == gui::kKeyClose);
  if (formKey || message.type == kMsgFieldEdited) {
    gui::GuiMessage copy = message;
    copy.target = parent_;
    if (parent_)
      if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(copy);
    return 0;
  }
  // The form moves the focus between the fields by its own table.
  if (IsKeyDown(message) && (message.parameter == gui::kKeyUp || message.parameter == gui::kKeyDown))
    return gui::GuiWidget::Message(message);
  return GuiDecoratedWindow::Message(message);
}

}  // namespace ostrel
