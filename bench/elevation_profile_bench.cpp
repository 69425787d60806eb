// The elevation profile: building the profile of a full 2000-point track, a
// 31-point route and an 8191-vertex road (the most one line record holds)
// over an elevation layer of 4 x 4 tiles of hills, and one redraw of the
// profile screen after a key, in milliseconds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/containers/data_file_stream.h"
#include "frame/storage/storage_files.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/containers/container_subfiles.h"
#include "mapdb/vector/map_collection.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "navigation/track/track_log.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/storage/device_root.h"
#include "mapview/screen/map_highlight.h"
#include "screens/nav/profile/elevation_profile_screen.h"
#include "tests/mapview/topo_fixture.h"
#include "tests/support/container_mount.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/elevation_tile_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "desktop/mapwrite/layer_writer.h"
#include "tests/support/maths_constants.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel;

// The suite fixtures of the elevation layer (the tile grid's origin and
// spacing, the scale's ini, the tile files).
namespace testing = ostrel::testing;

// 4 x 4 tiles of hills.
std::string HillsFile() {
  // The third argument runs from 0 to 15, row by row, so no two of the 16 tiles are made from the
  // same number.
  return testing::TileFile(4, 4, [](int c, int r) { return mapwrite::SmoothTile(1500, 900, r * 4 + c); });
}

using ostrel::testing::kDeg;
// Written into the layer header and used again as the first of the highlighted object's ids; both
// must name the same layer for the road to be found.
constexpr uint16_t kRoadLayer = 7;

double Longitude(double sample) { return testing::SampleLongitude(sample); }
double Latitude(double sample) { return testing::SampleLatitude(sample); }

// Degrees to whole steps of 1/4096 degree, counted from longitude -180 and from latitude 90
// southwards, so y grows as latitude falls. Longitude 10.5 and latitude 50 give x = 190.5 * 4096 =
// 780288 and y = 40 * 4096 = 163840. The scale and offsets of the road's layer header must match
// this.
mapwrite::IntPoint WorldPoint(double lon, double lat) {
  return {int32_t(std::lround((lon + 180.0) * 4096)), int32_t(std::lround((-lat + 90.0) * 4096))};
}

