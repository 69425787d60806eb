// The two parameter pages of the user grid wizard, children of the wizard,
// editing the wizard's working copy (UserGridWorkingCopy).
//
// First page (UserGridOriginPage): the angles the projection and variant
// ask for, in degrees, minutes and seconds with five decimals (origin,
// standard parallels, the points of an oblique Mercator line, its azimuth),
// and "Next >". Second page (UserGridScalePage): scale factor (not for
// Lambert with two parallels), unit factor, false easting and northing in
// user units, "< Back" and "Done".
//
// A value is tested when the user leaves its field downwards or ends its
// editing with ENTER: a refused one shows "Invalid$value" and reopens the
// field; an accepted one is written to the working copy at once and the
// focus moves on to the next field (editing at once when it came from
// editing). Up moves back without a test. The buttons test every field of
// the page in order before the step is handed to the wizard. ESC closes
// the wizard without storing.
#pragma once
#include <cstdint>

#include "frame/texts/text_id.h"
#include "geodesy/grids/user_grid_record.h"
#include "platform/gui/controls/gui_text_button.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

class UserGridPage : public TitledScreen {
 public:
  static constexpr int kMaxFields = 5;
  static constexpr uint16_t kNextId = 6;
  static constexpr uint16_t kBackId = 7;
  static constexpr uint16_t kDoneId = 8;

  int Message(const gui::GuiMessage& message) override;
  // Gives the first field the focus and starts editing it (the second page
  // without fields: "Done").
  void Start();

  // The field of an id 1..5; null when the page has none.
  MaskedEditField* Field(int id) const;
  gui::GuiTextButton* NextButton() const { return next_; }
  gui::GuiTextButton* BackButton() const { return back_; }
  gui::GuiTextButton* DoneButton() const { return done_; }

 protected:
  UserGridPage();
  // Reads the field's text: true with the value written to the working
  // copy, false when it is refused.
  virtual bool TestField(int id) = 0;
  void AddLabel(TextId message, int x, int y);
  void AddLabelText(const char* text, int x, int y);
  void AddField(int id, int x, int y);
  // The button the field order ends on ("Next >" or "Done").
  gui::GuiWidget* EndButton() const { return next_ ? static_cast<gui::GuiWidget*>(next_) : done_; }

  char text_[kMaxFields][20] = {};
  char mask_[kMaxFields][20] = {};

  gui::GuiTextButton* next_ = nullptr;
  gui::GuiTextButton* back_ = nullptr;
  gui::GuiTextButton* done_ = nullptr;

 private:
  int FocusedFieldId() const;
  int NextFieldId(int id, int step) const;
  void Focus(gui::GuiWidget* widget, bool edit);
  void Reopen(int id);
  // Tests the field; a refused one is reopened. True when accepted.
  bool Check(int id);
  bool CheckAll();
  void MoveDown(int id, bool edit);
  void MoveUp();
  void Step(int16_t step);

  MaskedEditField* fields_[kMaxFields] = {};
};

class UserGridOriginPage : public UserGridPage {
 public:
  UserGridOriginPage();

 protected:
  bool TestField(int id) override;

 private:
  // What the field of an id holds and which test it takes.
  enum class Rule : uint8_t {
    kParse, kNotPole, kNotPoleNorEquator, kLambert2First, kLambert2Second, kLambert1, kAzimuth,
    kTwoPointFirst, kTwoPointSecond,
  };
  struct FieldRole {
    double UserGridRecord::*value = nullptr;
    bool longitude = false;
    Rule rule = Rule::kParse;
  };
  void Place(int id, double UserGridRecord::*value, bool longitude, Rule rule, int x, int y);

  FieldRole roles_[kMaxFields];
};

class UserGridScalePage : public UserGridPage {
 public:
  UserGridScalePage();

 protected:
  bool TestField(int id) override;
};

}  // namespace ostrel
