// MapPage: navigation page 1, the moving map. The map view draws the map
// over rows 0..259; the strip under it (rows 260..319) shows, by the user's
// choice (MapPageExtra), two data fields, the street information, the
// horizontal elevation profile or the terrain ahead, and while the map
// cursor is in use the cursor information panel. Without the data strip
// (MapDataStripShown 0) the map fills the screen and no panel exists.
//
// A tap on the map or a cursor key enters cursor mode; ESC leaves it (and,
// outside it, goes to the previous page); ENTER on the map opens the job
// feature under the cursor or the list of what lies there; the zoom keys
// zoom; MENU opens the context menu, whose "Customize" opens the map's own
// Customize popup (16422); the Mark key marks the map's point.
//
// The map step (UpdateMap) runs the map view's update cycle while a map set
// is loaded and a map screen is active, shows the "Loading ... " banner
// until the last render completed, and keeps the cursor drawing in step
// with cursor mode. GUI thread.
#pragma once
#include <cstdint>

#include "screens/nav/pages/nav_pages.h"

namespace ostrel {

class TwoFieldPanel;

class MapPage : public MenuNavPage {
 public:
  // The strip panels; at most one exists at a time.
  enum class Strip { kNone, kTwoFields, kCursorInfo, kStreetInfo, kProfile, kTerrain };

  MapPage();
  ~MapPage() override;
  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  // The strip after a change of choice, cursor mode, orientation or map.
  void RebuildStrip();
  // The periodic re-evaluation of the chosen strip outside cursor mode.
  void UpdateStrip();
  // With a profile chosen (outside cursor mode, the strip shown, the last
  // render complete): the profile panel where it can show on the map image
  // now shown (ProfileAllowed), else the two data fields, and the scale
  // panel to match. True when the strip's panel changed.
  bool FollowProfileData();
  // The map step (see above).
  void UpdateMap();
  // The white line between map and strip, on the screen surface, right of
  // the scale panel.
  static void DrawSeparator();

  Strip StripKind() const { return panelKind_; }
  gui::GuiWidget* StripPanel() const { return panel_; }
  int32_t ExtraChoice() const { return extra_; }

 private:
  // Makes sure the panel of that kind exists (destroying any other).
  void EnsurePanel(Strip kind);
  void DestroyPanel();
  void ConfigurePanelLayer(bool topographic) const;
  void CursorModeStep(bool stripOn);
  void Present();
  void OnKey(const gui::GuiMessage& message, bool stripOn);
  bool TwoFieldsCustomizing() const;
  // Whether the profile panel of the choice (2 or 3) can show: Track Up (or
  // the track mode 3), a loaded map set, the elevation layer shown and the
  // profile finding data on the map now shown (ProfileFindsData); else the
  // page shows the two data fields, as without the elevation layer.
  static bool ProfileAllowed(int32_t extra);
  // Tells the map view whether a profile can show here: the page in front
  // and outside cursor mode (SetProfileStripPossible), so that the scale
  // panel's "Max:" and the profile line show with the profile strip alone.
  void TellProfilePossible() const;

  gui::GuiWidget* panel_ = nullptr;
  Strip panelKind_ = Strip::kNone;
  int32_t extra_ = 0;
};

// A new map page, or null when there is no memory for it: the maker the
// page switching uses (SetMapPageMaker).
NavPageScreen* MakeMapPage();

// The strip rectangle (screen pixels).
inline constexpr int kStripLeft = 0, kStripTop = 260, kStripRight = 239, kStripBottom = 319;

}  // namespace ostrel
