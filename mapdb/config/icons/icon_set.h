// Icon sets (".ics"): small bitmaps of map symbols and waypoint icons,
// fetched by number into kit bitmaps. One set per kind: 0 the base map's
// symbols, 1 the detail map's, 2 unused, 3 the waypoint icons. A set is
// read from a container subfile first, else from a plain file.
//
// File (little-endian): eight u32 header words, an i32 icon count, then per
// icon a u32 key and a u32 descriptor offset; 28-byte descriptors and pixel
// blocks anywhere after. A pixel block holds one byte per pixel when the
// type word is 0x7FFF0000 or more, else the pixels packed at 1, 2, 4 or 8
// bits, first pixel in the high bits, rows following each other without
// padding; blocks above 512 bytes are refused.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "mapdb/containers/data_file_stream.h"
#include "platform/gui/core/display.h"

namespace ostrel {

struct IconDescriptor {
  int32_t type;
  uint16_t value1;  // passed on to the caller
  uint16_t value2;  // passed on to the caller
  uint32_t imageOffset;
  uint32_t maskOffset;
  uint32_t transparent;
  uint16_t width;
  uint16_t height;
  uint8_t flags;
  uint8_t bitsPerPixel;
  uint8_t unused[2];
};
static_assert(sizeof(IconDescriptor) == 28);
static_assert(offsetof(IconDescriptor, imageOffset) == 8);
static_assert(offsetof(IconDescriptor, transparent) == 16);
static_assert(offsetof(IconDescriptor, width) == 20);
static_assert(offsetof(IconDescriptor, flags) == 24);
static_assert(offsetof(IconDescriptor, bitsPerPixel) == 25);

inline constexpr uint32_t kIconNoBlock = 0xFFFFFFFF;
inline constexpr uint32_t kIconBlockLimit = 512;
inline constexpr int32_t kIconBytePerPixelType = 0x7FFF0000;
inline constexpr size_t kIconSetHeaderSize = 36;
inline constexpr int kIconSetKinds = 4;

enum IconSetKind : int { kBaseIconSet = 0, kDetailIconSet = 1, kWaypointIconSet = 3 };

// The pixel block size of an icon, or 0 when its bits per pixel are not
// 1, 2, 4 or 8 (and the block is not one byte per pixel).
uint32_t IconBlockSize(const IconDescriptor& descriptor);

class IconSet {
 public:
  IconSet() = default;
  IconSet(const IconSet&) = delete;
  IconSet& operator=(const IconSet&) = delete;

  bool Open(std::string_view name);
  void Close();
  void Reset();
  // Fetches icon n: the descriptor, the image into image and the mask into
  // mask (a null bitmap is skipped; a bitmap is changed only when its block
  // was read whole). True when the image was read.
  bool GetIcon(int32_t n, IconDescriptor* descriptor, gui::GuiBitmap* image, gui::GuiBitmap* mask);

  bool IsOpen() const { return file_.IsOpen(); }
  int32_t Count() const { return count_; }
  int32_t kind = 0;
  std::array<uint32_t, 8> header{};

 private:
  bool Load();
  bool ReadDescriptor(uint32_t offset, IconDescriptor& descriptor);
  bool ReadAt(uint32_t offset, uint32_t size, uint8_t* buffer);
  bool LoadBitmap(const IconDescriptor& descriptor, uint32_t offset, uint32_t size, gui::GuiBitmap* bitmap);

  int32_t count_ = 0;
  std::vector<uint32_t> index_;  // key, descriptor offset per icon
  MapDataFile file_;
};

// The set of a kind (0, 2 and 3; every other kind is 1), created closed on
// first use; null when it cannot be allocated.
IconSet* GetIconSet(int kind);
bool LoadIconSet(int kind, std::string_view name);
bool LoadIconSetIcon(int kind, int32_t n, IconDescriptor* descriptor, gui::GuiBitmap* image, gui::GuiBitmap* mask);
// As LoadIconSetIcon; after a fetch the hook below is told, so that the
// map drawing forgets the symbol it has cached.
bool LoadMapSymbolIcon(int kind, int32_t n, IconDescriptor* descriptor, gui::GuiBitmap* image,
                       gui::GuiBitmap* mask);
// The map view sets it at start (ForgetCachedSymbol, by InstallMapviewHooks,
// mapview/screen/mapview_hooks.cpp); unset, a fetch tells nobody.
using IconFetchedHook = void (*)();
void SetMapSymbolIconHook(IconFetchedHook hook);
// Closes every set (program end, tests).
void CloseIconSets();

}  // namespace ostrel
