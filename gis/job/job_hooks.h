// What the data collection above the job engine does when the job changes:
// a post-processing job records raw data (gis/raw/) from the moment its file
// is open for writing until the job closes, and the map (gis/map/) draws
// what was added to the open feature when an area's measure closes. Data
// collection's installer sets them at start (InstallGisHooks,
// gis/gis_hooks.cpp); a hook not set is not called (no raw recording
// starts or stops, nothing is drawn). GUI thread, with the job model lock
// held.
#pragma once

namespace ostrel {

struct JobHooks {
  // A post-processing job's file is open for writing: raw recording starts.
  bool (*startRawRecording)() = nullptr;
  // The job is closed: raw recording stops.
  bool (*stopRawRecording)() = nullptr;
  // An area's measure has closed it: the new piece of the open feature is
  // drawn on the map image.
  void (*drawOpenFeatureProgress)() = nullptr;
};

void SetJobHooks(const JobHooks& hooks);
const JobHooks& GetJobHooks();

}  // namespace ostrel
