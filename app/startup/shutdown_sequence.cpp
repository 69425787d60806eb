#include "app/startup/shutdown_sequence.h"

#include <cstdio>
#include <string>

#include "frame/device/device_hooks.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/memory_dat_blocks.h"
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

// What the user knows a block of MEMORY.DAT as; blocks without a name of
// their own are the program's bookkeeping.
const char* RecordName(uint8_t id) {
  switch (id) {
    case 1: return "the almanac";
    case 3: return "the waypoints";
    case 4: return "the routes";
    case 5: return "the settings";
    case 6: return "the last position";
    case 12: return "the track log";
    case 14: return "the waypoint messages";
    case 16: return "the user datums";
    case 18: return "the user grids";
    default: return nullptr;
  }
}

// Says on standard error what a failed save at the end left: the previous
// file; without one, the records that fitted, or nothing.
void TellFailedSave(const MemoryDatSaveFailure& failure) {
  if (failure.previousKept) {
    std::fprintf(stderr,
                 "ostrel: MEMORY.DAT could not be written: the settings and stores changed since the last save "
                 "are lost; the previous file is kept\n");
    return;
  }
  if (failure.blocksKept == 0) {
    std::fprintf(stderr,
                 "ostrel: MEMORY.DAT could not be written (no room on the internal storage?) and there was none "
                 "before: the settings and stores of this run are lost, and the next start begins afresh\n");
    return;
  }
  std::string kept, lost;
  size_t i = 0;
  for (const MemoryDatBlock& block : MemoryDatBlocks()) {
    const char* name = RecordName(block.id);
    std::string& list = i++ < failure.blocksKept ? kept : lost;
    if (name != nullptr) list += std::string(list.empty() ? "" : ", ") + name;
  }
  std::fprintf(stderr,
               "ostrel: MEMORY.DAT could be written only in part (the internal storage is full) and there was none "
               "before: it keeps %s; %s start afresh next time\n",
               kept.empty() ? "the program's own records" : kept.c_str(), lost.empty() ? "the rest" : lost.c_str());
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
    TellFailedSave(LastMemoryDatSaveFailure());
  }
  RecordProgramStep("QuitApplication");
  QuitApplication(0);
}

}  // namespace ostrel
