// The pickers of the survey settings, opened directly (nothing in the
// program opens them yet): the control-point list and the site description
// chooser, their rows on the display, the choice by ENTER and where it goes,
// and the file-error box when the list's save fails.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "screens/gis/survey/point_list_screen.h"
#include "screens/gis/survey/site_description_chooser.h"
#include "platform/gui/controls/gui_text_item.h"
#include "tests/screens/gis/survey_fixture.h"
#include "ui/screen/caption_bar.h"
#include "ui/base/program_messages.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

// The window beneath the pickers: it notes the text-entry results that
// reach it.
class BeneathWindow : public gui::GuiWindow {
 public:
  BeneathWindow() : gui::GuiWindow(gui::GuiRect(0, 0, 239, 319)) {}
  // The message is noted before the base class handles it, and the copy in results outlives the
  // call, so a test can read its parameter after the loop has ended.
  int Message(const gui::GuiMessage& message) override {
    if (message.type == kMsgTextEntered) results.push_back(message);
    return gui::GuiWindow::Message(message);
  }
  std::vector<gui::GuiMessage> results;
};

// The fixture puts BeneathWindow on the desktop before a picker opens. That gives the tests two
// signs to read: the top window is beneath_ again once the picker has closed, and results holds
// one entry if a choice was delivered.
class PickerTest : public testing::SurveyTest {
 protected:
  PickerTest() {
    beneath_ = new BeneathWindow;
    desktop_->Add(beneath_, false);
  }
  // Pushes one key per call of the loop's callback instead of queueing them together, so that a
  // key that opens or closes a window is dealt with before the next is sent. The callback returns
  // false when the keys are used up, which ends the loop.
  void RunKeys(const std::vector<int>& keys) {
    size_t next = 0;
    RunLoop([&]() {
      if (next == keys.size()) return false;
      PushKey(keys[next++]);
      return true;
    });
  }
  // The cast is unchecked, so the list must hold GuiTextItem rows, as both pickers' lists do here.
  static std::vector<std::string> RowTexts(gui::GuiVerticalList* list) {
    std::vector<std::string> texts;
    for (gui::GuiWidget* row : list->Rows()) texts.emplace_back(static_cast<gui::GuiTextItem*>(row)->Text());
    return texts;
  }
  static std::vector<int> RowIds(gui::GuiVerticalList* list) {
    std::vector<int> ids;
    for (gui::GuiWidget* row : list->Rows()) ids.push_back(row->Id());
    return ids;
  }
  // The screen writes the chosen ID into siteId_. The default of 100 rows is more than the files
  // in these tests hold, so the row limit matters only where a test passes a smaller one.
  ControlPointListScreen* OpenControlPoints(int maxRows = 100) {
    auto* screen = new ControlPointListScreen("Site ID", siteId_, maxRows);
    desktop_->Add(screen, true);
    return screen;
  }

  BeneathWindow* beneath_ = nullptr;
  // No test file contains "old" as an ID or a description, so a buffer that still reads "old"
  // shows that nothing was delivered.
  char siteId_[16] = "old";
  char description_[22] = "old";
};

TEST_F(PickerTest, ControlPointsAreListedInSiteIdOrderAndShown) {
  WriteInternal("ctrlpnt.dat", "P3 third\r\nb2\r\nA1 first\r\n-X dash\r\n");
  ControlPointListScreen* screen = OpenControlPoints();
  // The order ignores case: by plain character codes "b2" would come after "P3", because 'b' is 98
  // and 'P' is 80. The dash sorts before the letters.
  EXPECT_EQ(RowTexts(screen->List()), (std::vector<std::string>{"-X", "A1", "b2", "P3"}));
  EXPECT_EQ(RowIds(screen->List()), (std::vector<int>{1, 2, 3, 4}));
  // The first row is current as soon as the list opens, which is why a lone ENTER in the later
  // tests takes the first row.
  EXPECT_EQ(screen->List()->Current(), screen->List()->Rows().front());
  EXPECT_EQ(screen->List()->Id(), PointListScreen::kListId);
  EXPECT_EQ(screen->List()->Rect(), gui::GuiRect(2, 24, 237, 315));
  const gui::GuiRect list = screen->List()->Rect();
  for (const char* id : {"-X", "A1", "b2", "P3"}) EXPECT_TRUE(Shows(list, id, ListRowFont())) << id;
  EXPECT_TRUE(Shows(gui::GuiRect(0, 0, 239, 23), "Site ID", gui::DefaultTextFont()));
  EXPECT_FALSE(Shows(list, "first", ListRowFont())) << "the rows show only the IDs";
}

