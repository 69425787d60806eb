// The program's start-up and shutdown, run in the test process.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstring>
#include <filesystem>
#include <span>

#include "app/startup/gps_server_broadcast.h"
#include "frame/device/memory_dat.h"
#include "session/module_initialisers.h"
#include "app/startup/program_hooks.h"
#include "frame/storage/storage_files.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/base/gui_types.h"
#include "platform/win/instance_lock.h"
#include "platform/win/task_bar.h"
#include "session/device_root.h"
#include "navigation/state/memory_dat_records.h"
#include "navigation/stores/waypoint_store.h"
#include "platform/storage/small_volume.h"
#include "tests/app/startup/startup_fixture.h"
#include "tests/support/foreign_program.h"
#include "tests/support/shown_text.h"

namespace ostrel {
namespace {

using testing::StartupTest;
using testing::restartCalls;
using testing::restartSucceeds;

std::vector<std::string> InitialiserNames() {
  std::vector<std::string> names;
  for (const ModuleInitialiser& step : ModuleInitialisers()) names.emplace_back(step.name);
  return names;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(StartupTest, ModuleInitialisersRunInTheirOrder) {
  EXPECT_EQ(InitialiserNames(),
            (std::vector<std::string>{"StorageInitHook", "LoadMemoryDat", "WaypointNameIndex::Rebuild",
                                      "ApplyLanguageSetting", "LoadUiMessages", "ApplyLanguageFonts",
                                      "ValidateSettingsBlock", "InitNavigationState", "WaypointStore::Validate",
                                      "WaypointMessageStore::Validate", "AlmanacStore::Validate", "ResetGpsClock",
                                      "InitStatusFlags", "ResetTransferState", "UserDatumStore::Validate",
                                      "ModuleInitHook", "UserGridStore::Validate", "SetWarmStartMarker"}));
}

TEST_F(StartupTest, FirstRunStartsAndStopsInOrderAndSavesTheState) {
  win::ShowWindow(win::EnsureTaskBarWindow(), win::kSwHide);
  ASSERT_EQ(RunAndQuit(), 0);
  const std::vector<std::string> expected = Concat({
      {"CreateMutex", "SaveRestartCommand", "LoadCustomStringsFile", "LoadCustomFonts", "ClearSbasDataTable",
       "BroadcastGpsServerShutdown", "LoadDeviceSerialNumber", "CreateWindow", "CreateKitObjects",
       "RunModuleInitialisers"},
      InitialiserNames(),
      {"ShowFirstScreen", "SetTimer", "WriteStartSettings", "GetDC", "MapCanvas::Create", "InitMapEngine",
       "PrepareMapFiles", "IsMapInMapList", "MapFileName::Set", "LoadStartupMap", "SetInitialMapZoom",
       "CurrentBaseMapName", "StartReceiverLink", "DiscoverSerialPorts", "SerialPortHub::OpenAll",
       "StartPcLinkWorker", "StartNmeaOutput", "OpenStoredRasterMap", "ShowWindow", "ApplyTaskBarVisibility",
       "Execute", "ClearMainWindowHandle", "StopPcLinkWorker", "StopNmeaOutput", "SerialPortHub::CloseAll",
       "StopReceiverLink",
       "RunShutdownSequence", "ShutdownHook", "ClearCanvasBitmap", "CloseJob", "StopRawRecording",
       "SaveMemoryDat", "QuitApplication", "MapCanvas::Destroy", "ReleaseDC", "DeleteKitObjects",
       "CloseMutex", "BroadcastGpsServerStartup", "ShowTaskBar"},
  });
  EXPECT_EQ(ProgramSteps(), expected);
  EXPECT_TRUE(MemoryDatExists());
  EXPECT_EQ(win::BroadcastLog(),
            (std::vector<std::string>{kGpsServerShutdownMessage, kGpsServerStartupMessage}));
  EXPECT_TRUE(win::IsTaskBarShown());
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
  EXPECT_EQ(ReadSetting(setting::StartedFlag), 1);
}

TEST_F(StartupTest, SecondRunRestoresTheStateFromMemoryDat) {
  ASSERT_EQ(RunWith([] {
              WriteSetting(setting::NavPageIndex, int32_t{6});
              QuitApplication(0);
            }),
            0);
  ASSERT_TRUE(MemoryDatExists());
  ResetSettingsToFactory();
  ClearProgramSteps();
  win::ResetMessageLoop();
  ASSERT_EQ(RunAndQuit(), 0);
  EXPECT_EQ(ReadSetting(setting::NavPageIndex), 6);
  EXPECT_FALSE(HasStep("SetInitialMapZoom")) << "the zoom came back with MEMORY.DAT";
}

// At the end no window is left for the alarm: a failed save of MEMORY.DAT
// is told on standard error, and the previous file stays.
TEST_F(StartupTest, FailedSaveAtTheEndIsToldOnStandardError) {
  ASSERT_EQ(RunAndQuit(), 0);
  ASSERT_TRUE(MemoryDatExists());
  const std::string before = root_.ReadFile("DaVadero/MEMORY.DAT");
  std::filesystem::create_directory(root_.Internal() / "MEMORY.DAT.tmp");  // cannot be created
  ClearProgramSteps();
  win::ResetMessageLoop();
  ::testing::internal::CaptureStderr();
  const int result = RunAndQuit();
  const std::string told = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(HasStep("SaveMemoryDat failed"));
  EXPECT_NE(told.find("MEMORY.DAT could not be written"), std::string::npos) << told;
  EXPECT_EQ(root_.ReadFile("DaVadero/MEMORY.DAT"), before);
}

// A fresh root (no MEMORY.DAT yet) whose store is full at the end: there is
// no previous file to keep, so the save keeps the records that fit, in the
// file's order, and says which; the next start loads them. With no room at
// all nothing is kept, and that is said instead.
class FullStoreAtTheEnd : public StartupTest {
 protected:
  static void Leave(uint64_t room) {
    constexpr uint64_t kLarge = uint64_t{1} << 40;
    storage::SimulateSmallVolumeForTesting(kLarge);
    storage::SimulateSmallVolumeForTesting(kLarge - storage::SmallVolumeSpaceNow()->free + room);
  }
  void TearDown() override {
    storage::SimulateSmallVolumeForTesting(std::nullopt);
    StartupTest::TearDown();
  }
  // One run that does `action` once its loop runs, then quits; what it said
  // on standard error.
  std::string RunAndTell(const std::function<void()>& action = [] {}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunWith([&] {
                action();
                QuitApplication(0);
              }),
              0);
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(FullStoreAtTheEnd, AFreshRootKeepsTheRecordsThatFitAndSaysWhich) {
  ASSERT_FALSE(MemoryDatExists());
  WaypointRecord mark{};
  std::memcpy(mark.name, "KEPT    ", 8);
  mark.latitude = 0.8;
  mark.longitude = 0.2;
  mark.status = kWaypointInUse;
  // Room for the header, the almanac, the UTC parameters and the waypoints
  // (50,444 bytes in 13 blocks of the volume), not for the routes after them.
  Leave(14 * storage::kSmallVolumeBlock);
  const std::string told = RunAndTell([&] { EXPECT_EQ(WaypointStore::Put(mark, 5), 1); });
  storage::SimulateSmallVolumeForTesting(std::nullopt);
  EXPECT_TRUE(HasStep("SaveMemoryDat failed"));
  EXPECT_NE(told.find("MEMORY.DAT could be written only in part"), std::string::npos) << told;
  EXPECT_NE(told.find("it keeps the almanac, the waypoints;"), std::string::npos) << told;
  EXPECT_NE(told.find("the routes, the settings"), std::string::npos) << told;
  EXPECT_EQ(told.find("previous file is kept"), std::string::npos) << "there was none";
  ASSERT_TRUE(MemoryDatExists());
  EXPECT_EQ(std::filesystem::file_size(root_.Internal() / "MEMORY.DAT"), 228u + 1792u + 32u + 48392u);
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT.tmp"));

  ASSERT_EQ(WaypointStore::Delete(5), 1);
  ClearProgramSteps();
  win::ResetMessageLoop();
  ASSERT_EQ(RunAndQuit(), 0);
  WaypointRecord read{};
  ASSERT_EQ(WaypointStore::Get(read, 5), 1) << "the kept waypoints came back";
  EXPECT_EQ(std::string(read.name, 4), "KEPT");
  WaypointStore::Delete(5);
}

TEST_F(FullStoreAtTheEnd, AFreshRootWithoutRoomKeepsNothingAndSaysSo) {
  ASSERT_FALSE(MemoryDatExists());
  Leave(0);
  const std::string told = RunAndTell();
  EXPECT_NE(told.find("MEMORY.DAT could not be written"), std::string::npos) << told;
  EXPECT_NE(told.find("there was none before"), std::string::npos) << told;
  EXPECT_EQ(told.find("previous file is kept"), std::string::npos) << told;
  EXPECT_FALSE(MemoryDatExists());
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT.tmp"));
}

TEST_F(StartupTest, UnusableMemoryDatCountsAsNotLoaded) {
  root_.WriteFile("DaVadero/MEMORY.DAT", std::string(300, 'x'));
  ASSERT_EQ(RunAndQuit(), 0);
  EXPECT_TRUE(HasStep("SetInitialMapZoom"));
}

TEST_F(StartupTest, FirstScreenIsDrawnIntoTheHostDisplay) {
  gui::GuiDisplay display;
  QuitApplication(0);
  ProgramEntry entry;
  entry.display = &display;
  ASSERT_EQ(WinMain(entry), 0);
  // The first screen is the splash: cream with a steel-blue band.
  EXPECT_EQ(display.Surface()[5 * gui::kScreenWidth + 5], gui::kGuiPalette[gui::kColorCream]);
  EXPECT_EQ(display.Surface()[160 * gui::kScreenWidth + 5], gui::kGuiPalette[gui::kColorSteelBlue]);
}

TEST_F(StartupTest, SecondInstanceEndsAtOnce) {
  win::InstanceLock running;
  ASSERT_EQ(running.Acquire(session::kInstanceLockName), win::kErrorSuccess);
  EXPECT_EQ(RunAndQuit(), 0);
  EXPECT_EQ(ProgramSteps(), std::vector<std::string>{"CreateMutex"});
  EXPECT_TRUE(win::BroadcastLog().empty());
  EXPECT_EQ(win::FindWindowByClass(kMainWindowClass), nullptr);
  EXPECT_FALSE(MemoryDatExists());
}

TEST_F(StartupTest, MissingBaseMapEndsWithMinusOneAndSavesNothing) {
  std::filesystem::remove(root_.Internal() / "basemap.vkx");
  EXPECT_EQ(RunAndQuit(), kExitStartupFailed);
  EXPECT_TRUE(HasStep("MessageBox Error: Basemap not found"));
  EXPECT_TRUE(HasStep("IsMapInMapList internal"));
  EXPECT_FALSE(HasStep("Execute"));
  EXPECT_FALSE(HasStep("StartReceiverLink"));
  EXPECT_EQ(ProgramSteps().back(), "BroadcastGpsServerStartup");
  EXPECT_EQ(win::BroadcastLog(),
            (std::vector<std::string>{kGpsServerShutdownMessage, kGpsServerStartupMessage}));
  EXPECT_FALSE(MemoryDatExists());
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
}

TEST_F(StartupTest, ErrorBoxWaitsForTheUserToConfirm) {
  std::filesystem::remove(root_.Internal() / "basemap.vkx");
  int polls = 0;
  win::SetInputPump([&] {
    win::WindowHandle window = win::FindWindowByClass(kMainWindowClass);
    if (!window || ++polls > 1) return;
    win::PostMessage(window, win::kWmKeyDown, 'A', 0);   // not a confirmation
    win::PostMessage(window, win::kWmKeyDown, win::kVkReturn, 0);
  });
  EXPECT_EQ(WinMain(ProgramEntry{}), kExitStartupFailed);
  EXPECT_TRUE(HasStep("MessageBox Error: Basemap not found"));
}

// The box as the user sees it: caption, text and its OK button inside the
// box; a tap beside OK and a key that confirms nothing leave it up, a tap on
// OK ends it (and with it the start-up).
TEST_F(StartupTest, BaseMapNotFoundBoxShowsItsOkButtonAndEndsOnIt) {
  std::filesystem::remove(root_.Internal() / "basemap.vkx");
  gui::GuiDisplay display;
  const gui::GuiRect box(16, 112, 223, 207);
  const gui::GuiFont* text = gui::BuiltInFont(gui::BuiltInFontId::kBArial15);
  const gui::GuiFont* caption = gui::BuiltInFont(gui::BuiltInFontId::kBArial16);
  int polls = 0;  // the times the box waited for input
  bool text_shown = false, caption_shown = false, ok_shown = false, up_after_wrong_input = false;
  auto tap = [](win::WindowHandle window, int x, int y) {
    const intptr_t at = intptr_t(uint32_t(x) | uint32_t(y) << 16);
    win::PostMessage(window, win::kWmLButtonDown, 0, at);
    win::PostMessage(window, win::kWmLButtonUp, 0, at);
  };
  win::SetInputPump([&] {
    win::WindowHandle window = win::FindWindowByClass(kMainWindowClass);
    const bool boxUp = HasStep("MessageBox Error: Basemap not found") && !HasStep("BroadcastGpsServerStartup");
    win::WinMessage next;
    // The pump runs before every message the box takes: act only once it
    // has taken all and waits.
    if (!window || !boxUp || win::PeekMessage(next, 0, 0xFFFFFFFF, false)) return;
    ++polls;
    if (polls == 1) {
      caption_shown = testing::ShowsTextIn(display.Surface(), box, "Error", caption);
      text_shown = testing::ShowsTextIn(display.Surface(), box, "Basemap not found", text);
      // The button: "OK" in the lower part of the box.
      ok_shown = testing::ShowsTextIn(display.Surface(), gui::GuiRect(box.left, 170, box.right, box.bottom), "OK",
                                      text);
      tap(window, 40, 190);                               // beside the button
      win::PostMessage(window, win::kWmKeyDown, 'A', 0);  // not a confirmation
    } else if (polls == 2) {
      up_after_wrong_input = true;
      tap(window, 120, 190);  // on OK
    }
  });
  ProgramEntry entry;
  entry.display = &display;
  EXPECT_EQ(WinMain(entry), kExitStartupFailed);
  EXPECT_TRUE(caption_shown);
  EXPECT_TRUE(text_shown);
  EXPECT_TRUE(ok_shown) << "the box has its OK button";
  EXPECT_TRUE(up_after_wrong_input) << "a tap beside OK and another key leave the box up";
  EXPECT_EQ(polls, 2) << "the tap on OK ended it";
  EXPECT_FALSE(MemoryDatExists());
}

// A track log record a byte short of its MEMORY.DAT block.
std::span<uint8_t> ShortTrackRecord() {
  static std::array<uint8_t, 64024 - 1> record{};
  return record;
}

// A store whose record does not fit its MEMORY.DAT block would be neither
// loaded nor saved: start-up ends before the file is read, on the error
// box's path, and the file of the last run is left as it was.
class UnboundStoreTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    SetStoreRecordForTest(12, &ShortTrackRecord);
  }
  void TearDown() override {
    SetStoreRecordForTest(12, nullptr);
    EXPECT_TRUE(InstallProgramHooks()) << "the stores are bound again";
    StartupTest::TearDown();
  }
};

TEST_F(UnboundStoreTest, ARecordThatDoesNotFitItsBlockEndsTheStartUp) {
  SetStoreRecordForTest(12, nullptr);
  ASSERT_EQ(RunAndQuit(), 0);
  ASSERT_TRUE(MemoryDatExists());
  const std::string kept = root_.ReadFile("DaVadero/MEMORY.DAT");
  SetStoreRecordForTest(12, &ShortTrackRecord);
  ClearProgramSteps();
  win::ResetMessageLoop();

  ::testing::internal::CaptureStderr();
  const int result = RunAndQuit();
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, kExitStartupFailed);
  EXPECT_TRUE(HasStep("BindStoreMemoryDatBlocks failed"));
  EXPECT_NE(told.find("MEMORY.DAT block 12 does not fit"), std::string::npos) << told;
  EXPECT_TRUE(HasStep("MessageBox Error: Cannot$update file$MEMORY.DAT"));
  EXPECT_FALSE(HasStep("RunModuleInitialisers")) << "MEMORY.DAT is not read";
  EXPECT_FALSE(HasStep("Execute"));
  EXPECT_EQ(ProgramSteps().back(), "BroadcastGpsServerStartup");
  EXPECT_EQ(win::BroadcastLog(),
            (std::vector<std::string>{kGpsServerShutdownMessage, kGpsServerStartupMessage}));
  EXPECT_EQ(root_.ReadFile("DaVadero/MEMORY.DAT"), kept) << "nothing is saved";
  EXPECT_EQ(GetMainWindowHandle(), nullptr);
}

// The box of a text of three lines: a line taller for each further one,
// every line and OK inside it, and a tap on OK ends it.
TEST_F(UnboundStoreTest, ItsErrorBoxShowsEveryLineAndEndsOnOk) {
  gui::GuiDisplay display;
  const gui::GuiFont* text = gui::BuiltInFont(gui::BuiltInFontId::kBArial15);
  const int extra = 2 * gui::FontHeight(text);
  const gui::GuiRect box(16, 112 - extra / 2, 223, 207 + extra - extra / 2);
  bool shown = false, okShown = false;
  int polls = 0;
  win::SetInputPump([&] {
    win::WindowHandle window = win::FindWindowByClass(kMainWindowClass);
    if (HasStep("Execute")) QuitApplication(0);  // no box came: the program runs on
    win::WinMessage next;
    if (!window || !HasStep("MessageBox Error: Cannot$update file$MEMORY.DAT") ||
        win::PeekMessage(next, 0, 0xFFFFFFFF, false) || ++polls > 1)
      return;
    shown = testing::ShowsTextIn(display.Surface(), box, "Cannot", text) &&
            testing::ShowsTextIn(display.Surface(), box, "update file", text) &&
            testing::ShowsTextIn(display.Surface(), box, "MEMORY.DAT", text);
    okShown = testing::ShowsTextIn(display.Surface(), gui::GuiRect(box.left, box.bottom - 29, box.right, box.bottom),
                                   "OK", text);
    const intptr_t onOk = intptr_t(uint32_t(120) | uint32_t(box.bottom - 17) << 16);
    win::PostMessage(window, win::kWmLButtonDown, 0, onOk);
    win::PostMessage(window, win::kWmLButtonUp, 0, onOk);
  });
  ProgramEntry entry;
  entry.display = &display;
  EXPECT_EQ(WinMain(entry), kExitStartupFailed);
  EXPECT_TRUE(shown) << "the three lines lie inside the box";
  EXPECT_TRUE(okShown);
  EXPECT_EQ(polls, 1) << "the tap on OK ended it";
  EXPECT_FALSE(MemoryDatExists());
}

TEST_F(StartupTest, EmptyBaseMapIsCorrupted) {
  root_.WriteFile("DaVadero/basemap.vkx", "");
  EXPECT_EQ(RunAndQuit(), kExitStartupFailed);
  EXPECT_TRUE(HasStep("MessageBox Error: Basemap corrupted"));
  EXPECT_TRUE(HasStep("MapFileName::Set"));
  EXPECT_FALSE(HasStep("Execute"));
  EXPECT_FALSE(MemoryDatExists());
}

TEST_F(StartupTest, BaseMapOnlyInInternalStorageWithACardPresent) {
  root_.AddCard();
  ASSERT_EQ(RunAndQuit(), 0);
  EXPECT_TRUE(HasStep("IsMapInMapList internal"));
  EXPECT_TRUE(HasStep("Execute"));
}

// A copy to the card killed midway left its temporary file, hidden from
// the file manager's list: the next start removes it from both roots and
// leaves the files around it alone.
TEST_F(StartupTest, AStaleCopyTemporaryIsRemovedAtTheNextStart) {
  root_.AddCard();
  const std::string tmp(kStorageCopyTempName);
  root_.WriteFile("SD Card/" + tmp, std::string(256 * 1024, 'c'));
  root_.WriteFile("SD Card/A.QVJ", "job on the card");
  root_.WriteFile("DaVadero/" + tmp, std::string(1000, 'i'));
  root_.WriteFile("DaVadero/A.QVJ", "job");
  ASSERT_EQ(RunAndQuit(), 0);
  EXPECT_FALSE(std::filesystem::exists(root_.Card() / tmp));
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / tmp));
  EXPECT_EQ(root_.ReadFile("SD Card/A.QVJ"), "job on the card");
  EXPECT_EQ(root_.ReadFile("DaVadero/A.QVJ"), "job");
}

