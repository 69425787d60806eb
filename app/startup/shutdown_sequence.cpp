#include "app/startup/shutdown_sequence.h"

#include <cstdio>

#include "frame/device/device_hooks.h"
#include "frame/device/memory_dat.h"
#include "frame/window/program_quit.h"
#include "session/program_steps.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "gis/job/job_file.h"
#include "gis/raw/raw_recording.h"
#include "mapview/canvas/drawing_state.h"
#include "navigation/fix/position_fix.h"
#include "navigation/guidance/simulator.h"
#include "navigation/track/track_logging.h"

namespace ostrel {
namespace {

// Fix modes 0 (none) and 1 (entered by hand) are no track point.
bool IsMeasuredFix(const PositionFix& fix) { return fix.fixMode != 0 && fix.fixMode != 1; }

void LogLastTrackPoint() {
  int32_t trackMode = ReadSetting(setting::TrackMode);
  if (trackMode != 1 && trackMode != 2) return;
  if ((StatusFlags().load() & kStatusReceiverPosition) == 0) return;
  PositionFix fix{};
  FixHeader header{};
  GetCurrentFix(fix, header);
  if (!IsMeasuredFix(fix)) return;
  float length = 0.0f;
  RecordProgramStep("TrackLog::LogFix");
  if (track_log::LogFix(fix, length, 0, 0) == 0) return;
  RecordProgramStep("TrackLog::Append");
  track_log::Append(fix, length);
}

void EndSimulation() {
  if ((StatusFlags().load() & kStatusSimulation) == 0) return;
  RecordProgramStep("StopSimulator");
  StopSimulator();
  RecordProgramStep("TrackLog::ClearAndRedraw");
  track_log::ClearAndRedraw();
}

}  // namespace

void RunShutdownSequence() {
  RecordProgramStep("ShutdownHook");
  ShutdownHook();
  RecordProgramStep("ClearCanvasBitmap");
  ClearCanvasBitmap();
  RecordProgramStep("CloseJob");
  CloseJob(1);
  RecordProgramStep("StopRawRecording");
  StopRawRecording();
  LogLastTrackPoint();
  EndSimulation();
  RecordProgramStep("SaveMemoryDat");
  if (SaveMemoryDat(1) == MemoryDatSave::kFailed) {
    // No window is left to show the alarm in: the user learns it from the
    // program's standard error.
    RecordProgramStep("SaveMemoryDat failed");
    std::fprintf(stderr,
                 "ostrel: MEMORY.DAT could not be written: the settings and stores changed since the last save "
                 "are lost; the previous file is kept\n");
  }
  RecordProgramStep("QuitApplication");
  QuitApplication(0);
}

}  // namespace ostrel
