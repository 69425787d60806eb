// Writes the binary resources of setup.exe into a folder: the wizard's side
// picture (setup_side.bmp), the program icon (setup.ico) and the stand-in of
// the device cabinet (device_package.cab). The stand-in is a fixed block of
// pseudo-random bytes holding every byte value, NUL, CR, LF and 0x1A among
// them, so a copy that is not written byte for byte shows at once; the
// installer never looks inside the cabinet.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/base/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends two bytes, low byte first, as the BMP and ICO formats need: the vector grows, then the
// value is stored into its new tail.
void Put16(Bytes& out, uint16_t v) {
  out.resize(out.size() + 2);
  ostrel::StoreU16Le(&out[out.size() - 2], v);
}
void Put32(Bytes& out, uint32_t v) {
  out.resize(out.size() + 4);
  ostrel::StoreU32Le(&out[out.size() - 4], v);
}

// The 16 colours of the pictures (blue, green, red, reserved).
struct Rgb {
  // Kept as red, green, blue; PutPalette writes the reverse order.
  uint8_t r, g, b;
};
constexpr Rgb kPalette[16] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},  {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
// Each value is an index into kPalette, so the two must be changed together.
enum Colour : uint8_t { kBlack = 0, kNavy = 4, kTeal = 6, kSilver = 7, kGrey = 8, kLime = 10,
                        kYellow = 11, kBlue = 12, kCyan = 14, kWhite = 15 };

void PutPalette(Bytes& out, size_t colours) {
  for (size_t i = 0; i < colours; ++i) {
    const Rgb& c = kPalette[i];
    // Palette entries in the file are blue, green, red and a zero byte.
    out.insert(out.end(), {c.b, c.g, c.r, 0});
  }
}

// Writes the 40-byte bitmap header shared by the side picture and both icon images. The palette
// and the rows must follow it in that order.
void PutInfoHeader(Bytes& out, int width, int height, int bits, uint32_t image_bytes) {
  Put32(out, 40);
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height));
  // One colour plane.
  Put16(out, 1);
  Put16(out, uint16_t(bits));
  Put32(out, 0);  // no compression
  Put32(out, image_bytes);
  // Both resolution fields stay 0, meaning none is stated.
  Put32(out, 0);
  Put32(out, 0);
  // The number of palette entries, which must match what the caller writes next: 16 or 2.
  Put32(out, bits == 4 ? 16 : 2);
  Put32(out, 0);
}

// Rows of width pixels (one colour index each) packed bottom-up at bits per
// pixel, each row padded to 4 bytes.
Bytes PackRows(const std::vector<uint8_t>& pixels, int width, int height, int bits) {
  // Rounds the row up to whole 32-bit units: 164 pixels at 4 bits are 656 bits, so 21 units or 84
  // bytes.
  size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
  Bytes out(stride * size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    // Picture row 0 goes to the last row of the output, since the format stores the bottom row
    // first.
    uint8_t* row = &out[stride * size_t(height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      uint8_t v = pixels[size_t(y) * size_t(width) + size_t(x)];
      if (bits == 4) {
        // The even pixel takes the high half of the byte, the odd one the low half.
        row[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
      } else if (v) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        row[x / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
  }
  return out;
}

// The side picture: a night sky over a horizon with a receiver's satellites.
Bytes SidePicture() {
  constexpr int kWidth = 164, kHeight = 314;
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t c = y < 110 ? kNavy : y < 220 ? kBlue : y < 240 ? kTeal : kGrey;
      // Silver diagonals, 16 pixels apart, over the grey ground.
      if (y >= 240 && (x + y) % 16 == 0) c = kSilver;
      pixels[size_t(y) * kWidth + size_t(x)] = c;
    }
  }
  // Centres as x, y. The drawing below has no bounds check, so a centre must stay at least 6
  // pixels from the left and right edges and 3 from the top and bottom.
  const int satellites[][2] = {{30, 40}, {110, 28}, {70, 80}, {135, 120}, {40, 160}};
  for (const auto& s : satellites) {
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -6; dx <= 6; ++dx) {
        bool body = dx >= -1 && dx <= 1;
        bool panel = dy >= -1 && dy <= 1;
        // A cross of a 3 by 7 body and a 13 by 3 panel; the body's colour wins where they overlap.
        if (body || panel) pixels[size_t(s[1] + dy) * kWidth + size_t(s[0] + dx)] = body ? kYellow : kCyan;
      }
    }
  }
  Bytes bits = PackRows(pixels, kWidth, kHeight, 4);
  Bytes out = {'B', 'M'};
  // File header, bitmap header and palette: 14 + 40 + 64 = 118. With 84 * 314 = 26376 bytes of
  // rows the file has 26494 bytes.
  uint32_t offset = 14 + 40 + 16 * 4;
  Put32(out, offset + uint32_t(bits.size()));
  Put32(out, 0);
  Put32(out, offset);
  PutInfoHeader(out, kWidth, kHeight, 4, uint32_t(bits.size()));
  PutPalette(out, 16);
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

// The icon's 32 x 32 picture: a handheld with its screen and keys;
// 255 is transparent.
std::vector<uint8_t> IconPixels() {
  std::vector<uint8_t> pixels(32 * 32, 255);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint8_t& p = pixels[size_t(y) * 32 + size_t(x)];
      // The order matters, as each later shape paints over the earlier ones.
      if (x >= 8 && x <= 23 && y >= 4 && y <= 30) p = kGrey;
      if (x >= 10 && x <= 21 && y >= 7 && y <= 18) p = (x + y) % 7 == 0 ? kLime : kTeal;
      // Draws keys of 2 by 2 pixels, 4 apart across and 3 apart down, which gives three rows of
      // three.
      if (y >= 21 && y <= 28 && x >= 10 && x <= 21 && (x - 10) % 4 < 2 && (y - 21) % 3 < 2) p = kWhite;
      if (x >= 20 && x <= 21 && y >= 0 && y <= 3) p = kBlack;
    }
  }
  return pixels;
}

