// The survey settings: site ID, site description, survey mode, antenna
// height with its unit and height type, recording interval, time on site,
// the initialisation of kinematic and stop-and-go occupations (<None>, Bar,
// or a Known control point) and whether the site becomes a control point.
//
// Opened with key 9 from the survey screen between occupations (not in
// static mode). OK stores the settings, and marks the site as a waypoint
// when a fix is available; the screen stays open. ESC leaves (to the
// current navigation page when no survey screen is open).
//
// The pickers (site ID entry, control-point list, description entry and
// chooser) answer with MsgTextEntered (16387); the pending answer says which
// one it was. Values not confirmed with OK are lost, except the times on
// site (kept when their entry is finished), the description order and a
// control-point pick. GUI thread.
#pragma once
#include <cstdint>
#include <string>

#include "frame/texts/text_id.h"
#include "gis/survey/survey_settings.h"
#include "platform/gui/core/gui_bitmap_button.h"
#include "platform/gui/controls/gui_check_box.h"
#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"
#include "ui/widgets/drop_down_field.h"
#include "ui/entry/masked_edit_field.h"

namespace ostrel {

class TextEntryDialog;

// Prepares the survey state when no survey runs: the recording interval and
// the time on site repaired, the times on site and the last site ID taken
// from the settings, a survey that is neither kinematic nor stop-and-go made
// static with the site "????" (once), and the survey-initialised status bit.
void InitSurveyState();
// The form of a typed site ID: digits only (or nothing) as "%04d"; otherwise
// padded to 4 characters with '-' (static) or '0' and cut to 4, upper-cased,
// and every character that is not '?', a letter or a digit made '-' (static)
// or '0'.
std::string NormaliseSiteId(const char* text, int16_t surveyMode);

class SurveySettingsScreen : public gui::GuiDecoratedWindow {
 public:
  enum Field {
    kSiteId,
    kDescription,
    kChooserButton,
    kAntennaHeight,
    kHeightType,
    kInitMode,
    kCheckBox,
    kOk,
    kSurveyMode,
    kUnits,
    kInterval,
    kTimeOnSite,
    kFieldCount,
    kNoField = kFieldCount
  };
  enum Pending : int32_t { kPendingNone = 0, kPendingSiteId = 1, kPendingDescription = 2, kPendingChosen = 53 };

  static constexpr uint16_t kSiteIdId = 1;
  static constexpr uint16_t kDescriptionId = 2;
  static constexpr uint16_t kHeightTypeId = 3;
  static constexpr uint16_t kAntennaHeightId = 4;
  static constexpr uint16_t kTimeOnSiteId = 5;
  static constexpr uint16_t kInitModeId = 6;
  static constexpr uint16_t kOkId = 7;
  static constexpr uint16_t kCheckBoxId = 8;
  static constexpr uint16_t kSurveyModeId = 50;
  static constexpr uint16_t kIntervalId = 51;
  static constexpr uint16_t kUnitsId = 52;
  static constexpr uint16_t kChooserButtonId = 53;

  SurveySettingsScreen();
  ~SurveySettingsScreen() override;

  int Message(const gui::GuiMessage& message) override;

  // The widget of a field, or null when the screen does not show it.
  gui::GuiWidget* FieldWidget(Field field) const;
  // The field that holds the input focus, or kNoField.
  Field FocusedField() const;

  const char* SiteIdText() const { return siteId_; }
  const char* DescriptionText() const { return description_; }
  const char* AntennaText() const { return antennaText_; }
  const char* TimeOnSiteText() const { return timeOnSiteText_; }
  SurveyInitMode InitMode() const { return initMode_; }
  int32_t Mode() const { return mode_; }
  int32_t PendingAnswer() const { return pending_; }
  gui::GuiPrompt* ModeText() const { return modeText_; }
  gui::GuiCheckBox* ControlPointBox() const { return checkBox_; }
  gui::GuiBitmapButton* ChooserButton() const { return chooserButton_; }

 private:
  void AddLabel(int x, int y, TextId message, gui::GuiWidget** keep = nullptr);
  DropDownField* AddChooser(const gui::GuiRect& rect, const DropDownChoice* choices, uint16_t rows, int value,
                            uint16_t id);
  void BuildInitChooser();
  void RemoveInitChooser();
  void ShowTimeOnSite(bool wanted);
  void UpdateCheckBox();
  void ShowSiteId();
  void ShowDescription();
  void Focus(Field field);
  bool MoveFocus(int key);
  void Enter(Field field);
  void OpenControlPoints();
  void OpenEntry(Pending pending, gui::GuiWidget* window, TextEntryDialog* dialog);
  void TakeResult();
  void ChooseMode(int mode);
  void ChooseInitMode(int init);
  void FinishTimeOnSite();
  void Confirm();
  void Leave();
  int TimeOnSiteFor(SurveyInitMode init) const;
  bool TimeOnSiteWanted() const;
  bool CheckBoxWanted() const;

  char siteId_[16] = {};
  char savedSiteId_[16] = {};
  char description_[22] = {};
  char timeOnSiteText_[16] = {};
  char initName_[16] = {};
  char antennaText_[10] = {};

  gui::GuiPrompt* siteIdDisplay_ = nullptr;
  gui::GuiPrompt* descriptionDisplay_ = nullptr;
  gui::GuiBitmapButton* chooserButton_ = nullptr;
  MaskedEditField* antennaEntry_ = nullptr;
  DropDownField* heightType_ = nullptr;
  DropDownField* units_ = nullptr;
  DropDownField* interval_ = nullptr;
  DropDownField* modeChooser_ = nullptr;
  gui::GuiPrompt* modeText_ = nullptr;
  DropDownField* initChooser_ = nullptr;
  gui::GuiWidget* initLabel_ = nullptr;
  MaskedEditField* timeOnSite_ = nullptr;
  gui::GuiWidget* timeLabel_ = nullptr;
  gui::GuiCheckBox* checkBox_ = nullptr;
  bool checkBoxShown_ = false;
  gui::GuiTextButton* ok_ = nullptr;

  gui::GuiWidget* openWindow_ = nullptr;
  TextEntryDialog* entryDialog_ = nullptr;
  int32_t pending_ = kPendingNone;

  SurveyInitMode initMode_ = kSurveyInitNone;
  int32_t mode_ = kSurveyStatic;
  int32_t chosenInterval_ = kSurveyDefaultInterval;
  int32_t unit_ = 2;
  int32_t chosenHeightType_ = 1;

  // The choice tables point at these texts, which follow the UI language.
  const char* texts_[20] = {};
  DropDownChoice modeChoices_[4] = {};
  DropDownChoice heightTypeChoices_[3] = {};
  DropDownChoice unitChoices_[4] = {};
  DropDownChoice intervalChoices_[8] = {};
  DropDownChoice initChoices_[4] = {};
};

}  // namespace ostrel
