// The map builder's writing side: a map set of the schema that
// docs/demo_map_set.md describes, made from the model of an OpenStreetMap
// extract (desktop/osm/osm_model.h) and, optionally, the heights of an
// elevation model sampled on the elevation tiles' grid
// (desktop/osm/dem_sampler.h). docs/map_builder.md, "The map set it
// writes", says which part of the model goes where.
//
// The set is a base map of the whole extract and one detail container that
// holds the detail maps of the built-up parts, split where one map would
// pass a limit of the map files. Every limit is checked: a set that cannot
// be made is refused with the reason, never cut silently. No clock and no
// random source: the same model gives the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "desktop/mapwrite/map_install.h"
#include "desktop/mapwrite/map_limits.h"
#include "desktop/osm/dem_sampler.h"
#include "desktop/osm/osm_model.h"

namespace ostrel::desktop {

// The most objects (of all its layers) one detail map is given: about
// 300 bytes of memory each while the map is written.
inline constexpr size_t kDetailMapObjectsBudget = 250000;

// Where the detail container is made on the disk instead of in memory:
// the finished maps' files (subfiles) and the container itself
// (container), both in the caller's temporary folder. Empty: in memory.
struct MapBuildSpool {
  std::filesystem::path subfiles, container;
  bool Used() const { return !container.empty(); }
};

struct MapBuildOptions {
  std::string baseMapName = "basemap.vkx";  // the base map's file name (the settings give it)
  std::string setName;                      // the set's name (region / notices); the caller gives it
  // The split limits are the formats' (desktop/mapwrite/map_limits.h);
  // tests may lower them here to force a split. An index node of a layer
  // keeps no more objects than its block's slots, a name table no more
  // records than an object's record address counts; a layer's objects
  // have no limit of their own (its file's 32-bit offsets are the layer
  // writer's check).
  size_t maxObjectsPerNode = mapwrite::kBlockSlotsMax;
  size_t maxObjectsPerLayer = std::numeric_limits<size_t>::max();
  size_t maxNamesPerTable = mapwrite::kTableRecordsMax;
  // Not a limit of the files but the builder's own: a detail map is made
  // whole in memory (its layers, tables and index before they are bytes),
  // so the objects one map holds bound what the build takes, whatever the
  // region's size. A region with more is split into more detail maps.
  size_t maxObjectsPerMap = kDetailMapObjectsBudget;
  // The share of the largest views' reach by which the detail maps
  // overlap (view_reach.h): 1, all of it, so that a view centred in one
  // map shows every object in it. The limits above are judged on what a map
  // holds with its nearby objects; tests of the split alone, whose lowered
  // limits no overlap of a small town keeps, set 0: no map holds another's
  // objects then.
  double nearbyReach = 1;
  // With paths, and a model of at least spoolFromObjects objects (street
  // segments, areas, lines, places, POIs), the detail container is the
  // file spool.container (MapSetFile::spooled of the result), never held
  // whole in memory; a smaller set is made in memory.
  MapBuildSpool spool;
  size_t spoolFromObjects = kDetailMapObjectsBudget;
  // How many detail maps are built at once: 0, as many as the cores the
  // process may run on (its affinity, as taskset sets it) while the maps
  // written together hold about 1 GB at most (a large region's maps are
  // written one at a time). The bytes are the same whatever the count.
  unsigned threads = 0;
};

struct MapBuildSummary {
  int maps = 0;
  int layers = 0;
  uint64_t objects = 0, names = 0, addresses = 0, pois = 0, changedNames = 0, bytes = 0;
};

struct MapBuildResult {
  std::vector<mapwrite::MapSetFile> files;  // the base map first, then the detail maps
  MapBuildSummary summary;
  std::string error;  // empty when built; else names the limit or problem
  bool cannotWrite = false;  // the error is a file of the spool that could not be written
  bool Ok() const { return error.empty(); }
};

// progress: a stage's name ("streets", "addresses", "elevation", ...) and
// its count.
using MapBuildProgress = std::function<void(const std::string& stage, uint64_t count)>;

// The detail container's file name.
inline constexpr const char* kDetailMapFileName = "detail00.imi";

MapBuildResult BuildMapSet(const OsmModel& model, const ElevationGrid* heights, const MapBuildOptions& options,
                           const MapBuildProgress& progress = {});

// The same from a model handed over, which the build takes apart as it
// goes: the addresses (already placed on their streets' segments) at once,
// the streets' segments once they are cut into the detail maps' pieces, so
// that a large extract's model and the maps made from it are not held
// whole together. The same bytes as the first form.
MapBuildResult BuildMapSet(OsmModel&& model, const ElevationGrid* heights, const MapBuildOptions& options,
                           const MapBuildProgress& progress = {});

}  // namespace ostrel::desktop
