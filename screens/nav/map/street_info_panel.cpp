/*
 * Keeps two stacked prompts in step with what the map cursor has found. Draw first checks the
 * strip's setting, then UpdateLines copies the found lines into text_ and fits them to the
 * prompts, and only then does the base class paint, so the panel shows the lines as they are at
 * that moment. While the strip is hidden, drawing does not refresh them.
 */
#include "screens/nav/map/street_info_panel.h"

#include <cstring>

#include "frame/settings/settings_store.h"
#include "ui/widgets/fitted_line.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

// A found line may fill its 42 bytes without a terminator.
void CopyLine(char (&destination)[kMapCursorLineBytes + 1], const char (&line)[kMapCursorLineBytes]) {
  // One byte longer than a line and zeroed, so the last byte stays 0 even when all 42 are filled;
  // CopyCut then gets a terminated string.
  char terminated[kMapCursorLineBytes + 1] = {};
  std::memcpy(terminated, line, kMapCursorLineBytes);
  CopyCut(destination, sizeof destination, terminated, kMapCursorLineBytes);
}

}  // namespace

StreetInfoPanel::StreetInfoPanel(const gui::GuiRect& rect) : GuiWindow(rect, 0, gui::kFrameThin) {
  SetType(kTypeCode);
  const gui::GuiRect c = ClientRect();
  line1_ = new gui::GuiPrompt(gui::GuiRect(c.left + 6, c.top + 4, c.left + 232, c.top + 26), text_[0], 0,
                              gui::kFrameNone | gui::kJustifyLeft | gui::kStyleOwnText, DefaultTextFont());
  line2_ = new gui::GuiPrompt(gui::GuiRect(c.left + 6, c.top + 30, c.left + 232, c.top + 50), text_[1], 0,
                              gui::kFrameNone | gui::kJustifyLeft | gui::kStyleOwnText, DefaultTextFont());
  Add(line1_, false);
  Add(line2_, false);
}

void StreetInfoPanel::UpdateLines() {
  const MapCursorInfoLines& found = GetMapCursorInfoLines();
  switch (found.count) {
    case 0:
      text_[0][0] = 0;
      text_[1][0] = 0;
      break;
    case 1:
      CopyLine(text_[0], found.lines[0]);
      text_[1][0] = 0;
      break;
    case 2:
      CopyLine(text_[0], found.lines[0]);
      CopyLine(text_[1], found.lines[1]);
      break;
    // Any other count keeps text_, and both prompts are set from it again below.
    default:
      break;
  }
  // A long street name shows in the narrower font, or ends in "...".
  SetFittedLine(line1_, text_[0], DefaultTextFont());
  SetFittedLine(line2_, text_[1], DefaultTextFont());
}

void StreetInfoPanel::Draw() {
  if (ReadSetting(setting::MapDataStripShown) == 0) return;
  UpdateLines();
  GuiWindow::Draw();
}

}  // namespace ostrel
