// map_test_card: draws a test card with the map primitives into the map
// canvas (the line raster modes, wide and dashed lines, a cased road, a
// filled polygon with a hole, haloed and vertical text, an icon), presents
// it headless and writes the 240 x 320 screen to a PNG.
//
// usage: map_test_card [OUT.png]   (default map_test_card.png)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "desktop/common/tool_command_line.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/canvas/map_text.h"
#include "mapview/canvas/polygon_fill.h"
#include "mapview/screen/map_present.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/host/png_file.h"
#include "session/session_hooks.h"

namespace {

using namespace ostrel;

void LineStyleOf(uint8_t width, uint16_t pattern, uint8_t mode) {
  LineStyle style;
  style.width = width;
  style.pattern = pattern;
  style.rasterMode = mode;
  SetLineStyle(style);
}

void Text(const char* text, int x, int y, uint8_t color, bool halo, int direction = 0) {
  TextStyle style;
  style.font = gui::BuiltInFont(gui::BuiltInFontId::kB11Arial);
  style.color = color;
  style.transparent = halo ? 0 : 1;
  SetTextStyle(style);
  SetTextLayout(halo ? 1 : 0, direction, 0);
  SetTextPosition({x, y});
  DrawMapText(text, int(std::strlen(text)));
}

void DrawCard() {
  SetCurrentSurface(kSurfaceScreen);
  SetBackgroundColor(0);  // white paper
  ClearCurrentSurface();

  // Raster modes 0..4: red lines over stripes of blue and green.
  SetBackgroundColor(4);
  FillSurfaceRect(SurfaceRect{8, 116, 24, 34});
  SetBackgroundColor(5);
  FillSurfaceRect(SurfaceRect{8, 116, 34, 44});
  SetForegroundColor(7);
  for (uint8_t mode = 0; mode < 5; ++mode) {
    LineStyleOf(1, 0xFFFF, mode);
    const int x = 12 + mode * 22;
    DrawMapLine({x, 22}, {x + 14, 46});
  }
  Text("modes", 122, 26, 3, false);

  // Widths 1..6 and four dash patterns.
  SetForegroundColor(3);
  for (int w = 1; w <= 6; ++w) {
    LineStyleOf(uint8_t(w), 0xFFFF, 0);
    DrawMapLine({8, 56 + w * 9}, {110, 60 + w * 9});
  }
  const uint16_t dashes[] = {0xFFFF, 0xF0F0, 0xCCCC, 0xFF18};
  for (int i = 0; i < 4; ++i) {
    LineStyleOf(1, dashes[i], 0);
    DrawMapLine({124, 62 + i * 10}, {232, 62 + i * 10});
  }

  // A cased road drawn as styled parallel lines, and a round-pen polyline.
  const StyledLineRecord road[5] = {{0xFFFF, 3, 0}, {0xFFFF, 12, 0}, {0xFFFF, 8, 0}, {0xFFFF, 12, 0}, {0xFFFF, 3, 0}};
  DrawStyledPolyline({8, 130}, {232, 122}, 5, road);
  const SurfaceRect& screen = kSurfaceTable[kSurfaceScreen];
  const CanvasPoint path[] = {{screen.left + 10, screen.top + 150}, {screen.left + 70, screen.top + 140},
                              {screen.left + 110, screen.top + 170}, {screen.left + 230, screen.top + 150}};
  DrawCasedPolyline(path, 4, 7, CasedLineStyle{7, 0});

  // A star with a square hole, filled even-odd.
  std::vector<SurfacePoint> star;
  for (int i = 0; i <= 10; ++i) {
    const double a = ostrel::kPi * i / 5 - ostrel::kPi / 2, r = i % 2 ? 24 : 58;
    star.push_back({int32_t(70 + std::lround(r * std::cos(a))), int32_t(240 + std::lround(r * std::sin(a)))});
  }
  star.back() = star.front();
  star.push_back({kRingBreak, kRingBreak});
  for (SurfacePoint p : {SurfacePoint{60, 230}, {80, 230}, {80, 250}, {60, 250}, {60, 230}}) star.push_back(p);
  FillStyle fill;
  fill.color = 10;
  SetFillStyle(fill);
  FillMapPolygon(MapPolygon{uint16_t(star.size()), star.data()});

  // Text: haloed on a dark field, plain, and reading upward.
  SetBackgroundColor(1);
  FillSurfaceRect(SurfaceRect{130, 236, 186, 214});
  Text("Haloed label", 136, 192, 3, true);
  Text("Ostrel test card", 130, 220, 3, false);
  Text("Upward", 214, 312, 7, false, 1);

  // An icon, column by column.
  std::vector<uint8_t> bits(8 * 4);
  for (int x = 0; x < 8; ++x) {
    for (int y = 0; y < 8; ++y) {
      const uint8_t v = (x == y || x == 7 - y) ? 7 : (x == 0 || y == 0 || x == 7 || y == 7) ? 3 : 0;
      bits[size_t(x * 4 + y / 2)] |= uint8_t(y % 2 ? v : v << 4);
    }
  }
  const MapBitmap icon{4, 8, 8, bits.data(), bits.size()};
  DrawIcon(&icon, 150, 260);
  DrawIcon(&icon, 170, 260);
}

constexpr const char* kUsage[] = {"[OUT.png]"};
constexpr ostrel::desktop::ToolHelp kHelp{
    "map_test_card",
    "draws the map canvas's primitives on one screen, to look at.",
    kUsage,
    "nothing: the card is made of fixed shapes, texts and an icon, drawn with\n"
    "the map canvas and the program's built-in fonts.",
    "OUT.png (default map_test_card.png): the 240 x 320 screen as PNG.",
    {},
    "0 written; 1 OUT.png not written; 2 a wrong command line."};

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 0, 1)) return command.ExitStatus();
  // A store that MEMORY.DAT could not carry ends the tool as it ends the
  // program (told on standard error).
  if (!ostrel::InstallSessionHooks()) return 1;
  const std::string out = command.Operands().empty() ? "map_test_card.png" : command.Operands()[0];
  ResetSettingsToFactory();
  WriteSetting(setting::MapDataStripShown, int32_t(0));
  gui::GuiDisplay display;
  GetMapCanvas().Create(&display);
  InitDrawingState();
  BuildColorMap();
  DrawCard();
  MarkMapCanvasPending();
  PresentMapCanvas(kSurfaceScreen);
  std::string error;
  if (!host::WritePng(out, display.Surface(), gui::kScreenWidth, gui::kScreenHeight, &error)) {
    std::fprintf(stderr, "map_test_card: %s\n", error.c_str());
    return 1;
  }
  GetMapCanvas().Destroy();
  return 0;
}
