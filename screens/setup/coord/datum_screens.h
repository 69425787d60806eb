// The datum screens of the datum setup.
//
// MapDatumList: the 76 datums of the table by their five-character names in
// one wrapping list (row id = datum index + 2); left and right move a page.
// ENTER is left to the parent (the datum setup screen), which stores the
// index; ESC and the close message go to the parent as ESC.
//
// UserDatumScreen and UserDatumRotationScreen: the two pages of user datum 1
// (primary format) or 2 (secondary). The stored record holds the
// transformation from WGS 84 to the datum; the pages show and take the
// datum-to-WGS 84 values, so every shift, rotation and scale is negated both
// ways. The first page takes the ellipsoid and the shifts (held in single
// precision) and stores them on "Next >" (SaveShifts), refusing an ellipsoid
// no datum can have; the second takes the rotations and the scale and
// stores them on "Done" (Save). ESC leaves a page without storing; the
// pages ignore the device keys.
#pragma once
#include <cstdint>

#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/entry/masked_edit_field.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

class MapDatumList : public TitledScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kRowBase = 2;
  MapDatumList();
  int Message(const gui::GuiMessage& message) override;
  void SetDatumIndex(int index);
  int GetDatumIndex() const { return index_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  gui::GuiVerticalList* list_ = nullptr;
  uint8_t index_ = 0;
};

// The five fields of the first user datum page: axis (id 2), inverse
// flattening (3), delta X, Y, Z (4, 5, 6).
class DatumShiftPanel : public gui::GuiDecoratedWindow {
 public:
  static constexpr uint16_t kAxisId = 2;
  static constexpr uint16_t kInverseFlatteningId = 3;
  static constexpr uint16_t kDeltaXId = 4;
  DatumShiftPanel(int16_t userDatum, bool editStyle);
  int Message(const gui::GuiMessage& message) override;
  MaskedEditField* Field(uint16_t id) const;

 private:
  char text_[5][20] = {};
  MaskedEditField* fields_[5] = {};
};

// What the two pages share: the focus ring of fields and the button.
class UserDatumPage : public TitledScreen {
 public:
  int Message(const gui::GuiMessage& message) override;
  int16_t UserDatum() const { return userDatum_; }
  gui::GuiTextButton* Button() const { return button_; }

 protected:
  explicit UserDatumPage(int16_t userDatum);
  virtual void Click() = 0;
  void SetRing(MaskedEditField* const* fields, int count);
  void Reopen(MaskedEditField* field);
  void Leave();

  int16_t userDatum_;
  gui::GuiTextButton* button_ = nullptr;

 private:
  void Move(int step);
  MaskedEditField* ring_[5] = {};
  int ringCount_ = 0;
};

class UserDatumScreen : public UserDatumPage {
 public:
  static constexpr uint16_t kNextId = 7;
  explicit UserDatumScreen(int16_t userDatum);
  // Reads the page, stores the ellipsoid and shifts and opens the second
  // page; an impossible ellipsoid is refused and its field reopened.
  void SaveShifts();
  DatumShiftPanel* Panel() const { return panel_; }

 protected:
  void Click() override { SaveShifts(); }

 private:
  DatumShiftPanel* panel_ = nullptr;
};

class UserDatumRotationScreen : public UserDatumPage {
 public:
  static constexpr uint16_t kDoneId = 5;
  explicit UserDatumRotationScreen(int16_t userDatum);
  void Save();
  MaskedEditField* Field(int id) const { return id >= 1 && id <= 4 ? fields_[id - 1] : nullptr; }

 protected:
  void Click() override { Save(); }

 private:
  char text_[4][20] = {};
  MaskedEditField* fields_[4] = {};
};

}  // namespace ostrel
