/*
 * Lays out a list of icons as one byte string: header words, count, index, then each icon's
 * descriptor with its blocks. Icons keep the order in which Add received them. Bytes writes
 * whatever it was given, while Write first checks each icon against the limits and then returns
 * the result of Bytes. The index stands before the descriptors it points to, so DescriptorOffset
 * and IconSize must agree with the order and sizes that Bytes writes.
 */
#include "desktop/mapwrite/icon_set_writer.h"

#include "desktop/mapwrite/container_writer.h"

namespace ostrel::mapwrite {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
// The sum of the fields Bytes writes per icon: 4 + 2 + 2 + 4 + 4 + 4 + 2 + 2 + 1 + 1 + 2 = 28. A
// field added there must change this number too.
constexpr size_t kDescriptorSize = 28;
constexpr int32_t kBytePerPixelType = 0x7FFF0000;

size_t IconSize(const IconSpec& icon) { return kDescriptorSize + icon.image.size() + icon.mask.size(); }

}  // namespace

IconSetWriter& IconSetWriter::Add(const IconSpec& icon) {
  icons_.push_back(icon);
  return *this;
}

IconSetWriter& IconSetWriter::SetHeaderWord(int i, uint32_t value) {
  header_[i] = value;
  return *this;
}

IconSetWriter& IconSetWriter::SetCount(int32_t count) {
  count_ = count;
  return *this;
}

size_t IconSetWriter::DescriptorOffset(int i) const {
  // 36 is the eight header words and the count at 4 bytes each, and an index entry takes 8. With
  // two icons, the first descriptor stands at 36 + 16 = 52.
  size_t offset = 36 + 8 * icons_.size();
  for (int k = 0; k < i; ++k) offset += IconSize(icons_[size_t(k)]);
  return offset;
}

std::string IconSetWriter::Pack(const std::vector<uint8_t>& pixels, int bitsPerPixel) {
  std::string out((pixels.size() * size_t(bitsPerPixel) + 7) / 8, '\0');
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Works for 1, 2, 4 and 8 bits, where no pixel straddles two bytes. At 4 bits the indexes 1
    // and 2 get shifts 4 and 0 and give the byte 0x12. Higher bits of an index are masked off so
    // they cannot spill into its neighbour.
    size_t bit = i * size_t(bitsPerPixel);
    int shift = 8 - bitsPerPixel - int(bit % 8);
    int value = (pixels[i] & ((1 << bitsPerPixel) - 1)) << shift;
    out[bit / 8] = char(uint8_t(out[bit / 8]) | value);
  }
  return out;
}

std::string IconSetWriter::Bytes() const {
  std::string out;
  for (uint32_t word : header_) PutU32(out, word);
  PutU32(out, uint32_t(count_.value_or(int32_t(icons_.size()))));
  for (size_t i = 0; i < icons_.size(); ++i) {
    PutU32(out, uint32_t(1000 + i));  // key, not used for lookups
    PutU32(out, uint32_t(DescriptorOffset(int(i))));
  }
  for (const IconSpec& icon : icons_) {
    // Taken before the descriptor is written, while out still ends at the descriptor's start; the
    // image then begins 28 bytes on and the mask right behind it.
    size_t image = out.size() + kDescriptorSize;
    PutU32(out, uint32_t(icon.type));
    PutU16(out, icon.value1);
    PutU16(out, icon.value2);
    PutU32(out, icon.image.empty() ? kNone : uint32_t(image));
    PutU32(out, icon.mask.empty() ? kNone : uint32_t(image + icon.image.size()));
    PutU32(out, icon.transparent);
    PutU16(out, icon.width);
    PutU16(out, icon.height);
    out.push_back(char(icon.flags));
    out.push_back(char(icon.bitsPerPixel));
    PutU16(out, 0);
    out += icon.image + icon.mask;
  }
  return out;
}

uint64_t IconSetWriter::BlockBytes(const IconSpec& icon) {
  // 16 x 16 pixels give 256 bytes at a byte-per-pixel type and 128 at 4 bits. The division rounds
  // down, so Write tests the remainder itself.
  const uint64_t pixels = uint64_t(icon.width) * icon.height;
  if (icon.type >= kBytePerPixelType) return pixels;
  return pixels * icon.bitsPerPixel / 8;
}

mapwrite::Checked<std::string> IconSetWriter::Write() const {
  using Result = mapwrite::Checked<std::string>;
  if (count_ && *count_ != int32_t(icons_.size())) {
    return Result::Refused("IconSetWriter: the stored count " + std::to_string(*count_) + " is not the " +
                           std::to_string(icons_.size()) + " icons'");
  }
  uint64_t total = 36 + 8 * uint64_t(icons_.size());
  for (size_t i = 0; i < icons_.size(); ++i) {
    const IconSpec& icon = icons_[i];
    const std::string which = "IconSetWriter: icon " + std::to_string(i) + " (" + std::to_string(icon.width) + " x " +
                              std::to_string(icon.height) + ")";
    const bool bytePerPixel = icon.type >= kBytePerPixelType;
    if (!bytePerPixel && !mapwrite::IsIconBitsPerPixel(icon.bitsPerPixel)) {
      return Result::Refused(which + " has " + std::to_string(icon.bitsPerPixel) +
                             " bits a pixel; a pixel takes 1, 2, 4 or 8");
    }
    const uint64_t block = BlockBytes(icon);
    if (block > mapwrite::kIconBlockMax) {
      return Result::Refused(which + " needs a pixel block of " + std::to_string(block) +
                             " bytes; a block holds at most " + std::to_string(mapwrite::kIconBlockMax));
    }
    if (!bytePerPixel && uint64_t(icon.width) * icon.height * icon.bitsPerPixel % 8 != 0) {
      return Result::Refused(which + " does not fill whole bytes at " + std::to_string(icon.bitsPerPixel) +
                             " bits a pixel");
    }
    // An icon of width or height 0 is refused here too: its block is 0 bytes, but an empty image
    // does not pass.
    if (icon.image.empty() || icon.image.size() != block || (!icon.mask.empty() && icon.mask.size() != block)) {
      return Result::Refused(which + " has an image of " + std::to_string(icon.image.size()) + " and a mask of " +
                             std::to_string(icon.mask.size()) + " bytes; the reader takes blocks of " +
                             std::to_string(block));
    }
    total += IconSize(icon);
  }
  if (total > 0xFFFFFFFFull) return Result::Refused("IconSetWriter: an icon set holds less than 4 GiB");
  return Bytes();
}

}  // namespace ostrel::mapwrite
