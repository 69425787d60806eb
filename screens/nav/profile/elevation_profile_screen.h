// ElevationProfileScreen: the terrain elevation along a stored route, the
// track history, a drawn path or the highlighted road, over the whole
// screen: the graph with its dashed grid, axes and labels, the filled
// profile (green, grey once a point had no elevation data), the cursor in
// the middle with its elevation, the current position's symbol, the
// route's waypoint or the path's vertex symbols, the distance bar with the
// span, the title line, and the "Elevation" strip with "Min:" and "Max:".
//
// The constructor builds the whole profile behind a "Calculating" box that
// goes when the screen first gains the focus; the caller adds the screen
// to the desktop. Keys: 2 and 3 zoom in and out about the cursor (between
// the unit length and the whole profile), 6 and 7 move the view back and
// forward by 5 pixels (in a track profile first the selected track
// point), 8 is ignored, ESC closes, 5, 9 and 17 close and go on.
#pragma once
#include <cstdint>

#include "screens/nav/profile/elevation_profile.h"
#include "ui/screen/basic_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
}  // namespace gui
class TitledListScreen;

class ElevationProfileScreen : public BasicScreen {
 public:
  ElevationProfileScreen(int32_t startValue, const ProfileSource& source);
  ~ElevationProfileScreen() override;

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  const ElevationProfile& Profile() const { return profile_; }
  const char* Title() const { return title_; }
  const char* MinimumText() const { return minimumText_; }
  const char* MaximumText() const { return maximumText_; }
  bool CalculatingShown() const { return calculating_ != nullptr; }

 private:
  void ShowCalculating();
  void BuildStrip();
  void UpdateTitle();
  void DrawContent();
  void DrawGraphFrame();
  void DrawProfileArea();
  void DrawCursor();
  void DrawPositionSymbol();
  void DrawPointSymbols(bool route);
  void Repaint();

  ElevationProfile profile_;
  int32_t startValue_;
  bool mapSetOpen_ = false;
  bool firstDrawing_ = true;
  TitledListScreen* calculating_ = nullptr;
  gui::GuiPrompt* minimumValue_ = nullptr;
  gui::GuiPrompt* maximumValue_ = nullptr;
  char title_[24] = {};
  char minimumText_[16] = {};
  char maximumText_[16] = {};
  bool cursorInterpolated_ = false;
  // Set while a drawing walks the legs: the last leg walked (-1 none).
  int lastWalkedLeg_ = -1;
};

}  // namespace ostrel
