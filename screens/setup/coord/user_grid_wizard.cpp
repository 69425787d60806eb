/*
 * Leads the user from the choice of a projection, through a variant where there is one, to two
 * parameter pages, and stores the grid at the end. The choice lists report with a chosen message
 * carrying the variant, the pages with a step message. The wizard answers each by showing the next
 * page or, on the last step, by saving. Each list or page destroys itself before it reports, so
 * the wizard only drops its pointers. The values live in one static record, which outlasts the
 * pages.
 */
#include "screens/setup/coord/user_grid_wizard.h"

#include <iterator>
#include <new>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/grids/user_grid_store.h"
#include "platform/gui/core/gui_desktop.h"
#include "screens/common/screen_messages.h"
#include "screens/setup/coord/user_grid_pages.h"
#include "screens/setup/base/setting_list_page.h"
#include "ui/screen/basic_screen.h"
#include "geodesy/grids/user_grid_record.h"

namespace ostrel {
namespace {

const gui::GuiRect kChoiceRect(0, 24, 239, 319);

// The value is the number that gets stored, and added to kRowBase it is also the id of the row.
struct Row {
  TextId message;
  int16_t value;
};
// Top to bottom.
constexpr Row kProjectionRows[] = {
    {text::kTransMerc, user_projection::kTransverseMercator},
    {text::kLambertCon, user_projection::kLambert},
    {text::kStereograph, user_projection::kStereographic},
    {text::kOblqMerc, user_projection::kObliqueMercator},
    {text::kPolyconic, user_projection::kPolyconic},
};
// The variant numbers here must match the constants the parameter pages test: 0 is the Lambert
// form with two parallels.
constexpr Row kLambertRows[] = {{text::k2StandardPar, 0}, {text::k1StandardPar, 1}};
constexpr Row kStereographicRows[] = {{text::kScaleAtNorthPol, 0},
                                      {text::kScaleAtSouthPol, 1},
                                      {text::kScaleAtInputPar, 2},
                                      {text::kOblique, 3},
                                      {text::kEquatorial, 4}};
constexpr Row kObliqueMercatorRows[] = {{text::kPointAz, 0}, {text::kTwoPoints, 1}};

// An unknown projection gets the name in the first row, transverse Mercator.
TextId ProjectionMessage(int32_t projection) {
  for (const Row& row : kProjectionRows) {
    if (row.value == projection) return row.message;
  }
  return kProjectionRows[0].message;
}

// The variant a stored value preselects: its own row where it has one.
int16_t PreselectedVariant(int32_t projection, int16_t stored) {
  // The stored variant may have been chosen for another projection, so it is forced into the range
  // of this one: a stored 4 gives 1 for Lambert, 4 for stereographic and 0 for the rest.
  switch (projection) {
    case user_projection::kLambert: return stored == 0 ? 0 : 1;
    case user_projection::kStereographic: return stored >= 0 && stored <= 4 ? stored : 0;
    default: return stored == 1 ? 1 : 0;
  }
}

void DeliverStep(gui::MessageType type, int16_t parameter) { DeliverToTopWindow(gui::GuiMessage(type, parameter, nullptr)); }

bool IsKey(const gui::GuiMessage& message, int key) { return gui::IsKeyPressed(message, key); }

}  // namespace

// There is a single record for the whole program, so two wizards open at once would overwrite each
// other's values. It starts zeroed and lives until the program ends.
UserGridRecord& UserGridWorkingCopy() {
  static UserGridRecord working{};
  return working;
}

UserGridWizard::UserGridWizard(int, int, int16_t gridNumber)
    : TitledScreen(GetUiMessage(text::kUserGrid), false), grid_(gridNumber) {
  UserGridRecord& working = UserGridWorkingCopy();
  UserGridStore::Get(working, grid_);
  // The projection comes from the setting and replaces the one loaded with the grid.
  working.projection = int16_t(ReadSetting(setting::UserGridProjection));
  if (auto* choice = new (std::nothrow) ProjectionChoice(grid_)) Add(choice, false);
}

// A new page is built every time and fills its fields from the working copy, which is how entries
// survive going back and forth. If the page can't be allocated, current_ is null and no page is
// shown.
void UserGridWizard::ShowPage(bool first) {
  UserGridPage* page = nullptr;
  if (first) {
    page = new (std::nothrow) UserGridOriginPage;
    first_ = page;
  } else {
    page = new (std::nothrow) UserGridScalePage;
    second_ = page;
  }
  current_ = page;
  if (!page) return;
  Add(page, true);
  // Start moves the focus into the page, so the page has to be added first.
  page->Start();
}

int UserGridWizard::Message(const gui::GuiMessage& message) {
  if (message.type == kMsgProjectionChosen) {
    UserGridRecord& working = UserGridWorkingCopy();
    // Read again because the choice list has written the setting since the constructor ran.
    working.projection = int16_t(ReadSetting(setting::UserGridProjection));
    working.variant = message.parameter;
    ShowPage(true);
    return 0;
  }
  if (message.type == kMsgUserGridStep) {
    switch (message.parameter) {
      case kUserGridStepNext:
        // The page destroyed itself before sending the step, so the pointer is cleared and not
        // deleted.
        first_ = nullptr;
        ShowPage(false);
        return 0;
      case kUserGridStepBack:
        second_ = nullptr;
        ShowPage(true);
        return 0;
      case kUserGridStepDone: {
        // The only write to the store. It is reached after the last page has passed all its tests;
        // leaving with ESC before this point keeps the stored grid as it was.
        UserGridStore::Put(UserGridWorkingCopy(), grid_);
        gui::GuiMessage page(gui::kMsgKeyDown, gui::kKeyPage, this);
        return TitledScreen::Message(page);
      }
      default:
        return 0;
    }
  }
  return TitledScreen::Message(message);
}

ProjectionChoice::ProjectionChoice(int16_t gridNumber)
    : TitledListScreen(kChoiceRect, GetUiMessage(text::kGridProjection), nullptr, false), grid_(gridNumber) {
  list_ = MakeSettingList(client_, kListId);
  for (const Row& row : kProjectionRows) AddSettingRow(list_, row.message, uint16_t(kRowBase + row.value));
  list_->SetScrollMode(gui::kScrollAutoVertical);
  const int32_t stored = ReadSetting(setting::UserGridProjection);
  const int32_t projection = stored >= user_projection::kLambert && stored <= user_projection::kPolyconic
                                 ? stored
                                 : user_projection::kTransverseMercator;
  // Set by hand so that ENTER works even when the user never moves the selection.
  highlighted_ = uint16_t(kRowBase + projection);
  if (gui::GuiWidget* row = list_->Find(highlighted_)) list_->SetSelected(row);
  Add(list_, false);
}

int ProjectionChoice::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    highlighted_ = uint16_t(message.parameter);
    return 0;
  }
  if (IsKey(message, gui::kKeyEnter)) {
    const int32_t projection = highlighted_ - kRowBase;
    // Must be written before the chosen message goes out, since the wizard takes the projection
    // from this setting. The choice therefore stays even if the user later leaves the wizard
    // without storing the grid.
    WriteSetting(setting::UserGridProjection, projection);
    Destroy();
    // These two projections have no variants, so the second list is skipped and variant 0 is
    // reported.
    if (projection == user_projection::kTransverseMercator || projection == user_projection::kPolyconic) {
      DeliverStep(kMsgProjectionChosen, 0);
    } else {
      OpenScreen(new (std::nothrow) ProjectionVariantChoice(grid_, projection));
    }
    return 0;
  }
  if (IsKey(message, gui::kKeyEsc)) {
    // The parent is fetched before Destroy, while this list is still attached to it.
    gui::GuiWidget* wizard = Parent();
    Destroy();
    if (wizard) {
      gui::GuiMessage esc = message;
      esc.target = wizard;
      return wizard->Message(esc);
    }
    return 0;
  }
  return TitledListScreen::Message(message);
}

