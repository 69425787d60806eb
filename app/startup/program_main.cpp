#include "app/startup/program_main.h"

#include <atomic>
#include <cassert>
#include <memory>

#include "comm/nmea/nmea_output.h"
#include "comm/receiver/state/sbas_data_table.h"
#include "comm/serial/serial_port_hub.h"
#include "frame/base/critical_section.h"
#include "frame/device/device_clock.h"
#include "frame/device/device_display.h"
#include "frame/device/device_serial_number.h"
#include "app/startup/first_screen.h"
#include "app/startup/gps_server_broadcast.h"
#include "app/window/main_window_proc.h"
#include "frame/texts/text_ids.h"
#include "frame/window/main_window.h"
#include "frame/window/message_pump.h"
#include "session/module_initialisers.h"
#include "app/startup/program_hooks.h"
#include "frame/window/program_quit.h"
#include "session/program_steps.h"
#include "app/startup/program_threads.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "app/startup/shutdown_sequence.h"
#include "app/startup/startup_error_box.h"
#include "platform/storage/device_root.h"
#include "session/device_root.h"
#include "frame/storage/storage_paths.h"
#include "frame/language/message_format.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/warm_start.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/view/map_set.h"
#include "mapview/screen/map_startup.h"
#include "mapview/raster/raster_layer.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/win/restart.h"
#include "platform/win/task_bar.h"

namespace ostrel {
namespace {

std::atomic<gui::GuiDisplay*> mainWindowDC{nullptr};
// The shutdown sequence saves and closes the job: it runs at most once a run,
// however the end was asked for.
std::atomic<bool> shutdownSequenceDone{false};
std::atomic<RestartFunction> restartFunction{nullptr};

// The receiver thread waits for GlobalDataLock on every fix: the GUI thread
// never destroys a widget (nor runs the kit's work that follows) holding it.
void AssertGlobalDataLockFree(const gui::GuiWidget*) { assert(!GlobalDataLock().IsHeldByCurrentThread()); }

// The kit's display, queue and desktop, made and deleted in this order.
class KitObjects {
 public:
  explicit KitObjects(gui::GuiDisplay* hostDisplay) {
    if (hostDisplay) {
      display_ = hostDisplay;
    } else {
      ownDisplay_ = std::make_unique<gui::GuiDisplay>();
      display_ = ownDisplay_.get();
    }
    gui::GuiDisplay::SetInstance(display_);
    queue_ = std::make_unique<gui::GuiMessageQueue>();
    queue_->SetIdlePump(&PumpWin32Message);
    desktop_ = std::make_unique<gui::GuiDesktop>(gui::kScreenRect);
    gui::SetDestroyCheck(&AssertGlobalDataLockFree);
  }
  ~KitObjects() {
    desktop_.reset();
    gui::SetDestroyCheck(nullptr);
    queue_.reset();
    if (ownDisplay_) gui::GuiDisplay::SetInstance(nullptr);
    ownDisplay_.reset();
  }
  KitObjects(const KitObjects&) = delete;
  KitObjects& operator=(const KitObjects&) = delete;

  gui::GuiDisplay& Display() { return *display_; }
  gui::GuiDesktop& Desktop() { return *desktop_; }