TEST_F(StartupTest, QuitFromAnotherThreadEndsTheLoop) {
  EXPECT_EQ(RunWith([] { QuitApplication(0); }), 0);
  EXPECT_TRUE(HasStep("RunShutdownSequence"));
  EXPECT_EQ(restartCalls.load(), 0);
}

TEST_F(StartupTest, RestartCodeStartsTheProgramAgainWithoutBroadcast) {
  EXPECT_EQ(RunWith([] { QuitApplication(kRestartQuitCode); }), 0);
  EXPECT_EQ(restartCalls.load(), 1);
  EXPECT_TRUE(MemoryDatExists());
  std::vector<std::string> steps = ProgramSteps();
  EXPECT_EQ(steps.back(), "RestartProgram");
  EXPECT_EQ(win::BroadcastLog(), std::vector<std::string>{kGpsServerShutdownMessage});
}

TEST_F(StartupTest, FailedRestartEndsInTheOrdinaryWayButLeavesTheTaskBar) {
  win::ShowWindow(win::EnsureTaskBarWindow(), win::kSwHide);
  restartSucceeds = false;
  EXPECT_EQ(RunAndQuit(kRestartQuitCode), 0);
  EXPECT_EQ(restartCalls.load(), 1);
  EXPECT_EQ(ProgramSteps().back(), "BroadcastGpsServerStartup");
  EXPECT_FALSE(win::IsTaskBarShown());
}

