// The fixture of the elevation profile and path tests: the factory
// settings in metres and kilometres, empty stores and track, and a map set
// whose elevation layer (written by the fixture writers) is a plane rising
// 1 m per sample eastwards: scale sample x lies at 100 + x metres; with the
// hole, tile (1, 1) (samples 256..383 both ways) has no data.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "frame/storage/storage_files.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/containers/container_subfiles.h"
#include "mapview/view/map_view_record.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/track/track_log.h"
#include "platform/storage/device_root.h"
#include "mapview/screen/map_highlight.h"
#include "mapview/screen/overlay_point_list.h"
#include "tests/mapview/topo_fixture.h"
#include "tests/screens/nav/nav_screen_kit.h"
#include "mapdb/containers/data_file_stream.h"
#include "mapdb/vector/map_collection.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/layer_writer.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_root.h"

namespace ostrel {

using testing::SampleLatitude;
using testing::SampleLongitude;
using testing::kDeg;

constexpr int32_t kMetres = 0;
constexpr int32_t kFeet = 1;
constexpr int32_t kKilometres = 2;

// Scale sample x lies at 100 + x metres.
inline int Height(int x, int /*y*/) { return 100 + x; }

// GeodSolve on the sphere of kEarthRadius: one line of output fields.
inline std::string Geod(const std::string& args, const std::string& input) {
  const std::string command =
      "echo '" + input + "' | GeodSolve " + args + " " + testing::EarthSphereForGeodSolve() + " -p 9";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

class ProfileTest : public testing::NavScreenTest {
 protected:
  ProfileTest() : root_(true) {
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
    CloseMapContainers();
    WriteSetting(setting::ElevationUnits, kMetres);
    WriteSetting(setting::DistanceUnits, kKilometres);
    WriteSetting(setting::TrackMode, 0);
    GetRouteRecords() = RouteRecords{};
    std::memset(GetWaypointStore().slots, 0, sizeof GetWaypointStore().slots);
    GetTrackLog().head = kEmptyTrackHead;
    GetTrackLog().count = 0;
    WaypointNameIndex::Rebuild();
    ResetMapViewRecords();
  }
  ~ProfileTest() override {
    ClosePathBuffers();
    SetCurrentMapSet(nullptr);
    set_.reset();
    for (SubfileStream* s : streams_) SubfileStream::Destroy(s);
    CloseMapContainers();
    GetOverlayPointList() = OverlayPointList{};
  }

  // The map set with the elevation layer; with the hole, tile (1, 1)
  // (samples 256..383 both ways) has no data.
  // With a road layer: its files are mounted as "road.lay" and "road.clt"
  // and the set's collection holds it.
  void MountLayer(bool hole = false, const mapwrite::LayerFiles* road = nullptr) {
    CloseMapContainers();
    const std::string file = testing::TileFile(2, 2, [&](int c, int r) -> std::optional<mapwrite::ElevationTile> {
      if (hole && c == 1 && r == 1) return std::nullopt;
      return testing::PlaneTile(c, r, Height);
    });
    mapwrite::ContainerWriter writer;
    writer.Add("topo3d.ini", testing::OneScaleIni().Text());
    writer.Add("t.blx", file);
    if (road != nullptr) {
      writer.Add("road.lay", road->lay);
      writer.Add("road.clt", road->clt);
    }
    writer.SetCapacity(18);
    root_.WriteFile("DaVadero/t.vkx", writer.Bytes());
    ContainerFileState& state = GetContainerFileState(0);
    state.stream = StorageOpenRead("t.vkx", 0);
    ASSERT_NE(state.stream, nullptr);
    state.open = true;
    state.size = uint32_t(writer.Bytes().size());
    ASSERT_TRUE(LoadContainerDirectory(0));
    set_ = std::make_unique<MapSet>();
    set_->Transform = new MapTransform();
    ResetMapTransform(*set_->Transform);
    set_->ElevationLayer = new TopoLayer(set_->Transform, nullptr);
    ASSERT_TRUE(set_->ElevationLayer->HasData());
    if (road != nullptr) {
      streams_ = {SubfileStream::Create("road.lay"), SubfileStream::Create("road.clt")};
      set_->Collection = CreateMapCollection(4);
      ASSERT_TRUE(set_->Collection->AddLayer(streams_[0], streams_[1], "road", 1));
    }
    SetCurrentMapSet(set_.get());
  }

  // A map set whose elevation layer has no data: it never answers.
  void MountSilentLayer() {
    CloseMapContainers();
    set_ = std::make_unique<MapSet>();
    set_->Transform = new MapTransform();
    ResetMapTransform(*set_->Transform);
    set_->ElevationLayer = new TopoLayer(set_->Transform, nullptr);
    ASSERT_FALSE(set_->ElevationLayer->HasData());
    SetCurrentMapSet(set_.get());
  }

  static void PutPoint(int slot, double x, double y, float height = 0) {
    WaypointRecord w{};
    std::snprintf(w.name, sizeof w.name, "W%d", slot);
    w.latitude = SampleLatitude(y) * kDeg;
    w.longitude = SampleLongitude(x) * kDeg;
    w.height = height;
    w.status = kWaypointInUse;
    ASSERT_EQ(WaypointStore::Put(w, slot), 1);
  }
  // Route `route` through the waypoints at the sample points.
  static void MakeRoute(int route, std::initializer_list<std::pair<double, double>> at) {
    int slot = 0;
    for (const auto& [x, y] : at) PutPoint(route * 40 + slot++, x, y, 5000);
    for (int i = 0; i + 1 < slot; ++i) {
      ASSERT_EQ(RouteStore::AppendLegBetween(route, {0, int16_t(route * 40 + i)}, {0, int16_t(route * 40 + i + 1)}), 1);
    }
    ASSERT_EQ(RouteStore::Commit(route), 1);
  }
  static void FillTrack(int count, float height) {
    TrackLog& log = GetTrackLog();
    for (int i = 0; i < count; ++i) {
      TrackPoint& p = log.points[i];
      p = TrackPoint{};
      p.latitude = float(SampleLatitude(150) * kDeg);
      p.longitude = float(SampleLongitude(140 + i) * kDeg);
      p.height = height;
      p.week = 1500;
      p.secondsOfWeek = 1000 + i;
    }
    log.head = int16_t(count - 1);
    log.count = int16_t(count);
  }

  testing::TestRoot root_;
  std::unique_ptr<MapSet> set_;
  std::vector<SubfileStream*> streams_;
};

}  // namespace ostrel
