#include "desktop/mapbuild/map_builder.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "desktop/mapbuild/base_map.h"
#include "desktop/mapbuild/build_state.h"
#include "desktop/mapbuild/detail_map.h"
#include "desktop/mapbuild/detail_split.h"
#include "desktop/mapbuild/piece_spool.h"
#include "desktop/mapbuild/subfile_spool.h"
#include "desktop/mapwrite/elevation_tile_writer.h"
#include "desktop/osm/cores_given.h"

namespace ostrel::desktop {
namespace {

using mapbuild::BuildState;
using mapbuild::NamedFiles;
using mapbuild::Refuse;

// The elevation files' names, and the heights a tile's samples keep.
constexpr const char* kContourSettingsFile = "topo3d.ini";
constexpr const char* kHeightsFile = "heights.blx";
constexpr long kLowestHeight = -32000, kHighestHeight = 32000;

// Tile (c, r) of the grid: its samples without a height take the mean of
// the tile's others; a tile with none is stored as "no data".
mapwrite::FileTile ElevationTileOf(const ElevationGrid& grid, int c, int r) {
  const auto height = [&](int i, int j) { return grid.At(c * kElevationTileSide + i, r * kElevationTileSide + j); };
  double sum = 0;
  size_t valid = 0;
  for (int j = 0; j < kElevationTileSide; ++j)
    for (int i = 0; i < kElevationTileSide; ++i) {
      const float h = height(i, j);
      if (!std::isnan(h)) sum += h, ++valid;
    }
  mapwrite::FileTile tile;
  if (valid == 0) return tile;
  const int16_t fill = int16_t(std::lround(sum / double(valid)));
  mapwrite::ElevationTile samples(size_t(kElevationTileSide) * kElevationTileSide);
  for (int j = 0; j < kElevationTileSide; ++j)
    for (int i = 0; i < kElevationTileSide; ++i) {
      const float h = height(i, j);
      samples[size_t(j) * kElevationTileSide + size_t(i)] =
          std::isnan(h) ? fill : int16_t(std::clamp<long>(std::lround(h), kLowestHeight, kHighestHeight));
    }
  tile.samples = std::move(samples);
  return tile;
}

// The elevation tiles of the grid and their contour settings.
void AddElevation(BuildState& state, NamedFiles& files) {
  const ElevationGrid& grid = *state.heights;
  if (grid.tileColumns <= 0 || grid.tileRows <= 0 ||
      grid.heights.size() != size_t(grid.Width()) * size_t(grid.Height()))
    Refuse("the elevation grid does not hold its tiles' samples");
  mapwrite::ElevationFileSpec spec;
  spec.firstColumn = grid.firstColumn;
  spec.firstRow = grid.firstRow;
  spec.columns = grid.tileColumns;
  spec.rows = grid.tileRows;
  spec.spacingLongitude = spec.spacingLatitude = grid.spacing;
  for (int r = 0; r < grid.tileRows; ++r)
    for (int c = 0; c < grid.tileColumns; ++c) spec.tiles.push_back(ElevationTileOf(grid, c, r));
  files.push_back({kContourSettingsFile, mapwrite::ContourSettings(kHeightsFile).Text()});
  files.push_back({kHeightsFile, mapwrite::WriteElevationFile(spec).bytes});
  state.Report("elevation", spec.tiles.size());
}

// What a written map let go goes back to the system, so that the next map
// is written in it rather than beside it (the allocator keeps small freed
// blocks otherwise, and the build's resident memory would be the sum of
// the maps').
void ReturnFreedMemory() { malloc_trim(0); }

// A detail map built by a worker: its files and configuration line, its
// counts, or why it could not be.
struct BuiltMap {
  NamedFiles files;
  std::string addMaps;
  MapBuildSummary summary;
  uint64_t thinnedAreas = 0;
  std::exception_ptr failure;
  bool done = false;
};

// The detail maps, up to `threads` of them built at once (each map alone
// makes its bytes, so the set is the same whatever the count); handed to
// `take` one by one in their order as they are done, by whichever thread
// finds the next one done (never two at once). A map is begun only while
// fewer than `threads` maps are built or waiting to be taken, so that the
// maps' files never stand more than that many at once however far the
// building runs ahead of the taking. A thread that finished a map takes it
// (and those done after it) itself rather than wait for another thread to
// finish its own map first: otherwise a core waits idle for the window.
class DetailMapWorkers {
 public:
  // With a piece spool, each map reads back the pieces it draws.
  DetailMapWorkers(BuildState& state, mapbuild::StreetPieces& pieces, const std::vector<mapbuild::DetailContent>& parts,
                   const mapbuild::PieceSpool* pieceSpool)
      : state_(state), pieces_(pieces), parts_(parts), pieceSpool_(pieceSpool), built_(parts.size()) {}

