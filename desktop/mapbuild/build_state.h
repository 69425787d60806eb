// What the map builder's steps share while a set is built: the model and
// the heights it is built from, the options, the progress report and the
// summary that grows map by map; and the refusal that ends a build with
// its reason (BuildMapSet turns it into the result's error).
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "desktop/mapbuild/map_builder.h"
#include "desktop/mapwrite/map_limits.h"

namespace ostrel::desktop::mapbuild {

struct BuildState {
  const OsmModel& model;
  const ElevationGrid* heights;
  const MapBuildOptions& options;
  const MapBuildProgress& progress;
  MapBuildSummary summary;
  uint64_t thinnedAreas = 0;  // areas drawn with fewer corners to fit their records
  // The model itself when the build may release its parts once written
  // (BuildMapSet of a model handed over); null otherwise.
  OsmModel* releasable = nullptr;
  void Report(const std::string& stage, uint64_t count) const {
    if (progress) progress(stage, count);
  }
};

// Why the set cannot be made; thrown by Refuse and caught by BuildMapSet.
struct Refused {
  std::string why;
  bool cannotWrite = false;  // a file of the build's own could not be written
};
[[noreturn]] void Refuse(std::string why);

// A writer's checked result, or the refusal naming where it failed.
template <class T>
T Take(mapwrite::Checked<T> checked, const std::string& where) {
  if (!checked.Ok()) Refuse(where + ": " + checked.Error());
  return std::move(checked).Value();
}

// The set's name as the maps' MAP_NAME takes it (at most 29 characters).
std::string MapName(const MapBuildOptions& options);

// A map's MAP_NAME: the set's name and the map's number after it, within
// what the program keeps of a map's name (the number is never cut off).
std::string MapTitle(const MapBuildOptions& options, const std::string& number);

}  // namespace ostrel::desktop::mapbuild
