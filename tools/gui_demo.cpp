// gui_demo: draws the display's primitives and the built-in fonts headless
// and writes the 240 x 320 screen to a PNG, for looking at the result.
//
// usage: gui_demo [OUT.png] [--fonts] [--scale N]
//        gui_demo --help
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/common/tool_command_line.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/gui/text/text_codec.h"
#include "platform/host/png_file.h"

namespace {

using namespace ostrel::gui;

// Draws one of two fixed sheets into a display and writes the screen to a PNG, enlarging each
// pixel to a square block. The program reads the command line, installs a callback that says
// whether text is two-byte, draws between BeginDraw and EndDraw, then scales and saves the
// surface. The callback returns this flag, which is turned on just for the two Japanese lines;
// left on, it would make the accented Latin bytes of other texts read as halves of pairs.
bool g_japanese = false;
bool Japanese() { return g_japanese; }

// Each code from 0x01 to 0x12 except 0x09 follows a number. The space after a code also ends its
// hex escape, which would otherwise take in the next digits.
const char kUnitSample[] = "12\x01 3\x02 4\x03 5\x04 6\x05 7\x06 8\x07 9\x08 10\x0A 11\x0B 12\x0C 1\x0D 2\x0E 3\x0F 4\x10 5\x11 6\x12";

void DrawPrimitives(GuiDisplay& d) {
  d.FillRect(GuiRect(0, 0, 239, 319), kColorCream);
  d.Rectangle(GuiRect(4, 4, 60, 40), GuiBrush{kColorBlack, kColorPaleBlue, kBrushFill}, 2);
  d.Frame3D(GuiRect(66, 4, 120, 40), false);
  d.Frame3D(GuiRect(126, 4, 180, 40), true);
  d.Circle(210, 22, 18, GuiBrush{kColorRed, kColorYellow, kBrushFill}, 2);
  // The line starts far left of the screen, so only its clipped part can show.
  d.Line(-313, 225, 239, 48, kColorBlue, 3);
  d.Line(4, 50, 230, 50, kColorBlack, 1, 0x66666666);
  d.Line(4, 54, 230, 54, kColorGreen, 2, 0xF0F0F0F0);
  const GuiPoint needle[] = {{20, 100}, {60, 70}, {100, 100}, {60, 90}};
  d.Polygon(needle, 4, GuiBrush{kColorBlack, kColorOrange, kBrushFill}, 1);
  // Swatches are 8 pixels wide with both edges counted, the same as their spacing, so they adjoin
  // without gaps.
  for (int i = 0; i < kPaletteSize; ++i) d.FillRect(GuiRect(110 + i * 8, 64, 117 + i * 8, 76), GuiColor(i));
  GuiBitmap icon(11, 11, kColorWhite);
  icon.transparent = kColorWhite;
  // Sets both diagonals in one pass; in the middle, at i = 5, they meet in the same pixel. White
  // is the transparent colour, so only the cross is drawn.
  for (int i = 0; i < 11; ++i) icon.pixels[size_t(i) * 11 + i] = icon.pixels[size_t(i) * 11 + 10 - i] = kColorDarkRed;
  d.Bitmap(120, 84, icon);
  d.Bitmap(140, 84, icon, true);
  const GuiFont* font = BuiltInFont(BuiltInFontId::kBArial16);
  d.DrawText(4, 110, "Ostrel 240x320 \xC4\xD6\xDC\xE9\xE8\xE7\xF1\xDF", GuiBrush{kColorBlack, kColorWhite, 0}, font);
  d.DrawText(4, 132, kUnitSample, GuiBrush{kColorBlue, kColorWhite, kBrushFill}, BuiltInFont(BuiltInFontId::kBArial15));
  d.DrawText(4, 154, kUnitSample, GuiBrush{kColorBlack, kColorWhite, 0}, BuiltInFont(BuiltInFontId::kSmall8));
  d.DrawText(4, 170, kUnitSample, GuiBrush{kColorBlack, kColorWhite, 0}, BuiltInFont(BuiltInFontId::kBArial32));
  g_japanese = true;
  d.DrawText(4, 214, "\x93\xFA\x96\x7B\x8C\xEA \x82\xA0\x82\xA2\x82\xA4 \xB1\xB2\xB3 ABC 123\x08",
             GuiBrush{kColorBlack, kColorWhite, 0}, BuiltInFont(BuiltInFontId::kJapanese16));
  d.DrawText(4, 234, "\x93\xFA\x96\x7B\x8C\xEA \x82\xA0\x82\xA2\x82\xA4 \xB1\xB2\xB3 ABC 123\x08",
             GuiBrush{kColorBlack, kColorWhite, 0}, BuiltInFont(BuiltInFontId::kJapanese12));
  g_japanese = false;
}

void DrawFontSheet(GuiDisplay& d) {
  d.FillRect(GuiRect(0, 0, 239, 319), kColorWhite);
  int y = 0;
  // Lines are spaced by each font's own height and the loop ends once y passes the screen, so the
  // last line may be cut off at the bottom.
  for (int i = 0; i < kNamedFontSlotCount && y < 320; ++i) {
    const GuiFont* f = BuiltInFont(BuiltInFontId(i));
    std::string line = std::string(BuiltInFontName(BuiltInFontId(i))) + " Agy\xE9 42\x08\x0A";
    d.DrawText(0, y, line.c_str(), GuiBrush{kColorBlack, kColorWhite, 0}, f);
    y += f->height;
  }
}

constexpr const char* kUsage[] = {"[OUT.png] [--fonts] [--scale N]"};
constexpr ostrel::desktop::ToolOption kOptions[] = {
    {"--fonts", nullptr, "a sheet of every built-in font instead of the primitives"},
    {"--scale", "N", "each pixel drawn N x N (1)"},
};
constexpr ostrel::desktop::ToolHelp kHelp{
    "gui_demo",
    "draws the display's primitives (or the built-in fonts) headless, to look at.",
    kUsage,
    "nothing: the drawing is made of fixed shapes and texts in the built-in\nfonts.",
    "OUT.png (default gui_demo.png): the 240 x 320 screen, scaled, as PNG.",
    kOptions,
    "0 written; 1 OUT.png not written; 2 a wrong command line."};

}  // namespace

