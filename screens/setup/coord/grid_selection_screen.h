// The grid choice of the two position formats: a full-screen "Coord System"
// list window. First the format list ("Primary" row 45, "Secondary" row 46);
// ENTER on a format replaces it by the grid list of twelve rows, the row of
// that format's stored grid selected. ENTER on a grid writes the grid type at
// once (and, for a national grid, the one datum it works with) and goes on
// to the grid's follow-up lists (precision, zone, lat/lon notation, MGRS or
// USNG precision, MGRS style), each preselected from the stored value, or
// opens the user grid wizard for "User Grid".
//
// The follow-up lists are full-screen list windows on top of this one, owned
// by it: their ENTER and selection signals come here. ESC in one of them
// (16388) writes back every field this screen may write, as they were when
// it opened, and shows the grid list again. The last list's ENTER closes the
// screen, after a note when a national grid's datum stays set. The screen
// saves nothing to MEMORY.DAT: the setup menu does when it closes. The caller
// adds the screen to the desktop.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

// The settings fields the grid screen writes, as one copy.
struct GridSettingsCopy {
  int16_t datum[2] = {};  // primary, secondary
  int32_t grid[2] = {};
  std::array<int32_t, 18> national{};  // PrimaryOsgbPrecision .. SecondarySwedishPrecision
  int32_t mgrsPrecision[2] = {};
  int32_t mgrsStyle[2] = {};

  static GridSettingsCopy Read();
  void Write() const;
};

class GridSelectionScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kFormatListId = 1;
  static constexpr uint16_t kGridListId = 2;
  static constexpr uint16_t kFollowUpListId = 2;
  static constexpr uint16_t kPrimaryRow = 45;
  static constexpr uint16_t kSecondaryRow = 46;
  // Follow-up rows carry this plus the value they write.
  static constexpr uint16_t kValueRowBase = 100;

  enum class FollowUp : uint8_t {
    kNone,
    kPrecision,  // OSGB, Irish, Swiss, Swedish, Finnish
    kGermanZone,
    kGermanPrecision,
    kFrenchZone,
    kFrenchPrecision,
    kNotation,
    kMgrsPrecision,
    kMgrsStyle,
  };

  GridSelectionScreen();
  ~GridSelectionScreen() override;
  int Message(const gui::GuiMessage& message) override;

  bool EditsPrimary() const { return primary_; }
  uint8_t HighlightedRow() const { return highlighted_; }
  gui::GuiVerticalList* FormatList() const { return formatList_; }
  gui::GuiVerticalList* GridList() const { return gridList_; }
  FollowUp OpenFollowUp() const { return followUp_; }
  // The follow-up list window on top of this screen, or null.
  TitledListScreen* FollowUpScreen() const { return followScreen_; }
  gui::GuiVerticalList* FollowUpList() const { return followList_; }
  // The grid row of a stored grid type for a format.
  static uint16_t GridRowOf(int32_t grid, bool primary);

 private:
  void ChooseFormat();
  void ChooseGrid();
  void ChooseFollowUpRow();
  bool OpenList(FollowUp kind, const char* caption, int32_t stored);
  void ReplaceList(FollowUp kind, const char* caption, int32_t stored, bool greyFirst);
  void CloseFollowUp();
  void Cancel();
  void Finish();
  void ShowDatumNote();
  void ShowGridList();
  void SetGrid(int32_t grid);
  void SetDatum(int16_t datum);
  int32_t& NationalValue(int index);

  GridSettingsCopy working_;
  GridSettingsCopy restore_;
  bool primary_ = true;
  bool usng_ = false;
  uint8_t highlighted_ = kPrimaryRow;
  int precisionIndex_ = 0;     // the national word of the plain precision list
  const char* precisionCaption_ = "";
  FollowUp followUp_ = FollowUp::kNone;
  gui::GuiVerticalList* formatList_ = nullptr;
  gui::GuiVerticalList* gridList_ = nullptr;
  bool gridListShown_ = false;
  TitledListScreen* followScreen_ = nullptr;
  gui::GuiVerticalList* followList_ = nullptr;
};

}  // namespace ostrel
