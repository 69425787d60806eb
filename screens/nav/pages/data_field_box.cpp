/*
 * Shows one navigation value as a header prompt above a value prompt, with the height shared out
 * by their fonts. The prompts can belong to the box or to another parent, and Draw paints them
 * only in the first case. In customize mode the header, not the box, is enabled and takes the
 * focus, which is how the walk tells the boxes apart.
 */
#include "screens/nav/pages/data_field_box.h"

#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/nav/menu/nav_field_choices.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

constexpr uint16_t kHeaderStyle = gui::kFrameNone | gui::kJustifyLeft | gui::kStyleOwnText;
constexpr uint16_t kValueStyle = gui::kFrameNone | gui::kJustifyCenter;   // 129

}  // namespace

DataFieldBox::DataFieldBox(const gui::GuiRect& rect, const char* valueText, gui::GuiWidget* parent)
    : GuiWindow(rect, 0, gui::kFrameNone) {
  ClearStatus(gui::kStatusAcceptsFocus);
  gui::GuiWidget* holder = parent ? parent : this;
  const gui::GuiRect client = ClientRect();
  // The even split is only a start: Layout, called once both prompts exist, sets the final
  // heights.
  const int middle = (client.top + client.bottom) / 2;
  headerPrompt_ = new gui::GuiPrompt(gui::GuiRect(client.left, client.top, client.right, middle), "header", 0,
                                     kHeaderStyle, GlobalTextFont());
  headerPrompt_->SetColor(kColorNormalBack, gui::kColorDarkGray);
  headerPrompt_->SetColor(kColorNormalText, gui::kColorWhite);
  holder->Add(headerPrompt_, true);
  valuePrompt_ = new gui::GuiPrompt(gui::GuiRect(client.left, middle + 1, client.right, client.bottom), valueText, 0,
                                    kValueStyle, DataFieldValueFont());
  valuePrompt_->SetColor(kColorNormalText, gui::kColorBlue);
  holder->Add(valuePrompt_, true);
  Layout();
}

void DataFieldBox::Layout() {
  const gui::GuiRect client = ClientRect();
  const int headerHeight = gui::FontHeight(headerPrompt_->Font());
  const int valueHeight = gui::FontHeight(valuePrompt_->Font());
  // Guards the division below against fonts without height.
  if (headerHeight + valueHeight <= 0) return;
  const float share = float(client.bottom - client.top) * float(headerHeight) / float(headerHeight + valueHeight);
  // With rows 0 to 51 and font heights 16 and 32, the share is 51 * 16 / 48 = 17, so the header
  // ends at row 16 and the value starts at 17.
  const int bottom = int(double(share) - 0.5 + double(client.top));
  headerPrompt_->Resize(gui::GuiRect(client.left, client.top, client.right, bottom));
  valuePrompt_->Resize(gui::GuiRect(client.left, bottom + 1, client.right, client.bottom));
}

void DataFieldBox::SetLabelForKind(int32_t kind) {
  // A kind without a label leaves the header's present text in place.
  if (const char* label = NavFieldLabel(kind)) headerPrompt_->SetText(label);
}

void DataFieldBox::SetValueFont(const gui::GuiFont* font) {
  valuePrompt_->SetFont(font);
  // A new font height changes the share of both prompts, so they are laid out again.
  Layout();
}

void DataFieldBox::SetCustomizing(bool on) {
  const uint16_t style = headerPrompt_->Style();
  // Only the enabled bit changes and the other style bits stay. It is set before the focus is
  // moved to the header.
  headerPrompt_->SetStyle(on ? uint16_t(style | gui::kStyleEnabled) : uint16_t(style & ~gui::kStyleEnabled));
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  if (!desktop) return;
  if (on) {
    if (headerPrompt_->IsAttached()) desktop->SetFocus(headerPrompt_);
  } else if (gui::GuiWidget* top = desktop->TopWindow()) {
    desktop->SetFocus(top);
  }
}

void DataFieldBox::Draw() {
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  if (valuePrompt_->Parent() == this) DrawChildren();
  const gui::GuiRect value = valuePrompt_->Rect();
  // The lines come after the children, whose painting could otherwise cover them, and run along
  // the value's left and top edges.
  scope.Display().Line(value.left, value.top, value.left, value.bottom, gui::kColorGray);
  scope.Display().Line(value.left, value.top, value.right, value.top, gui::kColorGray);
}

}  // namespace ostrel