int main(int argc, char** argv) {
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, kHelp, 0, 1)) return command.ExitStatus();
  const std::string out = command.Operands().empty() ? "gui_demo.png" : command.Operands()[0];
  const bool fonts = command.Has("--fonts");
  // atoi gives 0 for text that is no number, which the clamp raises to 1, so the divisions below
  // never divide by zero. The upper limit holds the picture to 3840 x 5120.
  const int scale = std::clamp(std::atoi(command.Value("--scale").value_or("1").c_str()), 1, 16);
  SetDoubleByteTextProvider(&Japanese);
  GuiDisplay display;
  display.BeginDraw();
  if (fonts) {
    DrawFontSheet(display);
  } else {
    DrawPrimitives(display);
  }
  display.EndDraw();
  std::vector<uint32_t> image(size_t(kScreenWidth) * kScreenHeight * scale * scale);
  for (int y = 0; y < kScreenHeight * scale; ++y) {
    for (int x = 0; x < kScreenWidth * scale; ++x) {
      // Integer division repeats each source pixel: at scale 3, output columns 6 to 8 all read
      // source column 2.
      image[size_t(y) * kScreenWidth * scale + x] = display.Surface()[size_t(y / scale) * kScreenWidth + x / scale];
    }
  }
  std::string error;
  if (!ostrel::host::WritePng(out, image.data(), kScreenWidth * scale, kScreenHeight * scale, &error)) {
    std::fprintf(stderr, "gui_demo: %s\n", error.c_str());
    return 1;
  }
  std::printf("gui_demo: wrote %s\n", out.c_str());
  return 0;
}
