// The "Change Map" screen: the base, detail and raster map in use, each
// opening its MapListScreen (run modally) on ENTER or a tap. A pick is
// written at once, so the screen keeps the values found when it opened: ESC
// (and the page keys) write them back exactly as they were; "Save" keeps the
// new ones, and a changed base or detail map restarts the program with
// StartupMode 2 (a changed raster map is reopened at once).
#pragma once
#include <cstdint>
#include <string>

#include "platform/gui/controls/gui_prompt.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

class MapSelectionScreen : public TitledScreen {
 public:
  static constexpr uint16_t kSaveId = 1;

  MapSelectionScreen(int storedValue, int rootFilter);
  ~MapSelectionScreen() override;

  int Message(const gui::GuiMessage& message) override;

  void LoadState();
  void RefreshTexts();
  bool HasMapChanged() const;

  int StoredValue() const { return storedValue_; }
  int RootFilter() const { return rootFilter_; }
  const char* BaseText() const { return texts_[0]; }
  const char* DetailText() const { return texts_[1]; }
  const char* RasterText() const { return texts_[2]; }
  gui::GuiPrompt* ValuePrompt(int kind) const { return values_[kind]; }

 private:
  struct Opening {
    int32_t baseChoice = 0;
    int32_t detailChoice = 0;
    std::string baseFile;
    std::string detailFile;
    std::string rasterFile;
    int32_t rasterStorage = 0;
  };

  int KindOfFocus() const;
  void OpenList(int kind);
  void RestoreOpening();

  int storedValue_;
  int rootFilter_;
  Opening opening_;
  int detailCount_ = 0;
  int baseCount_ = 0;
  int rasterCount_ = 0;
  char texts_[3][30] = {};
  gui::GuiPrompt* values_[3] = {};
  gui::GuiWidget* refocus_ = nullptr;
  bool restart_ = false;
  bool hasFocus_ = false;
  bool backFromList_ = false;
};

}  // namespace ostrel
