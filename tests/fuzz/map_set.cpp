// Opening a map set: the first byte is the MapDetail setting (taken as a
// signed value, as a damaged MEMORY.DAT may hold it), the second a zoom
// level; the rest, in parts separated by NUL bytes, are "lay_info.ini",
// "detail.ini" and "add_maps.cfg", in one container with the layer files
// of the view fixture set (tests/support/view_map_set). A set that opens
// is zoomed through its levels, panned and its coverage decided and drawn
// into the canvas; a set that does not open holds nothing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/settings/settings_store.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/view/coverage_region.h"
#include "mapview/screen/map_scrolling.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "platform/gui/core/display.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "desktop/mapwrite/container_writer.h"
#include "tests/support/view_map_set.h"

namespace {

using namespace ostrel;

// The layer files every input's configuration may name.
void AddLayerFiles(mapwrite::ContainerWriter& container) {
  std::vector<testing::FixtureLayer> layers = testing::ViewBaseLayers();
  for (const testing::FixtureLayer& l : testing::ViewDetailLayers()) layers.push_back(l);
  for (const testing::FixtureLayer& l : layers) {
    const mapwrite::LayerFiles files = testing::FixtureLayerFiles(l.type, l.id);
    container.Add(l.file + ".lay", files.lay).Add(l.file + ".clt", files.clt);
  }
}

void PrepareCanvas() {
  static gui::GuiDisplay display;
  static bool made = [] {
    GetMapCanvas().Create(&display);
    InitDrawingState();
    BuildColorMap();
    return true;
  }();
  (void)made;
  SetCurrentSurface(kSurfaceMapImage);
}

void Exercise(MapSet& set, uint8_t level) {
  fuzz::Check(set.LayerCount > 0 && set.Layers != nullptr && set.Transform != nullptr && set.Transform->Valid,
              "an open set has layers and a valid transform");
  fuzz::Check(set.InspectionCount <= set.LayerCount, "the inspection order fits the layer table");
  set.ShowStartupView();
  for (uint8_t zoom : {level, uint8_t(1), uint8_t(9), uint8_t(17)}) {
    set.ZoomToIndex(zoom);
    ApplyZoomLevel();
    set.UpdateCoverage(set.Transform->ScreenRectToMapRect(kMapImageRect));
    for (uint16_t g = 0; g < set.GroupCount; ++g) {
      for (int pass = 0; pass < 4; ++pass) {
        DrawOrderRange range{};
        if (CoverageRegion::BeginPass(set.Groups[g], pass, range, 0, set.LayerCount) != 0)
          fuzz::Check(uint32_t(range.First) + range.Count <= set.LayerCount, "a pass walks the draw positions");
      }
      DrawLayerControlBox(set.Groups[g], *set.Transform);
    }
  }
  set.ZoomIn(GetViewCentreGeo());
  set.ZoomOut(GetViewCentreGeo());
  set.PanBy(0.5, -0.5);
  set.ShowMapRect(9, 10, -47, -46);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::array<const char*, 3> kFiles = {"lay_info.ini", "detail.ini", "add_maps.cfg"};
  fuzz::World();
  fuzz::InputCursor cursor(data, size);
  WriteSetting(setting::MapDetail, int32_t(int8_t(cursor.Byte())));
  const uint8_t level = cursor.Byte();
  std::string_view input = cursor.Rest();
  mapwrite::ContainerWriter container;
  for (size_t k = 0; k < kFiles.size(); ++k) {
    const size_t nul = k + 1 < kFiles.size() ? input.find('\0') : std::string_view::npos;
    container.Add(kFiles[k], std::string(input.substr(0, nul)));
    input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  }
  AddLayerFiles(container);
  if (!fuzz::MountContainer(container.Bytes())) return 0;
  PrepareCanvas();
  MapSet set;
  SetCurrentMapSet(&set);
  if (set.Open("lay_info.ini") != 0) {
    Exercise(set, level);
  } else {
    fuzz::Check(set.Layers == nullptr && set.Transform == nullptr && set.Collection == nullptr,
                "a set that did not open holds nothing");
  }
  SetCurrentMapSet(nullptr);
  return 0;
}
