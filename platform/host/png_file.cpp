// PNG writing row by row through libpng, reading through its simplified API.
#include "platform/host/png_file.h"

#include <dlfcn.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace ostrel::host {

// The libpng functions the snapshots call. The program does not link
// libpng: only a run that writes or reads a snapshot needs it, so it is
// loaded (by its ABI's name) at the first one.
#define OSTREL_PNG_FUNCTIONS(X)                                                                                \
  X(png_image_begin_read_from_file) X(png_image_finish_read) X(png_image_free) X(png_create_write_struct)     \
  X(png_create_info_struct) X(png_destroy_write_struct) X(png_set_longjmp_fn) X(png_init_io) X(png_set_IHDR) \
  X(png_set_compression_mem_level) X(png_set_compression_window_bits) X(png_write_info) X(png_set_bgr)      \
  X(png_set_filler) X(png_write_row) X(png_write_end)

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

namespace {

// The compressor's memory: a 16 KB window and a hash of 2^13 entries (256 KB
// with zlib's defaults, for images of 230 KB of which a shot's rows repeat
// their neighbours' anyway).
constexpr int kWindowBits = 14;
constexpr int kMemoryLevel = 6;

// Writes the image to the open file, row by row straight from the pixels:
// each 0x00RRGGBB word is in this machine's byte order, which libpng is told
// (the filler byte dropped, and blue first where the low byte comes first).
// False when libpng reports an error (it jumps back here; nothing between
// holds a resource of its own).
bool WriteRows(const PngApi& png, std::FILE* file, const uint32_t* rgb, int width, int height) {
  png_structp writer = png.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (writer == nullptr) return false;
  png_infop info = png.png_create_info_struct(writer);
  if (info == nullptr || setjmp(*png.png_set_longjmp_fn(writer, longjmp, sizeof(jmp_buf))) != 0) {
    png.png_destroy_write_struct(&writer, info != nullptr ? &info : nullptr);
    return false;
  }
  png.png_init_io(writer, file);
  png.png_set_IHDR(writer, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png.png_set_compression_window_bits(writer, kWindowBits);
  png.png_set_compression_mem_level(writer, kMemoryLevel);
  png.png_write_info(writer, info);
  const uint32_t one = 1;
  const bool lowByteFirst = *reinterpret_cast<const uint8_t*>(&one) == 1;
  if (lowByteFirst) png.png_set_bgr(writer);
  png.png_set_filler(writer, 0, lowByteFirst ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
  for (int y = 0; y < height; ++y) {
    png.png_write_row(writer, reinterpret_cast<png_const_bytep>(rgb + size_t(y) * size_t(width)));
  }
  png.png_write_end(writer, nullptr);
  png.png_destroy_write_struct(&writer, &info);
  return true;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const uint32_t* rgb, int width, int height, std::string* error) {
  if (!rgb || width <= 0 || height <= 0) return Fail(error, "empty image");
  const PngApi* png = LoadPng(error);
  if (png == nullptr) return false;
  std::filesystem::path temp = path;
  temp += ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) return Fail(error, "cannot write " + temp.string());
  const bool written = WriteRows(*png, file, rgb, width, height);
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return Fail(error, "cannot write " + temp.string());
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
