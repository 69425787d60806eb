/*
 * Keeps up to four icon files open and turns their packed pixel blocks into bitmaps of one byte
 * per pixel. Open reads the header and the whole index into memory; descriptors and pixels stay in
 * the file and are read anew on each GetIcon, which goes from the index to the descriptor, then to
 * the image and mask blocks. The free functions pick the set for a kind and pass the request on,
 * so LoadIconSet has to succeed before icons of that kind can be fetched.
 */
#include "mapdb/config/icons/icon_set.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "frame/base/byte_order.h"

namespace ostrel {
namespace {

// Each entry is 8 bytes, so a full chunk is 512 * 8 = 4096 bytes.
constexpr size_t kIndexChunkEntries = 512;

std::array<std::unique_ptr<IconSet>, kIconSetKinds>& IconSets() {
  static std::array<std::unique_ptr<IconSet>, kIconSetKinds> sets;
  return sets;
}

IconFetchedHook& MapSymbolHook() {
  static IconFetchedHook hook = nullptr;
  return hook;
}

bool ValidBitsPerPixel(uint8_t bpp) { return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8; }

IconDescriptor DecodeDescriptor(const uint8_t* p) {
  IconDescriptor d{};
  d.type = LoadI32Le(p);
  d.value1 = LoadU16Le(p + 4);
  d.value2 = LoadU16Le(p + 6);
  d.imageOffset = LoadU32Le(p + 8);
  d.maskOffset = LoadU32Le(p + 12);
  d.transparent = LoadU32Le(p + 16);
  d.width = LoadU16Le(p + 20);
  d.height = LoadU16Le(p + 22);
  d.flags = p[24];
  d.bitsPerPixel = p[25];
  return d;
}

// Unpacks a block into one palette index per pixel; pixels the block does
// not hold are 0.
void Unpack(const IconDescriptor& d, const uint8_t* block, uint32_t size, gui::GuiBitmap& bitmap) {
  uint32_t pixels = uint32_t(d.width) * d.height;
  bitmap.width = d.width;
  bitmap.height = d.height;
  // The bitmap holds 8-bit values, so a transparent value above 0xFF can match no pixel and means
  // none.
  bitmap.transparent = d.transparent <= 0xFF ? int(d.transparent) : gui::GuiBitmap::kNoTransparency;
  bitmap.pixels.assign(pixels, 0);
  bool bytes = d.type >= kIconBytePerPixelType;
  uint32_t bpp = bytes ? 8 : d.bitsPerPixel;
  uint32_t mask = (1u << bpp) - 1;
  for (uint32_t i = 0; i < pixels; ++i) {
    // Pixel 3 at 4 bits starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half of the byte.
    uint32_t bit = i * bpp;
    if (bit / 8 >= size) break;
    uint32_t shift = 8 - bpp - bit % 8;
    bitmap.pixels[i] = uint8_t((block[bit / 8] >> shift) & mask);
  }
}

}  // namespace

// A 16 x 16 icon at 4 bits has two pixels to a byte: 256 / 2 = 128 bytes.
uint32_t IconBlockSize(const IconDescriptor& d) {
  uint32_t pixels = uint32_t(d.width) * d.height;
  if (d.type >= kIconBytePerPixelType) return pixels;
  if (!ValidBitsPerPixel(d.bitsPerPixel)) return 0;
  return pixels / (8u / d.bitsPerPixel);
}

void IconSet::Reset() {
  index_.clear();
  index_.shrink_to_fit();
  header.fill(0);
  count_ = 0;
}

void IconSet::Close() {
  file_.Close();
  Reset();
}

bool IconSet::Open(std::string_view name) {
  Close();
  // A file that opens but does not load is closed again, so Open leaves either a set with its
  // whole index or a closed one.
  if (file_.Open(name, kDataFileAny) == 1 && Load()) return true;
  Close();
  return false;
}

bool IconSet::Load() {
  uint8_t head[kIconSetHeaderSize];
  if (file_.Seek(0) != 0 || file_.Read(sizeof head, head) != int64_t(sizeof head)) return false;
  for (size_t i = 0; i < header.size(); ++i) header[i] = LoadU32Le(head + 4 * i);
  int32_t count = LoadI32Le(head + 32);
  // The index is read in chunks, so a count the file cannot hold fails at
  // its end instead of asking for a huge block first.
  std::vector<uint8_t> chunk(kIndexChunkEntries * 8);
  try {
    for (int64_t done = 0; done < count;) {
      size_t entries = size_t(std::min<int64_t>(count - done, kIndexChunkEntries));
      if (file_.Read(entries * 8, chunk.data()) != int64_t(entries * 8)) return false;
      for (size_t i = 0; i < entries * 2; ++i) index_.push_back(LoadU32Le(chunk.data() + 4 * i));
      done += int64_t(entries);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Set last, when index_ holds two words for each icon, which GetIcon's lookup relies on. A
  // negative count skips the loop and becomes 0.
  count_ = count > 0 ? count : 0;
  return true;
}

bool IconSet::ReadAt(uint32_t offset, uint32_t size, uint8_t* buffer) {
  return file_.Seek(offset) == int64_t(offset) && file_.Read(size, buffer) == int64_t(size);
}

bool IconSet::ReadDescriptor(uint32_t offset, IconDescriptor& descriptor) {
  uint8_t bytes[sizeof(IconDescriptor)];
  if (!ReadAt(offset, sizeof bytes, bytes)) return false;
  descriptor = DecodeDescriptor(bytes);
  return true;
}

bool IconSet::LoadBitmap(const IconDescriptor& d, uint32_t offset, uint32_t size, gui::GuiBitmap* bitmap) {
  if (bitmap == nullptr || offset == kIconNoBlock) return false;
  // The caller must have checked size against kIconBlockLimit, as GetIcon does; a larger one would
  // overrun this array.
  uint8_t block[kIconBlockLimit];
  if (!ReadAt(offset, size, block)) return false;
  Unpack(d, block, size, *bitmap);
  return true;
}

bool IconSet::GetIcon(int32_t n, IconDescriptor* descriptor, gui::GuiBitmap* image, gui::GuiBitmap* mask) {
  if (!IsOpen() || n < 0 || n >= count_) return false;
  IconDescriptor d{};
  // Words 2n and 2n + 1 are the icon's key and descriptor offset, so icon 5 uses word 11.
  if (!ReadDescriptor(index_[size_t(n) * 2 + 1], d)) return false;
  // Handed over before the size check, so the caller gets the descriptor even when the pixels are
  // refused.
  if (descriptor != nullptr) *descriptor = d;
  uint32_t size = IconBlockSize(d);
  if (size == 0 || size > kIconBlockLimit) return false;
  bool loaded = LoadBitmap(d, d.imageOffset, size, image);
  // The mask's result is dropped: an icon without a mask is still a successful fetch.
  LoadBitmap(d, d.maskOffset, size, mask);
  return loaded;
}

IconSet* GetIconSet(int kind) {
  // Also keeps the array index within 0 to 3: kind 7 or -1 becomes 1.
  if (kind != kBaseIconSet && kind != 2 && kind != kWaypointIconSet) kind = kDetailIconSet;
  std::unique_ptr<IconSet>& set = IconSets()[size_t(kind)];
  if (set == nullptr) set.reset(new (std::nothrow) IconSet());
  return set.get();
}

bool LoadIconSet(int kind, std::string_view name) {
  IconSet* set = GetIconSet(kind);
  if (set == nullptr) return false;
  set->kind = kind;
  return set->Open(name);
}

bool LoadIconSetIcon(int kind, int32_t n, IconDescriptor* descriptor, gui::GuiBitmap* image, gui::GuiBitmap* mask) {
  IconSet* set = GetIconSet(kind);
  return set != nullptr && set->GetIcon(n, descriptor, image, mask);
}

bool LoadMapSymbolIcon(int kind, int32_t n, IconDescriptor* descriptor, gui::GuiBitmap* image,
                       gui::GuiBitmap* mask) {
  if (!LoadIconSetIcon(kind, n, descriptor, image, mask)) return false;
  if (MapSymbolHook() != nullptr) MapSymbolHook()();
  return true;
}

void SetMapSymbolIconHook(IconFetchedHook hook) { MapSymbolHook() = hook; }

void CloseIconSets() {
  // Only the files and indexes go; the objects stay allocated, so pointers from GetIconSet can
  // still be used.
  for (auto& set : IconSets()) {
    if (set != nullptr) set->Close();
  }
}

}  // namespace ostrel
