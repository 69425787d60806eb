// map_render: renders the map set of a device root into a PNG of the
// 384 x 384 map image, so that maps can be looked at without the map
// screen. The base-map container is the one the settings name (the factory
// "basemap.vkx", or --map); the view is the map set's start-up view unless
// a centre is given, at the zoom level given (default: the start-up one).
//
// usage: map_render [--root DIR] [--map NAME] [--centre LON LAT] [--zoom N]
//                   [--marine] [OUT.png]       (default map_render.png)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/startup/program_hooks.h"
#include "desktop/mapimage/map_image.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_startup.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"

namespace {

using namespace ostrel;

struct Options {
  std::string root = "device";
  std::string map;
  std::string out = "map_render.png";
  bool centred = false;
  double longitude = 0, latitude = 0;
  int zoom = -1;
  bool marine = false;
};

int Usage() {
  std::fprintf(stderr,
               "usage: map_render [--root DIR] [--map NAME] [--centre LON LAT] [--zoom N] [--marine] [OUT.png]\n");
  return 2;
}

bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    double number = 0;
    if (arg == "--root" && i + 1 < argc) {
      o.root = argv[++i];
    } else if (arg == "--map" && i + 1 < argc) {
      o.map = argv[++i];
    } else if (arg == "--centre" && i + 2 < argc) {
      if (!ParseNumber(argv[i + 1], o.longitude) || !ParseNumber(argv[i + 2], o.latitude)) return false;
      o.centred = true;
      i += 2;
    } else if (arg == "--zoom" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], number) || number < 1 || number > 255) return false;
      o.zoom = int(number);
    } else if (arg == "--marine") {
      o.marine = true;
    } else if (!arg.empty() && arg[0] != '-') {
      o.out = arg;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A store that MEMORY.DAT could not carry ends the tool as it ends the
  // program (told on standard error).
  if (!ostrel::InstallProgramHooks()) return 1;
  Options options;
  if (!Parse(argc, argv, options)) return Usage();
  storage::SetDeviceRoot(options.root);
  ResetSettingsToFactory();
  if (!options.map.empty()) GetMapFileName().Set(options.map);
  if (options.marine) WriteSetting(setting::PrimaryUsage, int32_t(1));

  gui::GuiDisplay display;
  GetMapCanvas().Create(&display);
  InitMapEngine();
  PrepareMapFiles();
  if (!LoadStartupMap() || CurrentMapSet() == nullptr || CurrentMapSet()->OpenStatus == 0) {
    std::fprintf(stderr, "map_render: no base map with a map set in %s\n", options.root.c_str());
    return 1;
  }
  MapSet& set = *CurrentMapSet();
  set.ShowStartupView();
  if (options.zoom > 0) set.ZoomToIndex(uint8_t(options.zoom));
  if (options.centred) CenterMapOn(options.longitude, options.latitude);
  ApplyZoomLevel();
  mapimage::DrawMapSetImage(set);

  std::string error;
  const bool written = mapimage::WriteMapImagePng(options.out, &error);
  DestroyMapSet();
  GetMapCanvas().Destroy();
  if (!written) {
    std::fprintf(stderr, "map_render: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", options.out.c_str());
  return 0;
}
