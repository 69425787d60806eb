// The base of the Find By choice lists: a list of rows (id 1) and, for
// every purpose but the Nearest To reference, the "Find By" line whose
// left and right arrows switch between "Nearest To" and "Alphabetical"
// (the FindByMode setting) while a fix is available. A waypoint chosen
// further down (16415) unwinds the lists: each destroys itself and hands
// the answer, with its selected row - 1 as parameter, to the window
// beneath.
#pragma once
#include <cstdint>

#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
class GuiVerticalList;
class GuiWidget;
}  // namespace gui

// What a chosen entry is for.
inline constexpr uint8_t kPurposeRoutePoint = 0;
inline constexpr uint8_t kPurposeGoto = 1;
inline constexpr uint8_t kPurposeBrowse = 4;
inline constexpr uint8_t kPurposeBrowseOther = 5;
inline constexpr uint8_t kPurposeAnswerScreen = 9;
inline constexpr uint8_t kPurposeProjection = 11;
inline constexpr uint8_t kPurposeNearestReference = 12;

inline constexpr int32_t kFindNearest = 0;
inline constexpr int32_t kFindAlphabetical = 1;
inline constexpr uint16_t kFindListId = 1;

// Whether the current fix is valid.
bool HasValidFix();

class FindByListScreen : public TitledScreen {
 public:
  FindByListScreen(const char* title, uint8_t purpose);
  int Message(const gui::GuiMessage& message) override;

  uint8_t Purpose() const { return purpose_; }
  int16_t SelectedRow() const { return selected_; }
  // The mode the "Find By" line shows; -1 without the line.
  int32_t ShownMode() const;
  gui::GuiVerticalList* List() const { return list_; }
  // The text of row id, or null.
  const char* RowText(uint16_t id) const;

 protected:
  void AddRow(const char* text, uint16_t id, const gui::GuiFont* font = nullptr);
  void AddSeparator();
  // Selects the row of that id (the first row when there is none).
  void SelectRow(uint16_t id);

  gui::GuiVerticalList* list_ = nullptr;
  int16_t selected_ = 0;
  uint8_t purpose_;

 private:
  void ShowMode();

  gui::GuiPrompt* modePrompt_ = nullptr;
  int32_t mode_ = kFindNearest;
};

}  // namespace ostrel
