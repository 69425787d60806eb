/*
 * Builds icon sets byte by byte with IconSetWriter and checks what the reader makes of them. A
 * set's bytes go into a container under a name, LoadIconSet opens that name as one of several
 * kinds, and LoadIconSetIcon unpacks a numbered icon into a GuiBitmap and, if wanted, a mask and
 * descriptor. The open sets are shared by the whole program, so the fixture closes them around
 * each test. Refusal tests pass in bitmaps with a marker pixel, which shows that a failed or
 * absent read leaves the caller's bitmap alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/mapwrite/icon_set_writer.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/mapset/map_containers.h"
#include "tests/mapdb/container_fixture.h"

namespace ostrel {
namespace {

using gui::GuiBitmap;
using ostrel::mapwrite::ContainerWriter;
using ostrel::mapwrite::IconSetWriter;
using ostrel::mapwrite::IconSpec;

// The step of 7 shares no factor with the moduli used here (2, 3, 16, 256), so each value below
// the modulus turns up: for 16 the pixels begin 3, 10, 1, 8.
std::vector<uint8_t> Ramp(size_t n, int modulus) {
  std::vector<uint8_t> pixels(n);
  for (size_t i = 0; i < n; ++i) pixels[i] = uint8_t((i * 7 + 3) % size_t(modulus));
  return pixels;
}

// The image is packed at bpp, so a test that wants a mismatch changes the fields afterwards.
mapwrite::IconSpec Icon(uint16_t w, uint16_t h, uint8_t bpp, const std::vector<uint8_t>& pixels) {
  mapwrite::IconSpec icon;
  icon.width = w;
  icon.height = h;
  icon.bitsPerPixel = bpp;
  icon.image = mapwrite::IconSetWriter::Pack(pixels, bpp);
  return icon;
}

TEST(IconSetWriterTest, GoldenBytes) {
  // The first pixel takes the highest bits: 1, 2, 3, 0 at 2 bits are 01 10 11 00, which is 0x6C.
  EXPECT_EQ(mapwrite::IconSetWriter::Pack({1, 2, 3, 0}, 2), "\x6C");
  // An odd number of nibbles leaves the low half of the last byte zero.
  EXPECT_EQ(mapwrite::IconSetWriter::Pack({0xA, 0x5, 0x1}, 4), std::string("\xA5\x10", 2));
  std::string bytes = mapwrite::IconSetWriter().Add(Icon(2, 1, 1, {1, 0})).Bytes();
  // A 36-byte header, one 8-byte table entry, one 28-byte descriptor and one byte of pixels.
  ASSERT_EQ(bytes.size(), 36u + 8 + 28 + 1);
  // The header ends with the count at offset 32. The table entry follows with the number 1000 (E8
  // 03) and the descriptor's offset, 0x2C = 44 = 36 + 8, low byte first.
  EXPECT_EQ(bytes.substr(32, 12), std::string("\x01\0\0\0\xE8\x03\0\0\x2C\0\0\0", 12));
  // The descriptor holds the image offset at byte 8 (0x48 = 72 = 44 + 28), the width 2 at byte 20,
  // the height 1 at byte 22 and the bits a pixel at byte 25.
  EXPECT_EQ(bytes.substr(44, 28), std::string("\0\0\0\0\0\0\0\0\x48\0\0\0\xFF\xFF\xFF\xFF\0\0\0\0\x02\0\x01\0\0\x01\0\0", 28));
  EXPECT_EQ(bytes.back(), '\x80');
}

// The size is width * height * bits / 8, or width * height for types from 0x7FFF0000 up; a depth
// other than 1, 2, 4 or 8 gives 0 for the other types. The type is compared as signed, so
// 0x80000000 is negative and counts as an ordinary type. The largest case, 65535 * 65535 =
// 4294836225 bits, just fits 32 unsigned bits and rounds down to 536854528 bytes.
TEST(IconBlockSizeTest, SizesFollowTheBitsPerPixelAndType) {
  struct Case {
    uint16_t w, h;
    uint8_t bpp;
    int32_t type;
    uint32_t size;
  } cases[] = {
      {16, 16, 4, 0, 128},           {16, 16, 8, 0, 256},         {32, 32, 8, 0, 1024},
      {16, 16, 1, 0, 32},            {16, 16, 2, 0, 64},          {16, 16, 4, 0x7FFF0000, 256},
      {16, 16, 0, 0x7FFF0001, 256},  {16, 16, 0, 0, 0},           {16, 16, 3, 0, 0},
      {16, 16, 16, 0, 0},            {256, 256, 8, 0, 65536},     {65535, 65535, 1, 0, 536854528},
      {16, 16, 4, int32_t(0x80000000), 128},
  };
  for (const Case& c : cases) {
    IconDescriptor d{};
    d.width = c.w;
    d.height = c.h;
    d.bitsPerPixel = c.bpp;
    d.type = c.type;
    EXPECT_EQ(IconBlockSize(d), c.size) << c.w << "x" << c.h << " bpp " << int(c.bpp);
  }
}

class IconSetTest : public ContainerFixture {
 protected:
  IconSetTest() { CloseIconSets(); }
  ~IconSetTest() override { CloseIconSets(); }
  // Replaces whatever container is attached by one that holds just this set, then loads it as the
  // given kind. False means that either the attaching or the loading failed.
  bool LoadFromContainer(const std::string& bytes, int kind = 0) {
    CloseMapContainers();
    if (!AttachBytes(0, mapwrite::ContainerWriter().Add("bbmp4bit.ics", bytes).Bytes())) return false;
    return LoadIconSet(kind, "bbmp4bit.ics");
  }
};

TEST_F(IconSetTest, IconsOfOneFourAndEightBitsUnpackIntoKitBitmaps) {
  std::vector<uint8_t> mono = Ramp(16 * 16, 2), nibble = Ramp(16 * 16, 16), byte = Ramp(10 * 12, 256);
  mapwrite::IconSpec four = Icon(16, 16, 4, nibble);
  // A mask is packed at the same depth as its image, here 4 bits, although its values stop at 2.
  four.mask = mapwrite::IconSetWriter::Pack(Ramp(16 * 16, 3), 4);
  four.transparent = 5;
  four.value1 = 77;
  mapwrite::IconSpec eight = Icon(10, 12, 8, byte);
  eight.transparent = 0x1000;  // no palette index
  ASSERT_TRUE(LoadFromContainer(mapwrite::IconSetWriter().Add(Icon(16, 16, 1, mono)).Add(four).Add(eight).Bytes()));
  struct Case {
    int n;
    const std::vector<uint8_t>* pixels;
    int width, height, transparent;
  } cases[] = {{0, &mono, 16, 16, 0}, {1, &nibble, 16, 16, 5}, {2, &byte, 10, 12, GuiBitmap::kNoTransparency}};
  for (const Case& c : cases) {
    // The mask starts as a single pixel of 9, a marker that survives when the icon has no mask
    // block.
    GuiBitmap image, mask(1, 1, 9);
    IconDescriptor d{};
    ASSERT_TRUE(LoadIconSetIcon(0, c.n, &d, &image, &mask)) << c.n;
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.transparent, c.transparent);
    EXPECT_EQ(image.pixels, *c.pixels) << c.n;
    if (c.n == 1) {
      EXPECT_EQ(d.value1, 77);
      EXPECT_EQ(mask.pixels, Ramp(16 * 16, 3));
    } else {
      EXPECT_EQ(mask.pixels, std::vector<uint8_t>{9});  // no mask block: untouched
    }
  }
}

// The image is stored unpacked, one byte a pixel, although the spec says 4 bits. The ramp reaches
// values above 15, which a 4-bit reading could not return.
TEST_F(IconSetTest, BytePerPixelBlocksAndTheDrawingHook) {
  mapwrite::IconSpec wide;
  wide.width = 16;
  wide.height = 16;
  wide.bitsPerPixel = 4;
  wide.type = 0x7FFF0000;
  std::vector<uint8_t> pixels = Ramp(256, 256);
  wide.image.assign(pixels.begin(), pixels.end());
  ASSERT_TRUE(LoadFromContainer(mapwrite::IconSetWriter().Add(wide).Bytes()));
  // Static, so that the hook's lambda can count without a capture. The assignment below restarts
  // the count if the test runs again in the same process.
  static int calls = 0;
  calls = 0;
  SetMapSymbolIconHook([] { ++calls; });
  GuiBitmap image;
  EXPECT_TRUE(LoadMapSymbolIcon(0, 0, nullptr, &image, nullptr));
  EXPECT_EQ(image.pixels, pixels);
  EXPECT_FALSE(LoadMapSymbolIcon(0, 1, nullptr, &image, nullptr));
  // One icon loaded and one refused make a single call.
  EXPECT_EQ(calls, 1);
  // The hook is program-wide and would go on counting for later tests.
  SetMapSymbolIconHook(nullptr);
}

// Kinds outside the known range, such as 7 and -1, fall back to set 1. A set with no icons still
// loads and keeps its header words, but icon 0 and a negative number are both refused.
TEST_F(IconSetTest, KindsShareTheDetailSetAndEmptySetsLoad) {
  EXPECT_EQ(GetIconSet(7), GetIconSet(1));
  EXPECT_EQ(GetIconSet(-1), GetIconSet(1));
  EXPECT_NE(GetIconSet(0), GetIconSet(1));
  EXPECT_NE(GetIconSet(2), GetIconSet(3));
  ASSERT_TRUE(LoadFromContainer(mapwrite::IconSetWriter().SetHeaderWord(3, 0xABCD).Bytes(), 3));
  EXPECT_EQ(GetIconSet(3)->header[3], 0xABCDu);
  GuiBitmap image;
  EXPECT_FALSE(LoadIconSetIcon(3, 0, nullptr, &image, nullptr));
  EXPECT_FALSE(LoadIconSetIcon(3, -1, nullptr, &image, nullptr));
  EXPECT_FALSE(LoadIconSetIcon(0, 0, nullptr, &image, nullptr));  // never loaded
}

TEST_F(IconSetTest, APlainFileServesWhenNoContainerHasTheSet) {
  Put(2, "waypoint.ics", mapwrite::IconSetWriter().Add(Icon(2, 2, 8, {1, 2, 3, 4})).Bytes());
  ASSERT_TRUE(LoadIconSet(kWaypointIconSet, "waypoint.ics"));
  GuiBitmap image;
  EXPECT_TRUE(LoadIconSetIcon(kWaypointIconSet, 0, nullptr, &image, nullptr));
  EXPECT_EQ(image.pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(LoadIconSet(kWaypointIconSet, "missing.ics"));
  // A failed load does not leave the set opened before it in place.
  EXPECT_FALSE(GetIconSet(kWaypointIconSet)->IsOpen());
}

TEST_F(IconSetTest, DamagedSetsAndIconsAreRefused) {
  std::string good = mapwrite::IconSetWriter().Add(Icon(4, 4, 4, Ramp(16, 16))).Bytes();
  // One byte short of the 36-byte header.
  EXPECT_FALSE(LoadFromContainer(good.substr(0, 35)));
  // The count times 8 bytes an entry does not fit 32 bits, so the table size must not be judged by
  // a wrapped product.
  EXPECT_FALSE(LoadFromContainer(mapwrite::IconSetWriter().SetCount(0x7FFFFFFF).Bytes()));
  // Five entries need 36 + 5 * 8 = 76 bytes, and the set has 73.
  EXPECT_FALSE(LoadFromContainer(mapwrite::IconSetWriter().Add(Icon(1, 1, 8, {1})).SetCount(5).Bytes()));
  EXPECT_EQ(GetIconSet(0)->Count(), 0);
  // A negative count is not refused: the set loads and holds no icons.
  EXPECT_TRUE(LoadFromContainer(mapwrite::IconSetWriter().SetCount(-4).Bytes()));
  EXPECT_EQ(GetIconSet(0)->Count(), 0);

  struct Bad {
    const char* what;
    mapwrite::IconSpec icon;
  } bad[] = {
      {"bpp 0", Icon(4, 4, 8, Ramp(16, 16))},     {"bpp 3", Icon(4, 4, 8, Ramp(16, 16))},
      {"bpp 16", Icon(4, 4, 8, Ramp(16, 16))},    {"256 x 256", Icon(4, 4, 8, Ramp(16, 16))},
      {"32 x 32 x 8", Icon(4, 4, 8, Ramp(16, 16))},
  };
  // Altered after packing. Bytes writes such icons as they stand, so the set itself loads and the
  // refusal has to come from LoadIconSetIcon.
  bad[0].icon.bitsPerPixel = 0;
  bad[1].icon.bitsPerPixel = 3;
  bad[2].icon.bitsPerPixel = 16;
  // At 8 bits this is 65536 bytes, whose low 16 bits are zero; the 32 x 32 icon needs 1024 bytes,
  // past the 512 a block holds.
  bad[3].icon.width = bad[3].icon.height = 256;
  bad[4].icon.width = bad[4].icon.height = 32;
  for (Bad& b : bad) {
    ASSERT_TRUE(LoadFromContainer(mapwrite::IconSetWriter().Add(b.icon).Bytes())) << b.what;
    GuiBitmap image(1, 1, 7);
    IconDescriptor d{};
    EXPECT_FALSE(LoadIconSetIcon(0, 0, &d, &image, nullptr)) << b.what;
    EXPECT_EQ(image.pixels, std::vector<uint8_t>{7}) << b.what;
  }

  mapwrite::IconSetWriter writer;
  writer.Add(Icon(4, 4, 4, Ramp(16, 16)));
  std::string farDescriptor = writer.Bytes();
  // Offset 40 is the descriptor offset in the first table entry. 0xFFFFFFF0 + 28 wraps to 12 in 32
  // bits, which would look like a place within the file.
  mapwrite::PokeU32(farDescriptor, 40, 0xFFFFFFF0);
  std::string farImage = writer.Bytes();
  // The image needs 8 bytes, and this offset leaves 2 before the end of the file.
  mapwrite::PokeU32(farImage, writer.DescriptorOffset(0) + 8, uint32_t(farImage.size()) - 2);
  for (const std::string* bytes : {&farDescriptor, &farImage}) {
    ASSERT_TRUE(LoadFromContainer(*bytes));
    GuiBitmap image(1, 1, 7);
    EXPECT_FALSE(LoadIconSetIcon(0, 0, nullptr, &image, nullptr));
    EXPECT_EQ(image.pixels, std::vector<uint8_t>{7});
  }
}

// The check is not a pure query: on success the set stays open as kind 0. A name the container
// lacks fails, and so does an entry of 5 bytes, too short for the header.
TEST_F(IconSetTest, ContainerChecksLoadTheSet) {
  std::string set = mapwrite::IconSetWriter().Add(Icon(2, 2, 8, {1, 2, 3, 4})).Bytes();
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("bbmp4bit.ics", set).Bytes()));
  EXPECT_TRUE(CheckContainerIconSet(0, "bbmp4bit.ics"));
  EXPECT_TRUE(GetIconSet(0)->IsOpen());
  EXPECT_FALSE(CheckContainerIconSet(0, "other.ics"));
  CloseMapContainers();
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("bbmp4bit.ics", "short").Bytes()));
  EXPECT_FALSE(CheckContainerIconSet(0, "bbmp4bit.ics"));
}

}  // namespace
}  // namespace ostrel
