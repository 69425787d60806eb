// PNG files of RGB surfaces (0x00RRGGBB per pixel, row by row), through
// libpng: the headless backend's snapshots and the tests that read them back.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::host {

// Writes the image as an 8-bit RGB PNG, through a temporary file renamed over
// the target. False with a message on failure.
bool WritePng(const std::filesystem::path& path, const uint32_t* rgb, int width, int height, std::string* error);

// Reads an 8-bit RGB or RGBA PNG back into 0x00RRGGBB pixels.
bool ReadPng(const std::filesystem::path& path, std::vector<uint32_t>& rgb, int& width, int& height,
             std::string* error);

}  // namespace ostrel::host