// Sets up global state (device root, settings, current map set, stores, track log, display) that
// partly points into its own members, so it has to stay at one address and outlive every benchmark
// that uses it.
struct Scene {
  Scene() {
    storage::SetDeviceRoot(root.Path());
    ResetSettingsToFactory();
    // Written after the factory reset, which would otherwise overwrite both values.
    WriteSetting(setting::DistanceUnits, int32_t{2});
    WriteSetting(setting::TrackMode, int32_t{0});
    const mapwrite::IniWriter ini = testing::OneScaleIni("t.blx", "20 50 3", "16 16 32 64");
    // A road of 8191 vertices (the most a line record holds) winding over the
    // tiles.
    mapwrite::LayerHeaderSpec header;
    header.typeCode = 13;
    header.layerId = kRoadLayer;
    header.scaleX = header.scaleY = 1.0 / 4096;
    // Undoes the shift of WorldPoint: 780288 / 4096 - 180 = 10.5 degrees. For y, 163840 / 4096 -
    // 90 = -50, the latitude with its sign turned.
    header.offsetX = -180.0f;
    header.offsetY = -90.0f;
    header.extent = {0, 0, 360 * 4096, 180 * 4096};
    header.depth = 6;
    mapwrite::LayerWriter writer(header);
    std::vector<mapwrite::IntPoint> road;
    for (int i = 0; i < 8191; ++i) {
      // t stops just short of 1, so the road runs from sample 20 to just under 480, while the sine
      // swings it between rows 100 and 400.
      const double t = i / 8191.0;
      road.push_back(WorldPoint(Longitude(20 + 460 * t), Latitude(250 + 150 * std::sin(t * 12))));
    }
    const int object = writer.AddLine({road, 1, {}});
    const mapwrite::LayerFiles files = writer.Build();
    // The names tie the parts together: the ini refers to t.blx, and the two road files are opened
    // by name below.
    const std::string container = mapwrite::ContainerWriter()
                                      .Add("topo3d.ini", ini.Text())
                                      .Add("t.blx", HillsFile())
                                      .Add("road.lay", files.lay)
                                      .Add("road.clt", files.clt)
                                      .SetCapacity(12)
                                      .Bytes();
    // The container must be mounted before the streams are created, since they open subfiles that
    // exist only inside it.
    testing::MountContainerBytes(root, "t.vkx", container);
    set.Transform = new MapTransform();
    // Reset before the elevation layer is given the same transform.
    ResetMapTransform(*set.Transform);
    set.ElevationLayer = new TopoLayer(set.Transform, nullptr);
    set.Collection = CreateMapCollection(4);
    lay = SubfileStream::Create("road.lay");
    clt = SubfileStream::Create("road.clt");
    set.Collection->AddLayer(lay, clt, "road", 1);
    SetCurrentMapSet(&set);
    // The writer gives the road's node and slot for the handle AddLine returned; with the layer id
    // they make up the three ids that highlight it.
    const mapwrite::PlacedObject placed = writer.Place(object);
    const uint32_t ids[3] = {kRoadLayer, placed.node, placed.slot};
    SetHighlightedObject(ids, "Road");
    SelectHighlightedObject();
    // A route of 31 waypoints.
    GetRouteRecords() = RouteRecords{};
    // Waypoints step 14 samples east from 30 to 450 and climb through rows 100 to 160 in sevens.
    // Each one after the first adds a leg from its predecessor, so 31 waypoints make 30 legs,
    // committed once all are in.
    for (int i = 0; i < 31; ++i) {
      WaypointRecord w{};
      std::snprintf(w.name, sizeof w.name, "R%02d", i);
      w.latitude = Latitude(100 + 10 * (i % 7)) * kDeg;
      w.longitude = Longitude(30 + 14 * i) * kDeg;
      w.status = kWaypointInUse;
      WaypointStore::Put(w, i);
      if (i > 0) RouteStore::AppendLegBetween(0, {0, int16_t(i - 1)}, {0, int16_t(i)});
    }
    RouteStore::Commit(0);
    // A full track.
    TrackLog& log = GetTrackLog();
    for (int i = 0; i < kTrackPoints; ++i) {
      TrackPoint& p = log.points[i];
      p = TrackPoint{};
      // Positions are stored in radians, hence the factor; the height repeats from 1000 to 1096
      // every 97 points.
      p.latitude = float(Latitude(200 + 100 * std::cos(i / 300.0)) * kDeg);
      p.longitude = float(Longitude(20 + 0.23 * i) * kDeg);
      p.height = float(1000 + (i % 97));
    }
    // The head is the index of the last point written, and the count says that the whole array is
    // filled.
    log.head = kTrackPoints - 1;
    log.count = kTrackPoints;
    // The display is installed before the desktop is built. As a member it is also declared before
    // the desktop, so it is destroyed after it.
    gui::GuiDisplay::SetInstance(&display);
    desktop = std::make_unique<gui::GuiDesktop>(gui::GuiRect(0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1));
  }
  // The road layer's streams are the scene's, not the collection's: they go
  // after it.
  ~Scene() {
    DestroyMapCollection(set.Collection);
    // The current map set still points at this one, so it must not keep a pointer to the destroyed
    // collection.
    set.Collection = nullptr;
    SubfileStream::Destroy(lay);
    SubfileStream::Destroy(clt);
  }
  testing::TestRoot root;
  MapSet set;
  SubfileStream* lay = nullptr;
  SubfileStream* clt = nullptr;
  gui::GuiDisplay display;
  gui::GuiMessageQueue queue;
  std::unique_ptr<gui::GuiDesktop> desktop;
};

// Built on the first call and shared by the benchmarks after that, so the costly setup happens
// once per run.
Scene& GetScene() {
  static Scene scene;
  return scene;
}

void Build(benchmark::State& state, ProfileSource source) {
  // Called ahead of the loop to keep the scene's setup out of the measured time.
  GetScene();
  for (auto _ : state) {
    // A new profile each time, so no iteration can reuse what an earlier one loaded; its
    // construction and destruction are timed too.
    ElevationProfile profile;
    profile.Load(source, true);
    benchmark::DoNotOptimize(profile.TotalLength());
  }
}

void BM_TrackProfile2000(benchmark::State& state) { Build(state, {kProfileSourceTrack, 0}); }
void BM_RouteProfile31(benchmark::State& state) { Build(state, {kProfileSourceRoute, 0}); }
void BM_RoadProfile8191(benchmark::State& state) { Build(state, {kProfileSourceRoad, 0}); }
BENCHMARK(BM_TrackProfile2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteProfile31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoadProfile8191)->Unit(benchmark::kMillisecond);

// One key and the redraw it makes: zoom in, then out again.
void BM_RedrawAfterKey(benchmark::State& state) {
  Scene& scene = GetScene();
  auto* screen = new ElevationProfileScreen(0, {kProfileSourceRoute, 0});
  scene.desktop->Add(screen, true);
  gui::GuiMessage key(gui::kMsgKeyDown, gui::kKeyZoomIn);
  bool in = true;
  for (auto _ : state) {
    // Alternating the two keys brings the zoom back every second pass, so a long run does not
    // drift to one end of the zoom range.
    key.parameter = int16_t(in ? gui::kKeyZoomIn : gui::kKeyZoomOut);
    // Handed straight to the screen, so the time leaves out the message queue.
    screen->Message(key);
    in = !in;
  }
  // Taken off the desktop before it is deleted, because the shared desktop lives on after this
  // benchmark.
  scene.desktop->Remove(screen, false);
  delete screen;
}
BENCHMARK(BM_RedrawAfterKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