  // take(m, map) is called for the maps in their order, one call at a time.
  using Take = std::function<void(size_t, BuiltMap&)>;
  void Run(unsigned threads, const Take& take) {
    window_ = std::max(1u, threads);
    take_ = &take;
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < std::min<size_t>(window_, parts_.size()); ++t) workers.emplace_back([this] { Work(); });
    Work();
    for (std::thread& worker : workers) worker.join();
    take_ = nullptr;
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // Whether another map may be begun (under the lock).
  bool MayBegin() const { return !stop_ && next_ < parts_.size() && next_ < taken_ + window_; }
  // Whether the next map in order waits to be taken by this thread (under
  // the lock).
  bool MayTake() const { return !stop_ && !taking_ && taken_ < parts_.size() && built_[taken_].done; }

  // Takes the maps done in order, and builds maps as the window lets it,
  // until every map is taken or the build stops.
  void Work() {
    for (;;) {
      size_t m = 0;
      BuiltMap map;
      bool build = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        doneOne_.wait(lock, [&] { return stop_ || taken_ >= parts_.size() || MayTake() || MayBegin(); });
        if (MayTake()) {
          m = taken_;
          map = std::move(built_[m]);
          taking_ = true;
        } else if (MayBegin()) {
          m = next_++;
          build = true;
        } else {
          return;
        }
      }
      if (build) BuildOne(m);
      else TakeOne(m, map);
    }
  }

  // Hands map m (built, next in order) to take; a map that failed or that
  // cannot be taken (its spool not written) stops the build once the
  // threads are joined.
  void TakeOne(size_t m, BuiltMap& map) {
    std::exception_ptr failure = map.failure;
    if (!failure) {
      try {
        (*take_)(m, map);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      taken_ = m + 1;
      taking_ = false;
      if (failure) {
        failure_ = failure;
        stop_ = true;
      }
    }
    doneOne_.notify_all();
  }

  void BuildOne(size_t m) {
    BuiltMap map;
    try {
      mapbuild::BuildState own{state_.model, state_.heights, state_.options, state_.progress, {}, 0, nullptr};
      if (pieceSpool_ != nullptr) {
        const std::vector<size_t> drawn = mapbuild::Drawn(parts_[m]).pieces;
        mapbuild::StreetPieces pieces = pieceSpool_->Get(drawn);
        BuildDetailMap(own, pieces, mapbuild::WithPiecesOf(parts_[m], drawn), m, parts_.size(), map.files,
                       map.addMaps, true);
      } else {
        BuildDetailMap(own, pieces_, parts_[m], m, parts_.size(), map.files, map.addMaps);
      }
      map.summary = own.summary;
      map.thinnedAreas = own.thinnedAreas;
    } catch (...) {
      map.failure = std::current_exception();
    }
    map.done = true;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      built_[m] = std::move(map);
    }
    doneOne_.notify_all();
  }