ProjectionVariantChoice::ProjectionVariantChoice(int16_t gridNumber, int32_t projection)
    : TitledListScreen(gui::kScreenRect, "", nullptr, false) {
  if (Caption()) {
    Caption()->SetText(GetUiMessage(ProjectionMessage(projection)));
    Caption()->Redraw();
  }
  const Row* rows = kLambertRows;
  // The row table and its count must be changed together; a projection not named below gets the
  // Lambert rows.
  size_t count = std::size(kLambertRows);
  if (projection == user_projection::kStereographic) {
    rows = kStereographicRows;
    count = std::size(kStereographicRows);
  } else if (projection == user_projection::kObliqueMercator) {
    rows = kObliqueMercatorRows;
    count = std::size(kObliqueMercatorRows);
  }
  list_ = MakeSettingList(client_, kListId);
  for (size_t i = 0; i < count; ++i) AddSettingRow(list_, rows[i].message, uint16_t(kRowBase + rows[i].value));
  // The stored grid is read into a local record, so preselecting a row leaves the working copy
  // alone.
  UserGridRecord stored{};
  UserGridStore::Get(stored, gridNumber);
  highlighted_ = uint16_t(kRowBase + PreselectedVariant(projection, stored.variant));
  if (gui::GuiWidget* row = list_->Find(highlighted_)) list_->SetSelected(row);
  Add(list_, false);
}

int ProjectionVariantChoice::Message(const gui::GuiMessage& message) {
  if (message.type == gui::SignalType(kListId, gui::kSignalSelect)) {
    highlighted_ = uint16_t(message.parameter);
    return 0;
  }
  if (IsKey(message, gui::kKeyEnter)) {
    Destroy();
    DeliverStep(kMsgProjectionChosen, int16_t(highlighted_ - kRowBase));
    return 0;
  }
  if (IsKey(message, gui::kKeyEsc)) {
    Destroy();
    gui::GuiMessage esc = message;
    return DeliverToTopWindow(esc);
  }
  return TitledListScreen::Message(message);
}

}  // namespace ostrel
