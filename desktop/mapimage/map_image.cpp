/*
 * Renders a map set into one part of the shared map canvas and copies that part back as RGB values
 * or a PNG. Reading takes whatever the canvas holds at that moment, so DrawMapSetImage goes first.
 */
#include "desktop/mapimage/map_image.h"

#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "platform/host/png_file.h"

namespace ostrel::mapimage {

constexpr int kSide = 384;

void DrawMapSetImage(MapSet& set) {
  const uint8_t surface = SetCurrentSurface(kSurfaceMapImage);
  if (set.Transform != nullptr) set.Transform->SetViewport(kMapImageRect);
  BeginLabelFrame(kMapImageRect);
  set.RenderView(kMapImageRect);
  // Only the surface is put back; the transform keeps the image's viewport.
  SetCurrentSurface(surface);
}

std::vector<uint32_t> MapImageRgb() {
  std::vector<uint32_t> rgb(size_t(kSide) * kSide);
  const SurfaceRect& image = kSurfaceTable[kSurfaceMapImage];
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // The image starts at its surface's left and top on the canvas, so both are added.
      rgb[size_t(y) * kSide + size_t(x)] = gdi::Rgb555ToRgb888(GetMapCanvas().PixelAt(image.left + x, image.top + y));
    }
  }
  return rgb;
}

bool WriteMapImagePng(const std::filesystem::path& path, std::string* error) {
  const std::vector<uint32_t> rgb = MapImageRgb();
  return host::WritePng(path, rgb.data(), kSide, kSide, error);
}

}  // namespace ostrel::mapimage