  BuildState& state_;
  mapbuild::StreetPieces& pieces_;
  const std::vector<mapbuild::DetailContent>& parts_;
  const mapbuild::PieceSpool* pieceSpool_;
  std::vector<BuiltMap> built_;
  const Take* take_ = nullptr;
  size_t window_ = 1;
  size_t next_ = 0;   // the next map to begin
  size_t taken_ = 0;  // the maps taken so far
  bool taking_ = false;  // a thread is taking map taken_
  bool stop_ = false;
  std::exception_ptr failure_;  // the first failure, thrown once joined
  std::mutex mutex_;
  std::condition_variable doneOne_;
};

// About what a detail map's writing holds an object (its layers, tables and
// index before they are bytes), and what the maps written at once may hold.
constexpr uint64_t kMapWritingBytesPerObject = 500;
constexpr uint64_t kMapsAtOnceBytes = uint64_t(1) << 30;

// How many detail maps are built at once: the options' count, or as many
// as the cores given while the largest maps written together stay within
// kMapsAtOnceBytes (a region's maps of millions of objects one at a time,
// so that the cores do not multiply the memory).
unsigned MapThreads(const MapBuildOptions& options, const std::vector<mapbuild::DetailContent>& parts) {
  if (options.threads != 0) return options.threads;
  uint64_t largest = 1;
  for (const mapbuild::DetailContent& part : parts) {
    uint64_t objects = 0;
    for (const mapbuild::ContentLists* lists : {static_cast<const mapbuild::ContentLists*>(&part), &part.nearby})
      objects += lists->pieces.size() + lists->areas.size() + lists->lines.size() + lists->places.size() +
                 lists->pois.size();
    largest = std::max(largest, objects * kMapWritingBytesPerObject);
  }
  return unsigned(std::clamp<uint64_t>(kMapsAtOnceBytes / largest, 1, CoresGiven()));
}

// The detail container's files: the list of the maps, the POI icons, each
// detail map's files and the elevation files; with a spool, each map's and
// the elevation's files are in it (names kept, bytes let go).
NamedFiles DetailFiles(BuildState& state, mapbuild::SubfileSpool* spool) {
  // A spooled set's pieces go to the disk as they are cut (their points and
  // houses; each piece's street and box stay for the split, and are let go
  // after it). Otherwise each piece is let go (its points and houses) once
  // every map that draws it, its own or one beside it, is written.
  std::unique_ptr<mapbuild::PieceSpool> pieceSpool;
  if (spool != nullptr)
    pieceSpool = std::make_unique<mapbuild::PieceSpool>(state.options.spool.subfiles.parent_path());
  mapbuild::StreetPieces pieces = mapbuild::CutStreets(state, pieceSpool.get());
  ReturnFreedMemory();
  const std::vector<mapbuild::DetailContent> parts =
      mapbuild::SplitContent(state, pieces, mapbuild::AllContent(state.model, pieces));
  if (parts.size() > mapbuild::kDetailMapsMost)
    Refuse(std::to_string(parts.size()) + " detail maps (at most " + std::to_string(mapbuild::kDetailMapsMost) + ")");
  state.Report("detail maps", parts.size());
  std::vector<uint16_t> users;
  if (pieceSpool != nullptr) {
    mapbuild::StreetPieces().swap(pieces);
    ReturnFreedMemory();
  } else {
    users.assign(pieces.size(), 0);
    for (const mapbuild::DetailContent& part : parts)
      for (const std::vector<size_t>* list : {&part.pieces, &part.nearby.pieces})
        for (size_t i : *list) ++users[i];
  }
  NamedFiles files = {{"bmp4bit.ics", mapbuild::PoiIconSet()}};
  std::string addMaps;
  DetailMapWorkers(state, pieces, parts, pieceSpool.get()).Run(MapThreads(state.options, parts), [&](size_t m, BuiltMap& map) {
    const size_t from = files.size();
    for (auto& file : map.files) files.push_back(std::move(file));
    addMaps += map.addMaps;
    const MapBuildSummary& s = map.summary;
    state.summary.layers += s.layers;
    state.summary.objects += s.objects;
    state.summary.names += s.names;
    state.summary.addresses += s.addresses;
    state.summary.pois += s.pois;
    state.thinnedAreas += map.thinnedAreas;
    for (const std::vector<size_t>* list : {&parts[m].pieces, &parts[m].nearby.pieces})
      for (size_t i : *list) {
        if (pieceSpool != nullptr || --users[i] != 0) continue;
        pieces[i].ranges.reset();
        std::vector<LonLat>().swap(pieces[i].points);
      }
    if (spool != nullptr) spool->Put(files, from);
    ReturnFreedMemory();
  });
  state.Report("addresses", state.summary.addresses);
  state.Report("areas thinned", state.thinnedAreas);
  state.Report("points of interest", state.summary.pois);
  files.insert(files.begin(), {"add_maps.cfg", std::to_string(parts.size()) + addMaps + "\r\n"});
  if (state.heights != nullptr) {
    const size_t from = files.size();
    AddElevation(state, files);
    if (spool != nullptr) spool->Put(files, from);
  }
  state.summary.maps = 1 + int(parts.size());
  return files;
}

// Whether the set is spooled: a spool is given and the model is large
// enough for its container to matter.
bool Spooled(const OsmModel& model, const MapBuildOptions& options) {
  if (!options.spool.Used()) return false;
  size_t objects = model.areas.size() + model.lines.size() + model.places.size() + model.pois.size();
  for (const Street& street : model.streets) objects += street.segments.size();
  return objects >= options.spoolFromObjects;
}

MapBuildResult Build(BuildState& state) {
  const OsmModel& model = state.model;
  if (model.streets.empty()) Refuse("the extract has no streets");
  // Each map's files are let go once their container holds them.
  NamedFiles baseFiles = mapbuild::BuildBaseMap(state);
  std::set<std::string> baseNames;
  for (const auto& [name, bytes] : baseFiles) baseNames.insert(name);
  std::string base = mapbuild::Container(std::move(baseFiles), "the base map");
  std::unique_ptr<mapbuild::SubfileSpool> spool;
  if (Spooled(model, state.options)) spool = std::make_unique<mapbuild::SubfileSpool>(state.options.spool);
  NamedFiles files = DetailFiles(state, spool.get());
  // A subfile name is looked up in the base map first: the two containers
  // must not share one.
  for (const auto& [name, bytes] : files) {
    if (baseNames.count(name) != 0) Refuse("both the base map and the detail maps hold " + name);
  }
  mapwrite::MapSetFile detail{kDetailMapFileName, {}, {}};
  uint64_t detailSize = 0;
  if (spool != nullptr) {
    detailSize = spool->WriteContainer(files, "the detail maps");
    detail.spooled = state.options.spool.container;
  } else {
    detail.bytes = mapbuild::Container(std::move(files), "the detail maps");
    detailSize = detail.bytes.size();
  }

  MapBuildResult result;
  state.summary.changedNames = model.counts.renamedNames;
  state.summary.bytes = base.size() + detailSize;
  result.files.push_back({state.options.baseMapName, std::move(base), {}});
  result.files.push_back(std::move(detail));
  result.summary = state.summary;
  return result;
}

// The program opens a base map by a plain 8.3 name ending ".vkx" or ".img".
bool IsBaseMapName(const std::string& name) {
  const std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
  std::string lower;
  for (char c : extension) lower += char(std::tolower(static_cast<unsigned char>(c)));
  return mapwrite::IsSubfileName(name) && (lower == ".vkx" || lower == ".img") &&
         name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

MapBuildResult Failed(std::string error, bool cannotWrite = false) {
  MapBuildResult result;
  result.error = std::move(error);
  result.cannotWrite = cannotWrite;
  return result;
}

}  // namespace

namespace {

MapBuildResult BuildChecked(const OsmModel& model, OsmModel* releasable, const ElevationGrid* heights,
                            const MapBuildOptions& options, const MapBuildProgress& progress) {
  if (!IsBaseMapName(options.baseMapName))
    return Failed("the base map's name \"" + options.baseMapName +
                  "\" is not a map file name (8.3, ending .vkx or .img)");
  BuildState state{model, heights, options, progress, {}, 0, releasable};
  // The maps take the houses from the streets' segments, not the addresses.
  if (releasable != nullptr) {
    std::vector<AddressPoint>().swap(releasable->addresses);
    ReturnFreedMemory();
  }
  try {
    return Build(state);
  } catch (const mapbuild::Refused& refused) {
    return Failed(refused.why, refused.cannotWrite);
  } catch (const mapwrite::WriteRefusal& refusal) {
    return Failed(refusal.what());
  }
}

}  // namespace

MapBuildResult BuildMapSet(const OsmModel& model, const ElevationGrid* heights, const MapBuildOptions& options,
                           const MapBuildProgress& progress) {
  return BuildChecked(model, nullptr, heights, options, progress);
}

MapBuildResult BuildMapSet(OsmModel&& model, const ElevationGrid* heights, const MapBuildOptions& options,
                           const MapBuildProgress& progress) {
  OsmModel owned = std::move(model);
  return BuildChecked(owned, &owned, heights, options, progress);
}

}  // namespace ostrel::desktop