TEST_F(StartupTest, FactoryResetWritesNoMemoryDat) {
  ASSERT_EQ(RunAndQuit(), 0);
  ASSERT_TRUE(MemoryDatExists());
  ClearProgramSteps();
  win::ResetMessageLoop();
  EXPECT_EQ(RunWith([] {
              SetWarmStartMarker(0);
              DeleteMemoryDat();
              QuitApplication(kRestartQuitCode);
            }),
            0);
  EXPECT_FALSE(HasStep("RunShutdownSequence"));
  EXPECT_FALSE(MemoryDatExists());
  EXPECT_EQ(restartCalls.load(), 1);
}

// The restart replaces the process by the program's own file: here the test
// program, started again with a filter that runs nothing (exit code 0).
TEST(StartupRestartDeathTest, RestartReplacesTheProcess) {
  if (const std::string why = testing::SelfExecMissingUnderEmulator(); !why.empty()) GTEST_SKIP() << why;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::TestRoot root;
  root.WriteFile("DaVadero/basemap.vkx", testing::StartupBaseMap());
  EXPECT_EXIT(
      {
        storage::SetDeviceRoot(root.Path());
        win::FakeClock clock;
        win::SetClock(&clock);
        QuitApplication(kRestartQuitCode);
        ProgramEntry entry;
        entry.restartArguments = {"--gtest_filter=NoTestIsNamedSo"};
        WinMain(entry);
        std::_Exit(7);  // only when the restart did not happen
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ostrel
