// The map canvas: the 512 x 1024 image of 8-bit colour indexes that the map
// is drawn into, made once for the main window's device context at start-up
// and released at the end. So far only the image itself exists.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gui/display.h"

namespace ostrel {

class MapCanvas {
 public:
  static constexpr int kWidth = 512;
  static constexpr int kHeight = 1024;
  // The program's exit code when the canvas cannot be made.
  static constexpr int kCreateFailedExitCode = 111;

  // Makes the image for the window's device context (the kit display the
  // window shows); a second call changes nothing. Ends the program with
  // kCreateFailedExitCode when the image cannot be made.
  void Create(gui::GuiDisplay* deviceContext);
  // Releases the image; nothing when it was not made.
  void Destroy();
  bool IsCreated() const { return !pixels_.empty(); }
  void Fill(uint8_t colour);
  std::span<const uint8_t> Pixels() const { return pixels_; }

 private:
  std::vector<uint8_t> pixels_;
};

MapCanvas& GetMapCanvas();

// Fills the whole canvas with black (colour index 0).
void ClearCanvasBitmap();

}  // namespace ostrel
