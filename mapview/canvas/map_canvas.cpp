#include "mapview/canvas/map_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace ostrel {

void MapCanvas::Create(gui::GuiDisplay* /*deviceContext*/) {
  if (IsCreated()) return;
  try {
    pixels_.assign(size_t(kWidth) * kHeight, 0);
  } catch (const std::bad_alloc&) {
    std::exit(kCreateFailedExitCode);
  }
}

void MapCanvas::Destroy() { std::vector<uint8_t>().swap(pixels_); }

void MapCanvas::Fill(uint8_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

MapCanvas& GetMapCanvas() {
  static MapCanvas canvas;
  return canvas;
}

void ClearCanvasBitmap() { GetMapCanvas().Fill(0); }

}  // namespace ostrel
