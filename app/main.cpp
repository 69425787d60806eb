// ostrel: the device program on the host. Parses the host options, sets the
// device root, creates the kit display and the host backend (an SDL window,
// or memory only with --headless, optionally driven by a script), then runs
// the program's own start-up, loop and shutdown.
#include <cstdio>
#include <string>

#include "comm/receiver/state/receiver_decode_state.h"
#include "app/startup/program_main.h"
#include "app/window/periodic_step.h"
#include "frame/device/map_refresh_flags.h"
#include "frame/base/status_flags.h"
#include "frame/window/program_quit.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_info.h"
#include "mapview/view/map_view_record.h"
#include "mapview/screen/map_redraw.h"
#include "mapview/screen/map_update.h"
#include "platform/gui/core/display.h"
#include "platform/host/host_options.h"
#include "platform/host/host_session.h"
#include "platform/host/script_conditions.h"
#include "platform/storage/device_root.h"
#include "platform/win/task_bar.h"
#include "platform/win/win_constants.h"

namespace {

// The states of the program a script can wait for ("until MS NAME").
// The periodic messages sent when the last "step" wait began.
uint32_t gStepsAtStart = 0;

void RegisterScriptStates() {
  using namespace ostrel;
  host::RegisterScriptCondition(
      "step", [] { return ostrel::PeriodicMessagesPosted() != gStepsAtStart; },
      "the window on top has had a periodic step (700 ms) since the wait began",
      [] { gStepsAtStart = ostrel::PeriodicMessagesPosted(); });
  host::RegisterScriptCondition(
      "fix", [] { return (StatusFlags().load() & kStatusReceiverFix) != 0; },
      "the receiver has delivered a position fix");
  host::RegisterScriptCondition(
      "receiver-position",
      [] {
        const uint32_t flags = StatusFlags().load();
        return (flags & kStatusReceiverPosition) != 0 && (flags & kStatusSimulation) == 0;
      },
      "the position in use is the receiver's (not the simulator's)");
  host::RegisterScriptCondition(
      "map-drawn",
      [] {
        constexpr uint32_t kWork = kMapRefreshZoomIn | kMapRefreshZoomOut | kMapRefreshFull | kMapRefreshViewRecord |
                                   kMapRefreshRecentre;
        return !IsMapUpdateActive() && IsLastRenderComplete() && !IsRenderPending() && (GetMapRefresh() & kWork) == 0;
      },
      "the map is rendered whole and no redraw is pending");
  host::RegisterScriptCondition(
      "cursor-named",
      [] {
        const MapCursorInfo& info = GetMapCursorInfo();
        const MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
        return IsMapCursorMode() && info.complete != 0 && info.lastNamePoint[0] == cursor.X &&
               info.lastNamePoint[1] == cursor.Y;
      },
      "the map cursor is in use and what lies under it has been named");
}

}  // namespace

int main(int argc, char** argv) {
  RegisterScriptStates();

  ostrel::host::HostOptions options;
  std::string error;
  if (!ostrel::host::ParseHostOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "ostrel: %s\n%s", error.c_str(), ostrel::host::HostOptionsHelp().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(ostrel::host::HostOptionsHelp().c_str(), stdout);
    return 0;
  }
  ostrel::storage::SetDeviceRoot(options.root);

  ostrel::gui::GuiDisplay display;
  ostrel::gui::GuiDisplay::SetInstance(&display);
  ostrel::host::HostSession session(display, options);
  // A logout, a service stop, Ctrl-C or a closed terminal ends the program
  // as its Exit does: the main loop ends, the job and the raw file are
  // closed and MEMORY.DAT is saved. The signal means "end", so a restart
  // asked for just before it is dropped. A second signal while the program
  // ends asks again, which changes nothing; the handlers stay until the
  // process exits, so one that comes after the session (the static
  // objects' end, the leak check of a sanitized build) changes nothing
  // either, and the exit status stays the program's own.
  session.CatchQuitSignals(
      [](int) {
        ostrel::ClearRestartRequest();
        ostrel::QuitApplication(0);
      },
      ostrel::host::HostSession::QuitSignalsKept::kUntilExit);
  if (!session.Open(&error)) {
    std::fprintf(stderr, "ostrel: %s\n", error.c_str());
    return 2;
  }
  session.InstallPump();
  // The system's taskbar is there before the program starts, as on the device.
  ostrel::win::EnsureTaskBarWindow();

  ostrel::ProgramEntry entry;
  entry.display = &display;
  entry.restartArguments.assign(argv + 1, argv + argc);  // a restart runs with the same options
  entry.showCommand = ostrel::win::kSwShow;
  // A scripted run is one run: started again it would replay its script from
  // the first line. It ends at a restart request instead, with the restart
  // code as its exit status, and its driver starts the next run.
  const bool scripted = !options.script.empty();
  if (scripted) ostrel::SetRestartForTest(+[] { return true; });
  int code = ostrel::WinMain(entry);
  if (scripted && ostrel::IsRestartRequested()) code = ostrel::kRestartQuitCode;

  session.RemovePump();
  ostrel::gui::GuiDisplay::SetInstance(nullptr);
  return code;
}