// Builds one icon image: header, palette, colour rows, then the 1-bit mask rows. The 4-bit image
// has 512 + 128 bytes of rows, the 1-bit one 128 + 128.
Bytes IconImage(const std::vector<uint8_t>& pixels, int bits) {
  std::vector<uint8_t> colours(pixels.size()), mask(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    bool transparent = pixels[i] == 255;
    mask[i] = transparent ? 1 : 0;
    // A transparent pixel needs colour 0 besides its mask bit, because the colour is XORed onto
    // the background that the mask keeps.
    uint8_t c = transparent ? 0 : pixels[i];
    // With two colours the bright parts become 1 and the rest 0, matching the black and white
    // palette written below.
    colours[i] = bits == 4 ? c : (c == kWhite || c == kLime || c == kTeal) ? 1 : 0;
  }
  Bytes xor_bits = PackRows(colours, 32, 32, bits);
  Bytes and_bits = PackRows(mask, 32, 32, 1);
  Bytes out;
  // An icon's header gives twice the height, 64 for 32 rows, because the colour rows and the mask
  // rows both count.
  PutInfoHeader(out, 32, 64, bits, uint32_t(xor_bits.size() + and_bits.size()));
  if (bits == 4) {
    PutPalette(out, 16);
  } else {
    out.insert(out.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  }
  out.insert(out.end(), xor_bits.begin(), xor_bits.end());
  out.insert(out.end(), and_bits.begin(), and_bits.end());
  return out;
}

// Writes the icon directory, then the images in the same order as their entries, since each entry
// stores the offset of its image.
Bytes Icon() {
  std::vector<uint8_t> pixels = IconPixels();
  Bytes images[2] = {IconImage(pixels, 4), IconImage(pixels, 1)};
  Bytes out;
  Put16(out, 0);
  // Type 1 marks an icon; the next value is the number of images.
  Put16(out, 1);
  Put16(out, 2);
  // The first image starts behind the 6-byte header and two 16-byte entries, at 38. It takes 40 +
  // 64 + 640 = 744 bytes, so the second starts at 782.
  uint32_t offset = 6 + 2 * 16;
  for (int i = 0; i < 2; ++i) {
    int bits = i == 0 ? 4 : 1;
    // Width, height, colour count and a reserved zero; the height here is the visible 32, not the
    // header's 64.
    out.insert(out.end(), {32, 32, uint8_t(bits == 4 ? 16 : 2), 0});
    Put16(out, 1);
    Put16(out, uint16_t(bits));
    Put32(out, uint32_t(images[i].size()));
    Put32(out, offset);
    offset += uint32_t(images[i].size());
  }
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

Bytes StandInCabinet() {
  constexpr size_t kSize = 384 * 1024;
  Bytes out = {0x00, '\r', '\n', 0x1A, '\n', '\r', 0x00};
  // The fixed start value makes each run produce the same bytes. It must not be 0, as the shifts
  // and XORs below would then stay at 0.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  while (out.size() < kSize) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    out.push_back(uint8_t(state >> 24));
  }
  return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  // Binary mode keeps LF bytes from being expanded to CR LF on Windows.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its result also
  // reports buffered data that could not be written.
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_installer_assets FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  // The first failure skips the remaining files, while those already written stay. The folder must
  // exist, since fopen does not create it.
  bool ok = WriteFile(folder + "/setup_side.bmp", SidePicture()) &&
            WriteFile(folder + "/setup.ico", Icon()) &&
            WriteFile(folder + "/device_package.cab", StandInCabinet());
  if (!ok) std::fprintf(stderr, "make_installer_assets: cannot write into %s\n", folder.c_str());
  // Exit code 1 means a file could not be written; 2 above means wrong arguments.
  return ok ? 0 : 1;
}