 private:
  std::unique_ptr<gui::GuiDisplay> ownDisplay_;
  gui::GuiDisplay* display_ = nullptr;
  std::unique_ptr<gui::GuiMessageQueue> queue_;
  std::unique_ptr<gui::GuiDesktop> desktop_;
};

void Step(const char* name) { RecordProgramStep(name); }

void StartUpBeforeWindow(const ProgramEntry& entry) {
  Step("SaveRestartCommand");
  win::SaveRestartCommand(entry.restartArguments);
  Step("LoadCustomStringsFile");
  LoadCustomStringsFile();
  Step("LoadCustomFonts");
  LoadCustomFonts();
  Step("ClearSbasDataTable");
  ClearSbasDataTable();
  Step("BroadcastGpsServerShutdown");
  BroadcastGpsServerShutdown();
  Step("LoadDeviceSerialNumber");
  LoadDeviceSerialNumber();
}

// From the initialisers to the window timer and the window's device context.
bool StartUpStoresAndScreen(KitObjects& kit) {
  Step("RunModuleInitialisers");
  bool memoryDatLoaded = RunModuleInitialisers();
  Step("ShowFirstScreen");
  ShowFirstScreen(&kit.Desktop(), 0);
  kit.Display().Invalidate(kit.Desktop().Rect());
  Step("SetTimer");
  win::SetTimer(GetMainWindowHandle(), kMainTimerId, kMainTimerPeriodMs);
  Step("WriteStartSettings");
  WriteSetting(setting::LocalTimeOffset, GetLocalTimeOffsetSeconds());
  WriteSetting(setting::StartedFlag, uint8_t{1});
  Step("GetDC");
  mainWindowDC.store(&kit.Display());
  return memoryDatLoaded;
}

void StartUpMapView() {
  Step("MapCanvas::Create");
  GetMapCanvas().Create(mainWindowDC.load());
  Step("InitMapEngine");
  InitMapEngine();
  Step("PrepareMapFiles");
  PrepareMapFiles();
}

// The base map on the best storage root, else on the internal one.
bool IsBaseMapPresent(const std::string& name) {
  Step("IsMapInMapList");
  if (IsMapInMapList(BuildStoragePath(name, kStorageRootBest), nullptr)) return true;
  Step("IsMapInMapList internal");
  return IsMapInMapList(BuildStoragePath(name, kStorageRootInternal), nullptr);
}

// Start-up cannot go on: the error box, the server may come back, and
// everything made so far goes without being saved.
int FailStartUp(const char* text) {
  ShowStartupErrorBox(text, GetUiMessage(text::kError));
  Step("BroadcastGpsServerStartup");
  BroadcastGpsServerStartup();
  return kExitStartupFailed;
}

// A store's record does not fit its MEMORY.DAT block: the file cannot be
// kept as it is.
int FailUnboundStores() {
  char text[128];
  FormatText(text, GetUiMessage(text::kCannotUpdateFile), {kMemoryDatFileName});
  return FailStartUp(text);
}

// Steps 19 to 23: false (after the error box) when start-up cannot go on.
bool StartUpBaseMap(bool memoryDatLoaded, int& failure) {
  std::string name = ReadSettingText(setting::BaseMapFile);
  if (!IsBaseMapPresent(name)) {
    failure = FailStartUp(GetUiMessage(text::kBasemapNotFound));
    return false;
  }
  Step("MapFileName::Set");
  GetMapFileName().Set(name);
  Step("LoadStartupMap");
  if (!LoadStartupMap()) {
    failure = FailStartUp(GetUiMessage(text::kBasemapCorrupted));
    return false;
  }
  if (!memoryDatLoaded) {
    Step("SetInitialMapZoom");
    SetInitialMapZoom();
  }
  Step("CurrentBaseMapName");
  GetMapFileName().Assign(ReadSettingText(setting::BaseMapFile));
  return true;
}

void StartUpThreadsAndShow(const ProgramEntry& entry) {
  Step("StartReceiverLink");
  StartReceiverLink();
  Step("DiscoverSerialPorts");
  DiscoverSerialPorts();
  Step("SerialPortHub::OpenAll");
  SerialPortHub::OpenAll();
  Step("StartPcLinkWorker");
  StartPcLinkWorker();
  // The NMEA output sends nothing until a sentence set is chosen.
  Step("StartNmeaOutput");
  StartNmeaOutput();
  Step("OpenStoredRasterMap");
  OpenStoredRasterMap();
  Step("ShowWindow");
  win::ShowWindow(GetMainWindowHandle(), entry.showCommand);
  Step("ApplyTaskBarVisibility");
  ApplyTaskBarVisibility();
}

// Shutdown steps 1 to 4; false when a thread did not end in time.
bool StopThreads() {
  Step("ClearMainWindowHandle");
  win::WindowHandle window = SetMainWindowHandle(nullptr);
  Step("StopPcLinkWorker");
  bool ended = StopPcLinkWorker();
  Step("StopNmeaOutput");
  StopNmeaOutput();
  Step("SerialPortHub::CloseAll");
  SerialPortHub::CloseAll();
  if (HasReceiverLinkThread()) {
    Step("StopReceiverLink");
    ended = StopReceiverLink() && ended;
  }
  // Nothing posts to the window any more: it goes, and with it every
  // message still queued for it (their payloads are freed).
  win::DestroyWindow(window);
  return ended;
}

void ReleaseCanvas() {
  // The map set goes before the process's static objects (the database
  // engine's among them) that its close still uses.
  DestroyMapSet();
  Step("MapCanvas::Destroy");
  GetMapCanvas().Destroy();
  Step("ReleaseDC");
  mainWindowDC.store(nullptr);
}

bool Restart() {
  RestartFunction restart = restartFunction.load();
  return restart ? restart() : win::RestartProgram();
}

// Shutdown steps 9 to 12.
int FinishShutdown(bool threadsEnded) {
  bool restart = IsRestartRequested();
  if (restart) {
    Step("RestartProgram");
    if (Restart()) return 0;
  }
  Step("BroadcastGpsServerStartup");
  BroadcastGpsServerStartup();
  if (!restart) {
    Step("ShowTaskBar");
    win::ShowWindow(win::FindWindowByClass(win::kTaskBarClassName), win::kSwShow);
  }
  if (!threadsEnded) {
    // A thread still runs on objects the process end destroys.
    Step("EndProcessNow");
    EndProcessNow(0);
  }
  return 0;
}

}  // namespace

int WinMain(const ProgramEntry& entry) {
  session::RootLock instanceLock;
  Step("CreateMutex");
  if (instanceLock.Take(session::DeviceRoot(storage::DeviceRoot())) == win::kErrorAlreadyExists) return 0;
  shutdownSequenceDone.store(false);
  const bool storesBound = InstallProgramHooks();
  StartUpBeforeWindow(entry);
  Step("CreateWindow");
  win::WindowHandle window = win::CreateWindowOfClass(kMainWindowClass, kMainWindowClass, &MainWindowProc);
  SetMainWindowHandle(window);
  Step("CreateKitObjects");
  auto kit = std::make_unique<KitObjects>(entry.display);
  if (!storesBound) {
    // Before MEMORY.DAT is read: the box needs the window, nothing else ran.
    const int failure = FailUnboundStores();
    SetMainWindowHandle(nullptr);
    win::DestroyWindow(window);
    return failure;
  }
  bool memoryDatLoaded = StartUpStoresAndScreen(*kit);
  StartUpMapView();
  int failure = 0;
  if (!StartUpBaseMap(memoryDatLoaded, failure)) {
    // What start-up made goes without any shutdown step.
    SetMainWindowHandle(nullptr);
    win::DestroyWindow(window);
    DestroyMapSet();
    GetMapCanvas().Destroy();
    mainWindowDC.store(nullptr);
    return failure;
  }
  StartUpThreadsAndShow(entry);
  Step("Execute");
  kit->Desktop().Execute();

  bool threadsEnded = StopThreads();
  if (IsWarmStartMarkerSet() && !shutdownSequenceDone.exchange(true)) {
    Step("RunShutdownSequence");
    RunShutdownSequence();
  }
  ReleaseCanvas();
  Step("DeleteKitObjects");
  kit.reset();
  Step("CloseMutex");
  instanceLock.Release();
  return FinishShutdown(threadsEnded);
}

gui::GuiDisplay* GetMainWindowDC() { return mainWindowDC.load(); }

void SetRestartForTest(RestartFunction restart) { restartFunction.store(restart); }

void SetMainWindowForTest(win::WindowHandle window) { SetMainWindowHandle(window); }

}  // namespace ostrel
