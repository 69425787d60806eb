// The screens that start data collection, through the real kit: the Welcome
// popup's rows and where they lead, the job file list (its filter, order,
// limit, the built-in libraries, opening a job or choosing it for a restart
// with its map), the job name and site ID entries, and the Job Mode screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/device/memory_dat.h"
#include "frame/window/program_quit.h"
#include "frame/settings/warm_start.h"
#include "screens/gis/start/job_entry_screens.h"
#include "screens/gis/start/job_file_list_screen.h"
#include "screens/gis/start/job_mode_screen.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "screens/gis/start/welcome_screen.h"
#include "mapdb/containers/map_file_lists.h"
#include "platform/win/message_loop.h"
#include "screens/nav/pages/nav_page_switching.h"
#include "screens/nav/pages/satellite_status_page.h"
#include "tests/screens/gis/gis_screen_kit.h"

namespace ostrel::testing {
namespace {

using JobStartTest = GisScreenTest;

// The arguments are taken by value, so a literal such as "Open Job" reaches the constructor as a
// const char pointer. The desktop gets the raw pointer, and the typed one is returned for the
// checks.
template <typename T, typename... Args>
T* Open(Args... args) {
  auto* screen = new T(args...);
  gui::GuiDesktop::Instance()->Add(screen, true);
  return screen;
}

JobFileListScreen* OpenJobList() { return Open<JobFileListScreen>("Open Job", false); }

// Returns an input for Run. The text is set when the loop falls idle and not when the list is
// built, so it keeps its place before the ENTER that follows. The pointers are captured as they
// are, so the dialog must still be open at that moment.
std::function<void()> Enter(TextEntryDialog* dialog, const char* text) {
  return [dialog, text] { dialog->EditField()->SetText(text); };
}

TEST_F(JobStartTest, WelcomeRowsLeadToTheirScreens) {
  struct Case {
    int downs;
    const char* opens;
  } cases[] = {{0, "JobName"}, {1, "JobList"}, {2, "SiteId"}};
  // Each case opens a fresh Welcome popup and presses Down as often as its row lies below the top:
  // 0, 1 or 2 times.
  for (const Case& c : cases) {
    WelcomeScreen* welcome = Open<WelcomeScreen>();
    EXPECT_EQ(RowTexts(welcome->List()),
              (std::vector<std::string>{"Create New Job", "Open Existing Job", "Reference Station"}));
    EXPECT_STREQ(welcome->Caption()->Text(), "Welcome");
    std::vector<Input> keys(size_t(c.downs), gui::kKeyDown);
    keys.push_back(gui::kKeyEnter);
    Run(keys);
    std::vector<gui::GuiWidget*> windows = Windows();
    ASSERT_EQ(windows.size(), 1u) << c.opens << ": the Welcome popup closed";
    const std::string opened = dynamic_cast<JobNameScreen*>(windows[0])       ? "JobName"
                               : dynamic_cast<JobFileListScreen*>(windows[0]) ? "JobList"
                               : dynamic_cast<SiteIdScreen*>(windows[0])      ? "SiteId"
                                                                              : "other";
    EXPECT_EQ(opened, c.opens);
    // The opened screen is removed because the next case counts the windows and expects exactly
    // one.
    windows[0]->Destroy();
    RunLoop();
  }
  Open<WelcomeScreen>();
  // The first two inputs must leave the popup open without any effect. Only the Esc at the end
  // closes it.
  Run({'x', gui::kKeyPage, gui::kKeyEsc});
  EXPECT_TRUE(Windows().empty()) << "ESC closes, other keys are ignored";
}

TEST_F(JobStartTest, JobListFiltersWithCaseSkipsLongNamesAndShowsTheLastFoundOnTop) {
  // Three of these names qualify. The lower-case job1.qvj fails the case-sensitive filter,
  // ABCDEFGHIJK has 11 characters where 10 still pass, and the last two have other extensions. The
  // folder created below is skipped although its name fits.
  for (const char* name : {"B.QVJ", "A.QVJ", "job1.qvj", "ABCDEFGHIJ.QVJ", "ABCDEFGHIJK.QVJ", "C.QVF", "NOTES.TXT"})
    Put(name, "x");
  std::filesystem::create_directory(root_.Internal() / "FOLDER.QVJ");
  JobFileListScreen* list = OpenJobList();
  EXPECT_EQ(RowTexts(list->List()), (std::vector<std::string>{"B.QVJ", "ABCDEFGHIJ.QVJ", "A.QVJ"}));
  EXPECT_EQ(list->FileCount(), 3);
  // The index follows the order in which files were found, while the rows show that order
  // reversed. With A, ABCDEFGHIJ and B found as 0, 1 and 2, the top row B is 2, and one Down leads
  // to 1.
  EXPECT_EQ(list->SelectedIndex(), 2) << "the top row";
  EXPECT_STREQ(list->Caption()->Text(), "Open Job");
  Run({gui::kKeyDown});
  EXPECT_EQ(list->SelectedIndex(), 1);
}

TEST_F(JobStartTest, AnEmptyListClosesOnEnterAndAFullOneListsTheFirst255) {
  Open<JobFileListScreen>("Open Job", false);
  // There is no file to open, so ENTER just closes the list.
  Run({gui::kKeyEnter});
  EXPECT_TRUE(Windows().empty());

  // Five files more than the list holds. The limit cuts off J256 to J260 before the order is
  // reversed, so J255 is on top and J001 at the bottom.
  for (int i = 1; i <= 260; ++i) {
    char name[16];
    // The zero padding makes the order by name the same as the order by number.
    std::snprintf(name, sizeof name, "J%03d.QVJ", i);
    Put(name, "");
  }
  JobFileListScreen* list = OpenJobList();
  const std::vector<std::string> rows = RowTexts(list->List());
  ASSERT_EQ(rows.size(), 255u);
  EXPECT_EQ(rows.front(), "J255.QVJ");
  EXPECT_EQ(rows.back(), "J001.QVJ");
}

TEST_F(JobStartTest, TheLibraryListWritesTheBuiltInLibrariesFirst) {
  // Both libraries are deleted first, so their rows can only appear if opening the list writes
  // them again.
  std::filesystem::remove(root_.Internal() / "GENERIC.QVF");
  std::filesystem::remove(root_.Internal() / "TUTORIAL.QVF");
  JobFileListScreen* list = Open<JobFileListScreen>("Feature Library", true);
  EXPECT_EQ(RowTexts(list->List()), (std::vector<std::string>{"TUTORIAL.QVF", "GENERIC.QVF"}));
  // TUTORIAL is on top, so one Down selects GENERIC, whose name must reach the Job Mode screen.
  Run({gui::kKeyDown, gui::kKeyEnter});
  auto* mode = TopAs<JobModeScreen>();
  ASSERT_NE(mode, nullptr);
  EXPECT_STREQ(mode->LibraryName(), "GENERIC.QVF");
}

TEST_F(JobStartTest, OpeningAJobShowsItsNewFeatureListOrTheJobModeOrWhyNot) {
  ASSERT_TRUE(TutorialJob("ROADS"));
  CloseJob(true);
  // A library's bytes under a job's extension give a file that opens but has no job kind, so the
  // Job Mode screen has to ask for it.
  Put("LIB.QVJ", Get("GENERIC.QVF"));
  Put("BAD.QVJ", "not a job file");

  OpenJobList();
  // Two Downs reach BAD, the first ENTER tries to open it, and the second closes the error box.
  // The list is gone too after the failure.
  Run({gui::kKeyDown, gui::kKeyDown, gui::kKeyEnter, gui::kKeyEnter});  // ROADS, LIB, BAD
  EXPECT_TRUE(Showed("Error|Cannot|open file|BAD.QVJ"));
  EXPECT_FALSE(IsJobOpen());
  EXPECT_TRUE(Windows().empty());

  OpenJobList();
  Run({gui::kKeyEnter});
  auto* features = TopAs<NewFeatureScreen>();
  ASSERT_NE(features, nullptr) << "ROADS.QVJ";
  EXPECT_STREQ(features->Caption()->Text(), "ROADS");
  features->Destroy();
  RunLoop();
  // The job is closed so that LIB.QVJ is opened from a state without a job.
  CloseJob(true);

  OpenJobList();
  Run({gui::kKeyDown, gui::kKeyEnter});  // LIB.QVJ: a library without a job kind
  auto* mode = TopAs<JobModeScreen>();
  ASSERT_NE(mode, nullptr);
  EXPECT_STREQ(mode->LibraryName(), "");
  // Down chooses Post-processing. For a job that is already open this only sets the kind, and no
  // New Feature list follows as it does after creating a job.
  Run({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_TRUE(Windows().empty());
  JobModelGuard lock;
  EXPECT_EQ(GetJobDocument().jobKind, kJobKindPostProcessing) << "only the kind is set";
}

TEST_F(JobStartTest, AJobWithADetailMapOfItsNameIsChosenForARestart) {
  ASSERT_TRUE(TutorialJob("FARM"));
  CloseJob(true);
  Put("FARM.IMI", "");
  // The map file must exist before the scan, and the scan must come before the list opens, for
  // FARM.IMI to be matched to FARM.QVJ.
  ScanDetailMapFiles();
  // A quit message or restart request left from before would satisfy the checks below, so both are
  // cleared first.
  win::ResetMessageLoop();
  ClearRestartRequest();
  SetWarmStartMarker(1);

  OpenJobList();
  Run({gui::kKeyEnter});
  EXPECT_FALSE(IsJobOpen()) << "opened by the next start";
  EXPECT_TRUE(Windows().empty());
  EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "FARM.QVJ");
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "FARM.IMI");
  EXPECT_EQ(ReadSetting(setting::StartupMode), 2);
  EXPECT_TRUE(IsRestartRequested());
  win::WinMessage message{};
  // GetMessage returns false for the quit message, and its wParam carries the exit code, here the
  // one that asks for a restart.
  EXPECT_FALSE(win::GetMessage(message));
  EXPECT_EQ(message.wParam, static_cast<uintptr_t>(kRestartQuitCode));
  // Loads the settings back from their file, so the two checks after it prove what was saved and
  // not just what was in memory.
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "FARM.QVJ") << "saved before the quit";
  EXPECT_EQ(ReadSetting(setting::StartupMode), 2);

