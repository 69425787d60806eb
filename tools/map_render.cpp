// map_render: renders the map set of a device root into a PNG of the
// 384 x 384 map image, so that maps can be looked at without the map
// screen. The base-map container is the one the settings name (the factory
// "basemap.vkx", or --map); the view is the map set's start-up view unless
// a centre is given, at the zoom level given (default: the start-up one).
//
// usage: map_render [--root DIR] [--map NAME] [--centre LON LAT] [--zoom N]
//                   [--marine] [OUT.png]       (default map_render.png)
//        map_render --help
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "desktop/common/tool_command_line.h"
#include "desktop/mapimage/map_image.h"
#include "frame/settings/settings_store.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_startup.h"
#include "mapview/view/map_coordinates.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_zoom.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"
#include "session/session_hooks.h"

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

constexpr const char* kUsage[] = {"[--root DIR] [--map NAME] [--centre LON LAT] [--zoom N] [--marine] [OUT.png]"};
constexpr desktop::ToolOption kOptions[] = {
    {"--root", "DIR", "the device root (default ./device)"},
    {"--map", "NAME", "the base-map container of the root to open (default: the\none the factory settings name, basemap.vkx)"},
    {"--centre", "LON LAT", "the view's centre in degrees (default: the map set's\nstart-up view)"},
    {"--zoom", "N", "the zoom level, 1 the closest (default: the start-up one)"},
    {"--marine", nullptr, "draw as the marine usage does"},
};
constexpr desktop::ToolHelp kHelp{
    "map_render",
    "draws the map set of a device root as the map page shows it.",
    kUsage,
    "DIR/DaVadero: the base map the settings name and the map set it opens\n"
    "(detail maps, icons, elevation), read as the program reads them.",
    "OUT.png (default map_render.png): the 384 x 384 map image, as PNG; the\n"
    "root is not changed.",
    kOptions,
    "0 written; 1 no base map with a map set in DIR, or OUT.png not\nwritten; 2 a wrong command line."};

bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

// The options read; a message (and kWrongCommandLine) for a value refused.
std::optional<int> Parse(const desktop::ToolCommandLine& command, Options& o) {
  double number = 0;
  o.root = command.Value("--root").value_or(o.root);
  o.map = command.Value("--map").value_or("");
  if (!command.Operands().empty()) o.out = command.Operands()[0];
  o.marine = command.Has("--marine");
  if (command.Has("--centre")) {
    if (!ParseNumber(*command.Value("--centre", 0), o.longitude) || !ParseNumber(*command.Value("--centre", 1), o.latitude))
      return desktop::WrongCommandLine(kHelp, "--centre wants two numbers, degrees of longitude and latitude");
    o.centred = true;
  }
  if (command.Has("--zoom")) {
    if (!ParseNumber(*command.Value("--zoom"), number) || number < 1 || number > 255)
      return desktop::WrongCommandLine(kHelp, "--zoom wants a level from 1 to 255");
    o.zoom = int(number);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 0, 1)) return command.ExitStatus();
  Options options;
  if (const std::optional<int> wrong = Parse(command, options)) return *wrong;
  // A store that MEMORY.DAT could not carry ends the tool as it ends the
  // program (told on standard error).
  if (!ostrel::InstallSessionHooks()) return 1;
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
