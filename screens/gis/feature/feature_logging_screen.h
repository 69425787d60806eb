// FeatureLoggingScreen: one feature entry of the open job, full screen. The
// caption shows the job name, the first line the feature type, then the
// list of attribute values (ENTER edits the selected one), a panel of three
// status lines (logging state; length, perimeter or time on point; area),
// the "Num Sat" and "PDOP" boxes of the current fix and two buttons.
//
// Editable (the open feature, or a logged feature reopened for editing):
// Options/Log and Done. View-only (a logged feature picked on the map):
// Goto and Edit; ESC closes it. Key 5 closes it in both modes, key 8 opens
// the context menu; other keys are ignored.
//
// The list is rebuilt whenever the screen gains the focus, so values that
// the attribute screens changed show when they close; the measurements and
// the fix boxes follow every periodic tick. The screen holds the job model
// lock only while it reads or changes the job, never while a box, question
// or dialog runs.
#pragma once
#include <cstdint>

#include "gis/job/job_document.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "screens/nav/pages/data_field_box.h"
#include "ui/entry/text_entry_dialog.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

class FeatureLoggingScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kDoneId = 4;
  static constexpr uint16_t kOptionsId = 5;  // reads "Log" while a reopened feature waits to log
  static constexpr uint16_t kGotoId = 6;
  static constexpr uint16_t kEditId = 7;
  // The signal Done posts to the screen itself to go on to the next grid
  // point once the question has been answered.
  static constexpr uint16_t kNextGridPointId = 8;
  static constexpr int kStatusLines = 3;

  // The caller adds the screen to the desktop.
  FeatureLoggingScreen(FeatureEntry* entry, bool editable);

  int Message(const gui::GuiMessage& message) override;

  // Status line 1 and the attribute list from the job as it is now (the
  // previous row stays selected), then the measurements.
  void RebuildAttributeList();
  // Status lines 2 and 3: length or perimeter and area, or the time on
  // point of a point being logged.
  void UpdateMeasurements();
  // The satellite count and PDOP of the current fix.
  void UpdateFixBoxes();

  FeatureEntry* Entry() const { return entry_; }
  bool IsEditable() const { return editable_; }
  int CurrentAttribute() const { return currentAttribute_; }
  int AttributeCount() const { return attributeCount_; }
  gui::GuiVerticalList* List() const { return list_; }
  gui::GuiPrompt* TypeNameLine() const { return typeName_; }
  gui::GuiPrompt* StatusLine(int line) const { return status_[line]; }
  gui::GuiWindow* StatusPanel() const { return panel_; }
  DataFieldBox* SatelliteBox() const { return fixBoxes_.Satellites(); }
  DataFieldBox* PdopBox() const { return fixBoxes_.Pdop(); }
  gui::GuiTextButton* Button(uint16_t id) const;

 private:
  void EditCurrentAttribute();
  void TakeEnteredText();
  void OptionsOrLog();
  void GotoShownFeature();
  void EditShownFeature();
  void Done();
  void NextGridPoint();
  bool ShowsOpenFeature() const;
  // The shown entry, or null once it has left the job.
  FeatureEntry* ShownEntry();

  FeatureEntry* entry_;
  bool editable_;
  int32_t currentAttribute_ = 0;
  int32_t attributeCount_ = 0;
  gui::GuiVerticalList* list_ = nullptr;
  // The text dialog of the attribute being edited, while it is open.
  TextEntryDialog* dialog_ = nullptr;
  int32_t dialogAttribute_ = -1;
  gui::GuiPrompt* typeName_ = nullptr;
  gui::GuiWindow* panel_ = nullptr;
  gui::GuiPrompt* status_[kStatusLines] = {};
  FixBoxes fixBoxes_;
  char line2_[32] = {};
  char line3_[64] = {};
};

}  // namespace ostrel
