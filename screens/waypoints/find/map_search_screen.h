// The map search screen: what lies nearest to a reference point in one
// search group of the map set, or the user waypoints (group 0) by name or
// by distance. A nearness search first asks the Nearest To chooser what to
// be near to; the rows show the names found, nearest first, with the
// bearing and distance of the selected one below. ENTER acts by the
// caller's purpose: answer a waypoint (16415) or the screen itself (16416)
// to the window beneath, edit or show a waypoint, offer a Goto.
//
// RecentReferenceList: the three reference waypoints chosen last (process
// memory only), offered by the chooser.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/waypoints/details/bearing_distance_box.h"
#include "screens/waypoints/search/search_nearest.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

namespace gui {
class GuiPrompt;
class GuiTextBox;
class GuiWidget;
}  // namespace gui
class ScrollingList;

inline constexpr uint16_t kMapSearchScreenType = 164;
inline constexpr int kSearchCapacity = 20;
inline constexpr int kFirstSearchRowId = 3;
inline constexpr int kAnsweredMapObjectWaypoint = 1001;

struct RecentReference {
  char name[15] = {};
  double latitude = 0, longitude = 0;  // radians
  uint8_t inUse = 0;
  int8_t kind = 0;  // 5, 6, 7
};
using RecentReferenceList = std::array<RecentReference, 3>;
RecentReferenceList& RecentReferences();
// Pushes the older references down and puts this one in slot 0 (the name
// cut to 14 bytes at a character boundary).
void AddRecentReference(const char* name, double latitude, double longitude);
void ClearRecentReferences();

class MapSearchScreen : public CaptionedScreen {
 public:
  // reference: null, or longitude and negated latitude in degrees.
  MapSearchScreen(uint32_t byName, uint8_t group, uint8_t purpose, const char* caption, const double* reference,
                  uint8_t category, uint8_t subcategory);
  ~MapSearchScreen() override;
  int Message(const gui::GuiMessage& message) override;

  // Runs the search of a map group and shows its rows.
  void RunMapSearch();
  // Lists the user waypoints (group 0).
  void FillWaypointList();
  // Offers a Goto to the selected row.
  void GotoSelected();
  // Stores the selected map row as a waypoint in the slot (-1: a new one);
  // the slot stored or a negative value.
  int StoreSelectedAsWaypoint(int slot);

  uint8_t Group() const { return state_.group; }
  uint8_t Purpose() const { return purpose_; }
  uint32_t ByName() const { return byName_; }
  int16_t Found() const { return found_; }
  int16_t Selected() const { return selected_; }
  const SearchResultEntry* Rows() const { return rows_.get(); }
  const std::vector<int16_t>& WaypointOrder() const { return waypointOrder_; }
  ScrollingList* List() const { return list_; }
  const BearingDistanceBox& Panel() const { return panel_; }
  NearestSearchState& SearchState() { return state_; }
  bool NothingFoundShown() const { return noObjects_ != nullptr; }
  bool Interrupted() const { return state_.interrupted != 0; }
  // The text of row k (0 first), or null.
  const char* RowText(int k) const;

 private:
  void Layout();
  void ShowBusyPopup();
  void RemoveBusyPopup();
  void RemoveRowList();
  void ShowNothingFound();
  void RunSearch();
  void ShowSelection();
  int SelectedWaypoint() const;
  void HandleEnter();
  void Reply(int waypoint);
  void ReplyWithScreen();
  void EditSelectedWaypoint();
  void DeleteSelectedWaypoint();
  void OnChooser(int16_t kind);
  void OnReferenceWaypoint(int waypoint);
  void OpenMenu();
  int HandleKey(const gui::GuiMessage& message);

  std::string caption_;
  uint32_t byName_;
  uint8_t purpose_;
  NearestSearchState state_;
  uint8_t openChooserPending_ = 1;
  std::unique_ptr<SearchResultEntry[]> rows_;
  int16_t found_ = 0;
  int16_t selected_ = 0;
  std::vector<int16_t> waypointOrder_;
  int rowBottom_ = 256;
  ScrollingList* list_ = nullptr;
  gui::GuiPrompt* noObjects_ = nullptr;
  gui::GuiTextBox* message_ = nullptr;
  BearingDistanceBox panel_;
  gui::GuiWidget* busy_ = nullptr;
};

}  // namespace ostrel