  // The request, message loop, marker and settings live outside the fixture's members, so they are
  // put back here by hand.
  ClearRestartRequest();
  win::ResetMessageLoop();
  SetWarmStartMarker(0);
  WriteSettingText(setting::PendingJobFile, "");
  WriteSetting(setting::StartupMode, int32_t{0});
}

TEST_F(JobStartTest, JobNameDefaultsToTheFirstFreeNameAndRefusesBadOrTakenNames) {
  auto* dialog = Open<JobNameScreen>();
  EXPECT_STREQ(dialog->Text(), "JOB1");
  dialog->Destroy();
  RunLoop();

  Put("JOB1.QVJ", "x");
  // With JOB1.QVJ present the search for a free name moves on to JOB2.
  dialog = Open<JobNameScreen>();
  EXPECT_STREQ(dialog->Text(), "JOB2");
  Run({Enter(dialog, ""), gui::kKeyEnter});
  EXPECT_EQ(TopAs<JobNameScreen>(), dialog) << "an empty name is ignored";
  // The space makes the name invalid. The first ENTER brings the error and the second closes its
  // box, after which the same dialog is on top again.
  Run({Enter(dialog, "MY JOB"), gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_TRUE(Showed("Error|Invalid|file name."));
  EXPECT_EQ(TopAs<JobNameScreen>(), dialog);
  Run({Enter(dialog, "JOB1"), gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_TRUE(Showed("Attention|File|JOB1.QVJ|already exists."));
  EXPECT_EQ(TopAs<JobNameScreen>(), dialog);

  // Only the trailing '_' goes and the lower-case letters stay. An accepted name leads on to the
  // library list, not yet to a job.
  Run({Enter(dialog, "Site7_"), gui::kKeyEnter});
  EXPECT_EQ(GetJobName(), "Site7") << "the trailing '_' dropped";
  auto* libraries = TopAs<JobFileListScreen>();
  ASSERT_NE(libraries, nullptr);
  EXPECT_STREQ(libraries->Caption()->Text(), "Feature Library");
  EXPECT_EQ(RowTexts(libraries->List()), (std::vector<std::string>{"TUTORIAL.QVF", "GENERIC.QVF"}));
}

TEST_F(JobStartTest, SiteIdIsStoredPaddedStartsTheReferenceStationAndShowsTheSatellitePage) {
  // Fills the name with other letters first, so that any left behind the shorter "AB" show up in
  // the byte comparison below.
  WriteSettingText(setting::RawDataSiteName, "ZZZZZ");
  gui::GuiDesktop::Instance()->Add(CreateNavigationPage(1), true);
  auto* dialog = Open<SiteIdScreen>();
  EXPECT_STREQ(dialog->Text(), "0001");
  Run({Enter(dialog, "A-1"), gui::kKeyEnter});
  EXPECT_EQ(TopAs<SiteIdScreen>(), dialog) << "refused without a word";
  EXPECT_EQ(shown_.back().find("Error"), std::string::npos);
  EXPECT_FALSE(IsReferenceStationMode());

  Run({Enter(dialog, "AB_"), gui::kKeyEnter});
  const uint8_t* fields = GetSettingsBlock().fields;
  for (size_t offset : {size_t{1112}, size_t{1120}}) {
    // Both strings are built with a length of six, so the zero bytes after "AB" are compared too.
    // A plain C string comparison would stop at the first of them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fields + offset), 6), std::string("AB\0\0\0\0", 6)) << offset;
  }
  EXPECT_TRUE(IsReferenceStationMode());
  EXPECT_TRUE(IsRawRecordingActive());
  const std::vector<gui::GuiWidget*> windows = Windows();
  ASSERT_EQ(windows.size(), 1u) << "the map page gave way";
  EXPECT_NE(dynamic_cast<SatelliteStatusPage*>(windows[0]), nullptr);
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 0);
  // This test uses the plain kit, which does not reset the flag, so it is cleared here for the
  // tests that follow.
  SetReferenceStationFlag(false);
}

TEST_F(JobStartTest, JobModeIgnoresEscCreatesTheJobAndTellsWhyNot) {
  // The screen is given only the library. The job's name comes from here, and with it the name of
  // the file that is created.
  SetJobName("PP1");
  auto* mode = Open<JobModeScreen>("GENERIC.QVF");
  EXPECT_STREQ(mode->Caption()->Text(), "Job Mode");
  EXPECT_EQ(RowTexts(mode->List()), (std::vector<std::string>{"Real-time", "Post-processing"}));
  Run({gui::kKeyEsc, gui::kKeyPage});
  EXPECT_EQ(TopAs<JobModeScreen>(), mode) << "ESC and other keys are ignored";
  // Down moves from Real-time to Post-processing, and ENTER creates the job and opens its New
  // Feature list.
  Run({gui::kKeyDown, gui::kKeyEnter});
  EXPECT_NE(TopAs<NewFeatureScreen>(), nullptr);
  EXPECT_TRUE(IsJobOpen());
  EXPECT_TRUE(IsRawRecordingActive()) << "post-processing records raw data";
  {
    // The inner block releases the guard before the screen is destroyed and the job closed.
    JobModelGuard lock;
    EXPECT_EQ(GetJobDocument().jobKind, kJobKindPostProcessing);
  }
  TopAs<NewFeatureScreen>()->Destroy();
  RunLoop();
  CloseJob(true);

  SetJobName("RT1");
  Open<JobModeScreen>("MISSING.QVF");
  // The first ENTER takes Real-time and fails on the missing library. The second closes the error
  // box.
  Run({gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_TRUE(Showed("Error|Cannot|open file|MISSING.QVF"));
  EXPECT_FALSE(IsJobOpen());

  // A folder under the job file's name makes creating the file fail, while the library itself can
  // be opened. The job name is still RT1, as the failed attempt above did not clear it.
  std::filesystem::create_directory(root_.Internal() / "RT1.QVJ");
  Open<JobModeScreen>("GENERIC.QVF");
  Run({gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_TRUE(Showed("Error|Cannot|create file|RT1.QVJ")) << ::testing::PrintToString(shown_);
  EXPECT_EQ(TopAs<NewFeatureScreen>(), nullptr);
}

}  // namespace
}  // namespace ostrel::testing
