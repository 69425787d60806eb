// The map image as the tests, tools and benchmarks look at it: a map set's
// view rendered into it the way the map redraw does, and its pixels read
// back or written to a PNG.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {
class MapSet;
}

namespace ostrel::mapimage {

// Renders the set's current view into the 384 x 384 map image (surface 2):
// the transform's viewport is the whole image, a label frame is opened and
// the set renders; the current surface is kept.
void DrawMapSetImage(MapSet& set);
// The map image, 384 x 384 pixels of 0x00RRGGBB, row by row.
std::vector<uint32_t> MapImageRgb();
// The map image as a PNG file; false with a message on failure.
bool WriteMapImagePng(const std::filesystem::path& path, std::string* error);

}  // namespace ostrel::mapimage
