// PNG writing and reading through libpng's simplified API.
#include "platform/host/png_file.h"

#include <dlfcn.h>
#include <png.h>

#include <cstdio>
#include <mutex>
#include <system_error>

namespace ostrel::host {

// The libpng functions the snapshots call. The program does not link
// libpng: only a run that writes or reads a snapshot needs it, so it is
// loaded (by its ABI's name) at the first one.
#define OSTREL_PNG_FUNCTIONS(X) \
  X(png_image_begin_read_from_file) X(png_image_finish_read) X(png_image_free) X(png_image_write_to_file)

struct PngApi {
#define OSTREL_PNG_POINTER(name) decltype(&::name) name = nullptr;
  OSTREL_PNG_FUNCTIONS(OSTREL_PNG_POINTER)
#undef OSTREL_PNG_POINTER
};

namespace {

#define OSTREL_PNG_TEXT(x) #x
#define OSTREL_PNG_NUMBER(x) OSTREL_PNG_TEXT(x)
constexpr const char kPngLibrary[] =
    "libpng" OSTREL_PNG_NUMBER(PNG_LIBPNG_VER_DLLNUM) ".so." OSTREL_PNG_NUMBER(PNG_LIBPNG_VER_SONUM);

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The loaded library's functions (loaded once, for the run); null with
// `error` saying why when it cannot be loaded.
const PngApi* LoadPng(std::string* error) {
  static PngApi api;
  static bool loaded = false;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (loaded) return &api;
  void* library = dlopen(kPngLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    Fail(error, why != nullptr ? why : std::string(kPngLibrary) + " cannot be loaded");
    return nullptr;
  }
  PngApi found;
  const char* missing = nullptr;
#define OSTREL_PNG_RESOLVE(name)                                                  \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
  if (found.name == nullptr && missing == nullptr) missing = #name;
  OSTREL_PNG_FUNCTIONS(OSTREL_PNG_RESOLVE)
#undef OSTREL_PNG_RESOLVE
  if (missing != nullptr) {
    Fail(error, std::string(kPngLibrary) + " has no " + missing);
    dlclose(library);
    return nullptr;
  }
  api = found;
  loaded = true;
  return &api;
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
  const PngApi* png = LoadPng(error);
  if (png == nullptr) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  std::filesystem::path temp = path;
  temp += ".tmp";
  if (!png->png_image_write_to_file(&image, temp.c_str(), 0, bytes.data(), width * 3, nullptr)) {
    const std::string message = image.message;
    png->png_image_free(&image);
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
  const PngApi* png = LoadPng(error);
  if (png == nullptr) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png->png_image_begin_read_from_file(&image, path.c_str())) {
    return Fail(error, "cannot read " + path.string() + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png->png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    const std::string message = image.message;
    png->png_image_free(&image);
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

#undef OSTREL_PNG_FUNCTIONS

}  // namespace ostrel::host
