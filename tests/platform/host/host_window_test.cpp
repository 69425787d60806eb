// The host's window library is loaded only when a window opens: a headless
// session maps no SDL (nor the window system, sound and message-bus
// libraries SDL links), read from the process's own map of its libraries;
// a window on a virtual X server loads it and works. libpng likewise waits
// for the first snapshot.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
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

}  // namespace
}  // namespace ostrel