TEST_F(PickerTest, EnterTakesTheIdRewritesTheFileSortedAndTellsTheWindowOnTop) {
  WriteInternal("ctrlpnt.dat", "P3 third\r\nb2\r\nA1 first\r\n-X dash\r\n");
  OpenControlPoints();
  // Down moves from "-X" to "A1", the second row in sorted order and the third line of the file.
  RunKeys({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_STREQ(siteId_, "A1");
  ASSERT_EQ(beneath_->results.size(), 1u);
  EXPECT_EQ(beneath_->results[0].parameter, gui::kKeyEnter);
  EXPECT_EQ(desktop_->TopWindow(), beneath_);
  // Whole lines move with their IDs, and "b2", which has no text after it, is written back without
  // a trailing space.
  EXPECT_EQ(ReadInternal("ctrlpnt.dat"), "-X dash\r\nA1 first\r\nb2\r\nP3 third\r\n");
  EXPECT_FALSE(ValidateSettingsBlock(0)) << "the settings check word still matches";
}

TEST_F(PickerTest, ACommitOfFewerRowsThanPointsKeepsTheRest) {
  WriteInternal("ctrlpnt.dat", "C3 c\r\nB2 b\r\nA1 a\r\nB2 b again\r\n");
  ControlPointListScreen* screen = OpenControlPoints(3);
  // These are the first three points of the file, sorted among themselves. Sorting all four by ID
  // would have shown both B2 lines and left out C3.
  EXPECT_EQ(RowTexts(screen->List()), (std::vector<std::string>{"A1", "B2", "C3"}));
  RunKeys({gui::kKeyEnter});
  EXPECT_STREQ(siteId_, "A1");
  // The three listed points go back sorted into the first three places, and the fourth, which had
  // no row, stays behind them unchanged.
  EXPECT_EQ(ReadInternal("ctrlpnt.dat"), "A1 a\r\nB2 b\r\nC3 c\r\nB2 b again\r\n");
}

TEST_F(PickerTest, EscAndTheCloseButtonGiveNoResultAndTheGlobalKeysNothing) {
  // The lines are out of order on purpose: a save would sort them to A1, B2, so the unchanged file
  // at the end proves that closing without a choice wrote nothing.
  const std::string file = "B2\r\nA1\r\n";
  WriteInternal("ctrlpnt.dat", file);
  ControlPointListScreen* screen = OpenControlPoints();
  RunKeys({gui::kKeyPage, gui::kKeyMenu, gui::kKeyLog, 12, gui::kKeyMark});
  EXPECT_EQ(desktop_->TopWindow(), screen);
  RunKeys({gui::kKeyEsc});
  EXPECT_EQ(desktop_->TopWindow(), beneath_);
  ControlPointListScreen* again = OpenControlPoints();
  // The close button is reached through the caption bar among the screen's children. It stays null
  // if there is no such bar, and the assertion below stops the test before the pointer is used.
  gui::GuiWidget* close = nullptr;
  for (gui::GuiWidget* child : again->Children()) {
    if (dynamic_cast<CaptionBar*>(child)) close = child->Find(gui::kIdClose);
  }
  ASSERT_NE(close, nullptr);
  // The tap lands on the middle of the button, so the test does not depend on where the caption
  // bar places it.
  PushTap((close->Rect().left + close->Rect().right) / 2, (close->Rect().top + close->Rect().bottom) / 2);
  RunLoop();
  EXPECT_EQ(desktop_->TopWindow(), beneath_);
  EXPECT_TRUE(beneath_->results.empty());
  EXPECT_STREQ(siteId_, "old");
  EXPECT_EQ(ReadInternal("ctrlpnt.dat"), file);
}

// A list whose save fails: the file-error box of that failure, and the
// list delivers its ID and closes as after a save that worked.
struct SaveBoxCase {
  StorageError error;
  const char* box;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const SaveBoxCase& c, std::ostream* os) { *os << c.box; }
// The write hook is a plain function and can carry no state of its own, so the error it returns is
// kept here. The test sets it before it installs the hook.
StorageError failedWrite = kStorageOk;
StorageError FailEveryWrite(StorageFile*, const void*, size_t) { return failedWrite; }

class ControlPointSaveBoxTest : public PickerTest, public ::testing::WithParamInterface<SaveBoxCase> {};

TEST_P(ControlPointSaveBoxTest, AFailedSaveShowsTheFileErrorBoxAndTheListStillDelivers) {
  const std::string file = "P3 third\r\nA1 first\r\n";
  WriteInternal("ctrlpnt.dat", file);
  OpenControlPoints();
  failedWrite = GetParam().error;
  // The hook goes in after the file is written and the list is open, so the failure strikes the
  // save that ENTER starts.
  SetSurveyFileWriteForTesting(&FailEveryWrite);
  bool entered = false;
  // The first call finds no box and sends ENTER, the next finds the error box, records it and
  // closes it with ESC, and the last finds neither and ends the loop. The box is looked for first
  // because entered is already true when it appears.
  RunLoop([&]() {
    if (auto* box = TopAs<MessageBoxWindow>()) {
      boxes_.push_back(Describe(box));
      PushKey(gui::kKeyEsc);
      return true;
    }
    if (entered) return false;
    entered = true;
    PushKey(gui::kKeyEnter);
    return true;
  });
  EXPECT_EQ(boxes_, std::vector<std::string>{GetParam().box});
  EXPECT_STREQ(siteId_, "A1");
  ASSERT_EQ(beneath_->results.size(), 1u);
  EXPECT_EQ(desktop_->TopWindow(), beneath_);
  EXPECT_EQ(ReadInternal("ctrlpnt.dat"), file) << "the old file stays";
}

// The case names use the error's number because GoogleTest allows only letters, digits and
// underscores there, and the box text has spaces, '|' and '$'. The errors must differ, since two
// equal names are refused.
INSTANTIATE_TEST_SUITE_P(
    Errors, ControlPointSaveBoxTest,
    ::testing::Values(SaveBoxCase{kStorageShortWrite, "File Error|Error writing$file.$Not enough$space"},
                      SaveBoxCase{kStorageCreateFailed, "File Error|Error writing$file.$General error"}),
    [](const ::testing::TestParamInfo<SaveBoxCase>& info) { return "Error" + std::to_string(info.param.error); });

TEST_F(PickerTest, EnterOnAnEmptyListDoesNothing) {
  ControlPointListScreen* points = OpenControlPoints();
  // There is no row to take, so ENTER must neither close the list nor create the file.
  RunKeys({gui::kKeyEnter});
  EXPECT_EQ(desktop_->TopWindow(), points);
  EXPECT_FALSE(InternalExists("ctrlpnt.dat"));
  // The list has to go before the chooser opens, so that the checks below concern the chooser
  // alone.
  RunKeys({gui::kKeyEsc});
  auto* chooser = new SiteDescriptionChooser(description_);
  desktop_->Add(chooser, true);
  RunKeys({gui::kKeyEnter});
  EXPECT_EQ(desktop_->TopWindow(), chooser);
  EXPECT_TRUE(beneath_->results.empty());
  EXPECT_STREQ(description_, "old");
}

TEST_F(PickerTest, TheChooserListsTheRecentDescriptionsAndDeliversTheChosenOne) {
  WriteInternal("sitedesc.dat", "north corner\r\nbridge\r\nfence post\r\n");
  auto* chooser = new SiteDescriptionChooser(description_);
  desktop_->Add(chooser, true);
  // The descriptions keep the order of the file, unlike the control points: sorted, "bridge" would
  // come first.
  EXPECT_EQ(RowTexts(chooser->List()), (std::vector<std::string>{"north corner", "bridge", "fence post"}));
  EXPECT_EQ(RowIds(chooser->List()), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(chooser->List()->Id(), SiteDescriptionChooser::kListId);
  const gui::GuiRect list = chooser->List()->Rect();
  for (const char* text : {"north corner", "bridge", "fence post"}) EXPECT_TRUE(Shows(list, text, ListRowFont()));
  EXPECT_TRUE(Shows(gui::GuiRect(0, 0, 239, 30), "Site Description", gui::DefaultTextFont()));
  EXPECT_EQ(chooser->SelectedId(), SiteDescriptionChooser::kFirstRowId);
  // The row IDs start at 2 in this list, so two steps down lead from 2 to 4, "fence post".
  RunKeys({gui::kKeyDown, gui::kKeyDown});
  EXPECT_EQ(chooser->SelectedId(), 4);
  RunKeys({gui::kKeyEnter});
  EXPECT_STREQ(description_, "fence post");
  ASSERT_EQ(beneath_->results.size(), 1u);
  EXPECT_EQ(desktop_->TopWindow(), beneath_);
}

TEST_F(PickerTest, TheChosenTextIsCutToTheDestination) {
  WriteInternal("sitedesc.dat", "a long description\r\n");
  // Six bytes hold five characters and the terminator, so "a long description" ends as "a lon". In
  // the same way tiny, with three bytes, takes "AB" of "ABCD".
  char small[6] = "";
  desktop_->Add(new SiteDescriptionChooser(small), true);
  RunKeys({gui::kKeyEnter});
  EXPECT_STREQ(small, "a lon");
  WriteInternal("ctrlpnt.dat", "ABCD\r\n");
  char tiny[3] = "";
  desktop_->Add(new ControlPointListScreen("Site ID", tiny, 100), true);
  RunKeys({gui::kKeyEnter});
  EXPECT_STREQ(tiny, "AB");
}

TEST_F(PickerTest, EscClosesTheChooserWithoutAResult) {
  WriteInternal("sitedesc.dat", "bridge\r\n");
  desktop_->Add(new SiteDescriptionChooser(description_), true);
  RunKeys({gui::kKeyEsc});
  EXPECT_EQ(desktop_->TopWindow(), beneath_);
  EXPECT_TRUE(beneath_->results.empty());
  EXPECT_STREQ(description_, "old");
}

}  // namespace
}  // namespace ostrel
