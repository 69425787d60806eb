/*
 * Shows the stored base, detail and raster map as three fields, each opening a modal list that
 * changes the settings directly. Because of that, the constructor keeps the opening values, and
 * leaving without saving writes them back. Save compares the settings with those values: a new
 * base or detail map restarts the program from the destructor, while a new raster map alone is
 * opened at once. The field texts are read again from the settings after each list closes, and
 * refocus_ remembers which field gets the focus back.
 */
#include "screens/setup/maps/map_selection_screen.h"

#include <cstring>
#include <new>

#include "frame/base/compare_no_case.h"
#include "frame/language/ui_messages.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "frame/window/program_quit.h"
#include "frame/storage/file_list.h"
#include "frame/storage/storage_paths.h"
#include "mapdb/containers/map_file_lists.h"
#include "mapview/raster/raster_layer.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/controls/gui_text_button.h"
#include "platform/gui/controls/gui_text_part.h"
#include "screens/setup/maps/map_list_screen.h"
#include "ui/base/standard_fonts.h"
#include "frame/language/text_cut.h"
#include "ui/entry/upper_case_latin1.h"

namespace ostrel {
namespace {

constexpr TextId kLabelMessages[3] = {text::kBasemap, text::kDetailMap, text::kRasterMap};
constexpr uint16_t kLabelStyle = 0x4041;
constexpr uint16_t kValueStyle = 0x8048;
constexpr int kValueHeight = 30;
constexpr int kStartupModeRestart = 2;

// Taking the array by reference keeps sizeof at 30, so at most 29 bytes are copied before the text
// is put in upper case in place.
void CopyUpper(char (&out)[30], const std::string& text) {
  CopyCut(out, sizeof out, text.c_str(), sizeof out - 1);
  UpperCaseLatin1(out);
}

}  // namespace

MapSelectionScreen::MapSelectionScreen(int storedValue, int rootFilter)
    : TitledScreen(GetUiMessage(text::kChangeMap), true), storedValue_(storedValue), rootFilter_(rootFilter) {
  // Must come first: RefreshTexts and the choice of the first focus below use the file counts it
  // sets.
  LoadState();
  const int left = client_.left + 9;
  const int right = client_.right - 16;
  const int labelHeight = gui::FontHeight(ListRowFont());
  int y = client_.top;
  for (int kind = 0; kind < 3; ++kind) {
    Add(new gui::GuiPrompt(gui::GuiRect(left, y, right, y + labelHeight - 1), GetUiMessage(kLabelMessages[kind]), 0,
                           kLabelStyle, ListRowFont()),
        false);
    y += labelHeight + 2;
    values_[kind] = new gui::GuiPrompt(gui::GuiRect(left, y, right, y + kValueHeight - 1), texts_[kind], 0,
                                       kValueStyle, DefaultTextFont());
    Add(values_[kind], false);
    // Each kind takes labelHeight + 2 + 30 + 8 pixels, so with a label height of 20 the next label
    // starts 60 lower.
    y += kValueHeight + 8;
  }
  // Wide enough for "Save" in every language.
  Add(new gui::GuiTextButton(gui::GuiRect(62, 284, 175, 314), GetUiMessage(text::kSave), kSaveId, gui::kStyleEnabled),
      false);
  RefreshTexts();
  // Without base map files the first focus goes to the detail field.
  refocus_ = values_[baseCount_ > 0 ? kBaseMapKind : kDetailMapKind];
}

MapSelectionScreen::~MapSelectionScreen() {
  if (!restart_) return;
  // The startup mode has to be written before SaveMemoryDat so that the save includes it, and both
  // must be done before the program is told to quit.
  WriteSetting(setting::StartupMode, int32_t(kStartupModeRestart));
  SaveMemoryDat(0);
  QuitApplication(kRestartQuitCode);
}

void MapSelectionScreen::LoadState() {
  opening_.baseChoice = ReadSetting(setting::BaseMapChoice);
  opening_.detailChoice = ReadSetting(setting::DetailMapChoice);
  opening_.baseFile = ReadSettingText(setting::BaseMapFile);
  opening_.detailFile = ReadSettingText(setting::DetailMapFile);
  opening_.rasterFile = ReadSettingText(setting::RasterMapFile);
  opening_.rasterStorage = ReadSetting(setting::RasterMapStorage);
  // Only the counts matter here; first is a throwaway output that both calls overwrite. The counts
  // are not taken again while the screen is open.
  int first = 0;
  GetDetailMapFilesOnRoot(rootFilter_, detailCount_, first);
  GetBaseMapFilesOnRoot(rootFilter_, baseCount_, first);
  rasterCount_ = int(ListRasterMapFiles().size());
}

void MapSelectionScreen::RefreshTexts() {
  const std::string base = ReadSettingText(setting::BaseMapFile);
  const int32_t baseChoice = ReadSetting(setting::BaseMapChoice);
  // The default name counts as the default map only with choice 0 or kStorageRootBest; the same
  // name chosen on another root is shown as a file name.
  const bool defaultBase = (baseChoice == 0 || baseChoice == kStorageRootBest) && SameMapName(base, DefaultBaseMapName());
  if (baseCount_ == 0 || defaultBase) {
    CopyCut(texts_[0], sizeof texts_[0], GetUiMessage(text::kDefaultMap), sizeof texts_[0] - 1);
  } else {
    CopyUpper(texts_[0], base);
  }
  const std::string detail = ReadSettingText(setting::DetailMapFile);
  if (detailCount_ == 0) {
    // Only the first eight characters are compared, without case, so any stored name beginning
    // "invalidX" reads as switched off.
    CopyCut(texts_[1], sizeof texts_[1], GetUiMessage(text::kEmpty), sizeof texts_[1] - 1);
  } else if (CompareNoCase(std::string_view(detail).substr(0, 8), std::string_view(kDetailMapOffName).substr(0, 8)) == 0) {
    CopyCut(texts_[1], sizeof texts_[1], GetUiMessage(text::kDetailMapOff), sizeof texts_[1] - 1);
  } else {
    CopyUpper(texts_[1], detail);
  }
  const std::string raster = ReadSettingText(setting::RasterMapFile);
  // Having no raster files takes precedence over a stored name. The name is shown as stored, not
  // in upper case like the other two.
  const char* rasterText = rasterCount_ == 0     ? GetUiMessage(text::kEmpty)
                           : !raster.empty()     ? raster.c_str()
                                                 : GetUiMessage(text::kRasterMapOff);
  CopyCut(texts_[2], sizeof texts_[2], rasterText, sizeof texts_[2] - 1);
  for (int kind = 0; kind < 3; ++kind) {
    if (values_[kind]) values_[kind]->SetText(texts_[kind]);
  }
}

// Raster settings are left out because a new raster map needs no restart; Save tests them
// separately. A changed choice counts even when the name is the same, as when the file is picked
// from another root.
bool MapSelectionScreen::HasMapChanged() const {
  return !SameMapName(ReadSettingText(setting::BaseMapFile), opening_.baseFile) ||
         !SameMapName(ReadSettingText(setting::DetailMapFile), opening_.detailFile) ||
         ReadSetting(setting::BaseMapChoice) != opening_.baseChoice ||
         ReadSetting(setting::DetailMapChoice) != opening_.detailChoice;
}

// Writes back all six values whether or not they changed, so it also works when no list was
// opened.
void MapSelectionScreen::RestoreOpening() {
  WriteSettingText(setting::DetailMapFile, opening_.detailFile);
  WriteSetting(setting::DetailMapChoice, opening_.detailChoice);
  WriteSettingText(setting::BaseMapFile, opening_.baseFile);
  WriteSetting(setting::BaseMapChoice, opening_.baseChoice);
  WriteSettingText(setting::RasterMapFile, opening_.rasterFile);
  WriteSetting(setting::RasterMapStorage, opening_.rasterStorage);
}

// Returns -1 when the focus is elsewhere, such as on the Save button, or when there is no desktop.
int MapSelectionScreen::KindOfFocus() const {
  gui::GuiDesktop* desktop = Desktop();
  gui::GuiWidget* focus = desktop ? desktop->Focus() : nullptr;
  for (int kind = 0; kind < 3; ++kind) {
    if (focus && focus == values_[kind]) return kind;
  }
  return -1;
}

void MapSelectionScreen::OpenList(int kind) {
  gui::GuiDesktop* desktop = Desktop();
  if (!desktop) return;
  desktop->SetFocus(this);
  auto* list = new (std::nothrow) MapListScreen(kind, rootFilter_);
  if (list) {
    desktop->Add(list, true);
    // The modal run ends when the list closes, so the settings already hold the pick when
    // RefreshTexts reads them below.
    list->RunModal();
  }
  gui::GuiDisplay* display = gui::GuiDisplay::Instance();
  if (display) display->BeginUpdate();
  refocus_ = values_[kind];
  backFromList_ = true;
  desktop->SetFocus(values_[kind]);
  Invalidate();
  RefreshTexts();
  Redraw();
  if (display) display->EndUpdate();
}

int MapSelectionScreen::Message(const gui::GuiMessage& message) {
  switch (message.type) {
    case gui::kMsgFocusLost: {
      hasFocus_ = false;
      // The field to come back to is this screen's own focused child (the
      // kit forgets it when it goes). The desktop's focus is already the
      // other window's widget, which may be freed, and its address given to
      // another widget, before the focus comes back.
      if (gui::GuiWidget* child = FocusChild()) refocus_ = child;
      return TitledScreen::Message(message);
    }
    case gui::kMsgFocusGained: {
      // The base class goes first, so that a focus it sets on another child can be replaced by
      // refocus_ afterwards.
      const int result = TitledScreen::Message(message);
      backFromList_ = false;
      gui::GuiDesktop* desktop = Desktop();
      if (desktop && refocus_ && refocus_->Parent() == this && desktop->Focus() != refocus_) {
        desktop->SetFocus(refocus_);
      }
      hasFocus_ = true;
      return result;
    }
    case gui::kMsgPointerUp:
      // A tap on a field becomes a queued Enter key, so taps and keys open the list by the same
      // path. The key is handled after this event, and looks up the focused field again.
      if (KindOfFocus() >= 0) {
        gui::GuiMessage enter(gui::kMsgKeyDown, gui::kKeyEnter);
        if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance()) queue->Push(enter);
      }
      return TitledScreen::Message(message);
    case gui::SignalType(kSaveId, gui::kSignalClicked):
      if (HasMapChanged()) {
        // Set before Destroy because the destructor reads it to decide on the restart.
        restart_ = true;
        ShowMapLoadingBox();
        Destroy();
      } else {
        // Worked out before Destroy, since opening_ goes with the screen; after that call only the
        // local result is used.
        const bool rasterChanged = ReadSettingText(setting::RasterMapFile) != opening_.rasterFile ||
                                   ReadSetting(setting::RasterMapStorage) != opening_.rasterStorage;
        Destroy();
        if (rasterChanged) OpenStoredRasterMap();
      }
      return 0;
    case gui::kMsgClose:
      RestoreOpening();
      Destroy();
      return 0;
    case gui::kMsgKeyDown: {
      if (gui::IsTypedCharacter(message)) break;
      const int key = message.parameter;
      if (key == gui::kKeyEnter) {
        const int kind = KindOfFocus();
        if (kind >= 0) {
          OpenList(kind);
          return 0;
        }
        // Enter outside the three fields goes on to the base class, so it can still reach the Save
        // button.
        break;
      }
      if (key == gui::kKeyEsc || IsGlobalKey(key) || key == gui::kKeyClose) {
        // Esc and the global keys undo the picks here, then go on to the base class, which handles
        // the key itself. The close key destroys the screen at once and is not passed on.
        RestoreOpening();
        if (key == gui::kKeyClose) {
          Destroy();
          return 0;
        }
      }
      break;
    }
    default:
      break;
  }
  return TitledScreen::Message(message);
}

}  // namespace ostrel
