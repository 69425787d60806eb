// Path drawing: the full-screen map on which the user marks a path of up to
// 31 points with the map cursor (GOTO or Mark), sees the cursor's bearing
// and distance in the hint window over the data strip, opens the elevation
// profile along the path (ENTER with 2 points or more and an elevation
// layer) or along the highlighted road (ENTER with fewer), and, from the
// "Path Check" popup (MENU), clears the path or saves it as a route.
// Opened only by the profile source chooser. Leaving (ESC, key 5) empties
// the path and returns the map to the view it came from.
#pragma once
#include <cstdint>

#include "platform/gui/core/gui_window.h"
#include "ui/screen/basic_screen.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
class GuiVerticalList;
}  // namespace gui

// Hint states of the path-drawing screen.
enum PathHint : int16_t {
  kHintCursor = 0,     // the cursor's text; bearing and distance
  kHintMark = 1,       // "GOTO to Mark"
  kHintEnterEnd = 2,   // "ENTER to End"
  kHintExit = 3,       // "GOTO to Mark" / "ESC to Exit"
  kHintMenuEnd = 4,    // "MENU to End"
};

// "%s   %s": the bearing and distance from the cursor view's position to
// the map centre, in the user's units; out holds `size` bytes.
void FormatCursorBearingDistance(char* out, size_t size);

class PathCursorWindow : public gui::GuiWindow {
 public:
  explicit PathCursorWindow(int16_t hint);
  void SetHint(int16_t hint) { hint_ = hint; }
  int16_t Hint() const { return hint_; }
  // The two lines and whether they are centred, for a hint state.
  static void GetHintTexts(int16_t hint, char (&line1)[84], char (&line2)[48], bool& centred);
  void Draw() override;
  const char* Line(int n) const;

 private:
  int16_t hint_;
  gui::GuiPrompt* lines_[2] = {};
  char texts_[2][84] = {};
};

class PathDrawScreen : public BasicScreen {
 public:
  explicit PathDrawScreen(uint8_t leaveByEsc);
  ~PathDrawScreen() override;
  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  int16_t Hint() const { return hint_; }
  PathCursorWindow* HintWindow() const { return window_; }
  uint8_t LeaveByEsc() const { return leaveByEsc_; }

 private:
  void Leave();
  void RefreshMap();
  void MarkPoint();
  void RedrawHint();

  uint8_t leaveByEsc_;
  int16_t hint_ = kHintMark;
  PathCursorWindow* window_ = nullptr;
  bool left_ = false;
};

class PathCheckScreen : public TitledListScreen {
 public:
  PathCheckScreen(int unused1, int unused2);
  int Message(const gui::GuiMessage& message) override;
  gui::GuiVerticalList* List() const { return list_; }
  uint8_t Selected() const { return selected_; }

 private:
  void Save();
  gui::GuiVerticalList* list_ = nullptr;
  uint8_t selected_ = 2;
  uint8_t saved_ = 0;
};

}  // namespace ostrel
