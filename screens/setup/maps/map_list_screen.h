// The list of the available map files of one kind (0 base, 1 detail, 2
// raster) within a storage root filter (0 all roots; 1..3 one root; 4 or
// more the whole lists). The current choice is preselected. ENTER writes the
// pick to the settings at once (a detail container that is not usable is
// refused with "Invalid$%s$File") and closes the list, as do ESC and the
// device's page keys, which are not passed on. Run modally by the map
// selection screen, or added on its own by the start-up screen.
//
// Raster rows are numbered by their index into the list's own table of
// (name, root), so any number of files on both roots keeps distinct rows.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/titled_list_screen.h"

namespace ostrel {

inline constexpr int kBaseMapKind = 0;
inline constexpr int kDetailMapKind = 1;
inline constexpr int kRasterMapKind = 2;

// The name that marks the detail map as switched off.
inline constexpr const char* kDetailMapOffName = "invalidX.img";

// Map names as the settings hold them: equal without case over their first
// 14 characters.
bool SameMapName(std::string_view a, std::string_view b);

struct RasterMapFile {
  std::string name;
  int root;
};
// The raster maps (extension beginning ".TIF", any case) of root 0, then
// root 2, each in directory order; regular files only.
std::vector<RasterMapFile> ListRasterMapFiles();

// Adds the "Loading ..." box with "Please wait" to the desktop and draws it.
void ShowMapLoadingBox();

class MapListScreen : public TitledListScreen {
 public:
  static constexpr uint16_t kListId = 1;
  static constexpr uint16_t kDefaultRowId = 2;
  static constexpr uint16_t kFirstFileRowId = 3;

  MapListScreen(int kind, int rootFilter);

  int Message(const gui::GuiMessage& message) override;
  // Writes the selected row's choice; 0, or the container check's code.
  int Apply();

  int Kind() const { return kind_; }
  int RootFilter() const { return rootFilter_; }
  uint16_t SelectedId() const { return selected_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  void AddRow(const char* text, uint16_t id);
  void BuildFileRows();
  void BuildRasterRows();
  int ApplyRaster();

  int kind_;
  int rootFilter_;
  int first_ = 0;
  int count_ = 0;
  std::string currentName_;
  int currentChoice_ = 0;
  std::string errorText_;
  uint16_t selected_ = kDefaultRowId;
  std::vector<RasterMapFile> rasters_;
  gui::GuiVerticalList* list_ = nullptr;
};

}  // namespace ostrel
