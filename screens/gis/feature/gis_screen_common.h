// What the data-collection screens share: the fix test before logging, the
// message boxes for a missing fix and a job file that cannot be reopened,
// reopening the job file behind the Please-wait popup, the close-job
// question, the two fix boxes, the lists and heading lines, and reading a
// number from an entry field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "platform/gui/core/gui_widget.h"
#include "screens/nav/pages/data_field_box.h"

namespace ostrel {

// The size of the "Num Sat" and "PDOP" texts, terminator included.
inline constexpr size_t kFixBoxTextSize = 10;
// The full-screen screens' rectangle.
inline constexpr gui::GuiRect kFullScreenRect = gui::kScreenRect;
// The styles of the full-screen forms (offset, grid setup, intervals,
// numeric attribute): the form without a frame, its entry fields and its
// lines of text (own copy, on the left, no background, no frame).
inline constexpr uint16_t kGisFormStyle = gui::kFrameNone;
inline constexpr uint16_t kGisFieldStyle = gui::kStyleEnabled | gui::kStyleEditable | gui::kFrameSunk;
inline constexpr uint16_t kGisLineStyle =
    gui::kFrameNone | gui::kJustifyLeft | gui::kStyleOwnText | gui::kStyleTransparent;

// The lists of the screens (rows of the list font, wrapping selection with
// its signal) and their lines of text.
gui::GuiVerticalList* NewGisList(const gui::GuiRect& rect, uint16_t id);
void AddGisListRow(gui::GuiVerticalList* list, uint16_t id, const char* text);
// Puts the row with the id (when there is one) under the highlight; the
// id of the row under it afterwards, or 0 for an empty list.
int SelectGisListRow(gui::GuiVerticalList* list, int id);
// A line of white text in the default font along the top of the screen's
// client area; returns the prompt. `below` receives the client area under
// the line.
gui::GuiPrompt* AddHeadingLine(gui::GuiWidget* screen, const char* text, gui::GuiRect* below = nullptr);

// A line of white text at (x, y) on the screen, in the font.
gui::GuiPrompt* AddWhiteText(gui::GuiWidget* screen, int x, int y, const char* text, const gui::GuiFont* font);
// The keys of the full-screen forms (offset, grid setup): Down and Up move
// the focus to the next or previous widget of `order` (wrapping; the first
// when none of them holds it), ESC closes the form and redraws what lay
// beneath. True when the message was one of them.
bool HandleFormKeys(gui::GuiWidget* form, const gui::GuiMessage& message, std::span<gui::GuiWidget* const> order);

// The "Num Sat" and "PDOP" boxes of the current fix.
class FixBoxes {
 public:
  void Add(gui::GuiWidget* screen, const gui::GuiRect& satellites, const gui::GuiRect& pdop);
  // New texts from the current fix; with redraw the values are redrawn.
  void Update(bool redraw);
  DataFieldBox* Satellites() const { return satellites_; }
  DataFieldBox* Pdop() const { return pdop_; }

 private:
  DataFieldBox* satellites_ = nullptr;
  DataFieldBox* pdop_ = nullptr;
  char satellitesText_[kFixBoxTextSize] = {};
  char pdopText_[kFixBoxTextSize] = {};
};

using gui::IsSignalOf;

// What the feature lists (feature logging, new feature) do alike once the
// screen has taken its own keys: any other key ends here (a typed
// character too), PAGE closing the screen and MENU opening the context
// menu of `menuType`; the selection signal of the list `listId` stores the
// index of its row (the row id less one) in `selected`. True when the
// message was one of them.
bool HandleFeatureListMessage(gui::GuiWidget* screen, const gui::GuiMessage& message, uint16_t listId, int menuType,
                              int32_t& selected);

// The receiver reports a position fix (the screens log nothing without one).
bool HasPositionFix();
// "Position fix$not computed!" titled "Attention", or "Error" when asked.
void ShowNoFixBox(gui::GuiWidget* owner, bool errorTitle = false);
// "Cannot$update file$<job file name>" titled "Error".
void ShowCannotUpdateBox(gui::GuiWidget* owner);
// The job file open for appending: at once when it is open, else reopened
// while the Please-wait popup shows. False when it cannot be reopened.
bool ReopenJobFileBehindPleaseWait(gui::GuiWidget* owner);
// Asks "Close Job?" (titled "Warning"); on Yes closes the job in full and
// asks the map to redraw. True on Yes.
bool AskCloseJob(gui::GuiWidget* owner);
// The number an entry field shows: blanks (blanked leading zeros) are left
// out, then the text is read as a decimal number as far as it goes; 0 when
// nothing of it reads as one.
double ReadEntryNumber(const char* text);
// The text of a value for an entry of `digits` digits ("%0<digits>.0f",
// 1 to 9 digits), and whether it had to be clamped to 0 .. 10^digits - 1
// to fit: negative values and values that are not numbers show as zeros,
// larger ones as nines.
std::string DigitsText(double value, int digits, bool* clamped);

}  // namespace ostrel
