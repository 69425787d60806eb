#include "desktop/mapwrite/icon_set_writer.h"

#include "desktop/mapwrite/container_writer.h"

namespace ostrel::testing {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr size_t kDescriptorSize = 28;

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
  size_t offset = 36 + 8 * icons_.size();
  for (int k = 0; k < i; ++k) offset += IconSize(icons_[size_t(k)]);
  return offset;
}

std::string IconSetWriter::Pack(const std::vector<uint8_t>& pixels, int bitsPerPixel) {
  std::string out((pixels.size() * size_t(bitsPerPixel) + 7) / 8, '\0');
  for (size_t i = 0; i < pixels.size(); ++i) {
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

}  // namespace ostrel::testing
