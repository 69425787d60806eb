// PNG writing and reading through libpng's simplified API.
#include "platform/host/png_file.h"

#include <png.h>

#include <cstdio>
#include <system_error>

namespace ostrel::host {

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const uint32_t* rgb, int width, int height, std::string* error) {
  if (!rgb || width <= 0 || height <= 0) return Fail(error, "empty image");
  std::vector<uint8_t> bytes(size_t(width) * height * 3);
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    bytes[i * 3] = uint8_t(rgb[i] >> 16);
    bytes[i * 3 + 1] = uint8_t(rgb[i] >> 8);
    bytes[i * 3 + 2] = uint8_t(rgb[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  std::filesystem::path temp = path;
  temp += ".tmp";
  if (!png_image_write_to_file(&image, temp.c_str(), 0, bytes.data(), width * 3, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return Fail(error, "cannot write " + temp.string() + ": " + message);
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return Fail(error, "cannot write " + path.string());
  }
  return true;
}

bool ReadPng(const std::filesystem::path& path, std::vector<uint32_t>& rgb, int& width, int& height,
             std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return Fail(error, "cannot read " + path.string() + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return Fail(error, "cannot read " + path.string() + ": " + message);
  }
  width = int(image.width);
  height = int(image.height);
  rgb.resize(size_t(width) * height);
  for (size_t i = 0; i < rgb.size(); ++i) {
    rgb[i] = uint32_t(bytes[i * 3]) << 16 | uint32_t(bytes[i * 3 + 1]) << 8 | bytes[i * 3 + 2];
  }
  return true;
}

}  // namespace ostrel::host
