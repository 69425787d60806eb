// The host's window library is loaded only when a window opens: a headless
// session maps no SDL (nor the window system, sound and message-bus
// libraries SDL links), read from the process's own map of its libraries;
// a window on a virtual X server loads it and works. libpng likewise waits
// for the first snapshot. The window shows the display scaled twice, and
// each change of it, as the X server's own copy of the window reads back.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gui/core/display.h"
#include "platform/host/host_options.h"
#include "platform/host/host_session.h"
#include "platform/host/host_sink.h"
#include "platform/host/png_file.h"
#include "platform/host/sdl_window.h"
#include "tests/support/foreign_program.h"
#include "tests/support/mapped_libraries.h"
#include "tests/support/own_process.h"
#include "tests/support/test_root.h"
#include "tests/support/virtual_display.h"

// SDL's D-Bus connection keeps a buffer to the end of a process that opened
// a window (as bench/lsan_suppressions.txt says of the windowed runs): the
// leak checker of the sanitized build is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace ostrel {
namespace {

// SDL and what it links: X11, Wayland, PulseAudio, ALSA, D-Bus.
constexpr const char* kWindowLibraries[] = {"libSDL2", "libX11.so", "libwayland-client", "libpulse.so",
                                            "libasound.so", "libdbus-1.so"};

TEST(HostWindowLibrary, AHeadlessSessionLoadsNoSdlNorLibpngAndAWindowLoadsSdl) {
  if (!host::SdlWindow::Available()) GTEST_SKIP() << "built without SDL2";
  if (const std::string why = testing::LibraryMissingUnderEmulator("libSDL2-2.0.so.0"); !why.empty()) {
    GTEST_SKIP() << why;
  }
  // Another test of the suite may have opened a window: a process of its own.
  if (!testing::InOwnProcess()) return;
  gui::GuiDisplay display;
  host::HostOptions headless;
  headless.headless = true;
  host::HostSession session(display, headless);
  std::string error;
  ASSERT_TRUE(session.Open(&error)) << error;
  session.Pump();
  for (const char* library : kWindowLibraries) EXPECT_FALSE(testing::IsLibraryMapped(library)) << library;
  EXPECT_FALSE(testing::IsLibraryMapped("libpng")) << "no snapshot taken yet";

  // A snapshot loads libpng, and reads back as written.
  testing::TestRoot root;
  const uint32_t pixels[2] = {0x4682B4, 0xFFFFFF};
  ASSERT_TRUE(host::WritePng(root.Path() / "shot.png", pixels, 2, 1, &error)) << error;
  EXPECT_TRUE(testing::IsLibraryMapped("libpng"));
  std::vector<uint32_t> back;
  int width = 0, height = 0;
  ASSERT_TRUE(host::ReadPng(root.Path() / "shot.png", back, width, height, &error)) << error;
  EXPECT_EQ(back, std::vector<uint32_t>(pixels, pixels + 2));

  // A window, on a virtual X server.
  ASSERT_TRUE(testing::HasXvfb()) << "scripts/deps installs Xvfb";
  testing::VirtualDisplay x;
  ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
  setenv("DISPLAY", x.Name().c_str(), 1);
  host::WinHostSink sink;
  host::SdlWindow window(display, sink);
  ASSERT_TRUE(window.Open(&error)) << error;
  EXPECT_TRUE(testing::IsLibraryMapped("libSDL2"));
  window.Pump();
  // A wake from the program ends the window's wait for events.
  const auto start = std::chrono::steady_clock::now();
  window.Wake();
  window.WaitForEvent(60000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  window.Pump();
}

// The pixels of the program's window as the X server holds them, through
// Xlib on a connection of its own (loaded, as the window loads it: linking
// it would map it in the headless test's process too).
class WindowReader {
 public:
  explicit WindowReader(const std::string& display) {
    library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return;
    open_ = reinterpret_cast<decltype(open_)>(dlsym(library_, "XOpenDisplay"));
    close_ = reinterpret_cast<decltype(close_)>(dlsym(library_, "XCloseDisplay"));
    tree_ = reinterpret_cast<decltype(tree_)>(dlsym(library_, "XQueryTree"));
    attributes_ = reinterpret_cast<decltype(attributes_)>(dlsym(library_, "XGetWindowAttributes"));
    image_ = reinterpret_cast<decltype(image_)>(dlsym(library_, "XGetImage"));
    free_ = reinterpret_cast<decltype(free_)>(dlsym(library_, "XFree"));
    if (open_ && close_ && tree_ && attributes_ && image_ && free_) display_ = open_(display.c_str());
  }
  ~WindowReader() {
    if (display_ != nullptr) close_(display_);
  }
  bool Ok() const { return display_ != nullptr; }

  // The window's pixel (0xRRGGBB) at x, y of the window of the size, or -1
  // while there is no such window mapped.
  int64_t Pixel(int width, int height, int x, int y) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (tree_(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return -1;
    int64_t pixel = -1;
    for (unsigned i = 0; i < count && pixel < 0; ++i) {
      XWindowAttributes a;
      if (attributes_(display_, children[i], &a) == 0 || a.width != width || a.height != height ||
          a.map_state != IsViewable)
        continue;
      XImage* image = image_(display_, children[i], x, y, 1, 1, AllPlanes, ZPixmap);
      if (image == nullptr) continue;
      pixel = int64_t(XGetPixel(image, 0, 0) & 0xFFFFFF);
      XDestroyImage(image);
    }
    if (children != nullptr) free_(children);
    return pixel;
  }

 private:
  void* library_ = nullptr;
  Display* display_ = nullptr;
  decltype(&::XOpenDisplay) open_ = nullptr;
  decltype(&::XCloseDisplay) close_ = nullptr;
  decltype(&::XQueryTree) tree_ = nullptr;
  decltype(&::XGetWindowAttributes) attributes_ = nullptr;
  decltype(&::XGetImage) image_ = nullptr;
  decltype(&::XFree) free_ = nullptr;
};

// The whole display in one colour (RGB 5-5-5), or a block of it.
void Paint(gui::GuiDisplay& display, int x, int y, int width, int height, uint16_t rgb555) {
  const std::vector<uint16_t> block(size_t(width) * height, rgb555);
  ASSERT_TRUE(display.PresentRgb555(x, y, width, height, block.data(), size_t(width)));
}

TEST(HostWindow, ShowsTheDisplayScaledAndEachChangeOfIt) {
  if (!host::SdlWindow::Available()) GTEST_SKIP() << "built without SDL2";
  if (const std::string why = testing::LibraryMissingUnderEmulator("libSDL2-2.0.so.0"); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ASSERT_TRUE(testing::HasXvfb()) << "scripts/deps installs Xvfb";
  testing::VirtualDisplay x;
  ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
  setenv("DISPLAY", x.Name().c_str(), 1);
  constexpr int kWidth = gui::kScreenWidth * host::kWindowScale, kHeight = gui::kScreenHeight * host::kWindowScale;
  constexpr uint16_t kBlue = 0x0011 | 0x0200, kRed = 0x7C00, kGreen = 0x03E0;
  constexpr int64_t kBlueRgb = 0x00848C, kRedRgb = 0xFF0000, kGreenRgb = 0x00FF00;
  gui::GuiDisplay display;
  Paint(display, 0, 0, gui::kScreenWidth, gui::kScreenHeight, kBlue);
  host::WinHostSink sink;
  host::SdlWindow window(display, sink);
  std::string error;
  ASSERT_TRUE(window.Open(&error)) << error;
  WindowReader server(x.Name());
  ASSERT_TRUE(server.Ok());
  // Pumps the window until the pixels read back as expected (at most 30 s).
  auto shows = [&](const std::vector<std::tuple<int, int, int64_t>>& expected) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      window.Pump();
      bool all = true;
      for (const auto& [px, py, rgb] : expected) all = all && server.Pixel(kWidth, kHeight, px, py) == rgb;
      if (all) return true;
      if (std::chrono::steady_clock::now() > limit) return false;
      window.WaitForEvent(50);
    }
  };
  EXPECT_TRUE(shows({{0, 0, kBlueRgb}, {kWidth - 1, kHeight - 1, kBlueRgb}, {kWidth / 2, kHeight / 2, kBlueRgb}}));

  // A block changed: its four window pixels per display pixel change, and
  // nothing around it.
  Paint(display, 100, 150, 3, 2, kRed);
  EXPECT_TRUE(shows({{200, 300, kRedRgb}, {205, 303, kRedRgb}, {199, 300, kBlueRgb}, {206, 300, kBlueRgb},
                     {200, 299, kBlueRgb}, {200, 304, kBlueRgb}, {0, 0, kBlueRgb}}));
  // The same pixels drawn again change nothing; another change still shows.
  Paint(display, 100, 150, 3, 2, kRed);
  window.Pump();
  Paint(display, gui::kScreenWidth - 1, gui::kScreenHeight - 1, 1, 1, kGreen);
  EXPECT_TRUE(shows({{kWidth - 1, kHeight - 1, kGreenRgb}, {kWidth - 2, kHeight - 2, kGreenRgb},
                     {kWidth - 3, kHeight - 3, kBlueRgb}, {200, 300, kRedRgb}}));
}

}  // namespace
}  // namespace ostrel
