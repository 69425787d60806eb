// The icon set writer's limits: an icon at the edge is written and the
// program's icon set reads its pixels back; one past, the checked form
// refuses and says which limit, where the reader would fail the icon or
// misread its block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/mapwrite/icon_set_writer.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/mapset/map_containers.h"
#include "tests/mapdb/container_fixture.h"

namespace ostrel::icon_set_limits_test {
namespace {

using gui::GuiBitmap;
using mapwrite::ContainerWriter;
using mapwrite::IconSetWriter;
using mapwrite::IconSpec;

// The step of 5 is odd, so the values run through all 2^bits numbers before they repeat: at 4 bits
// 1, 6, 11, 0, 5 and on. Pixels swapped or shifted within a byte therefore change the result.
std::vector<uint8_t> Pixels(size_t n, int bits) {
  std::vector<uint8_t> pixels(n);
  for (size_t i = 0; i < n; ++i) pixels[i] = uint8_t((i * 5 + 1) % (size_t(1) << bits));
  return pixels;
}

// Packs the image at the depth the spec declares, so the icon is consistent until a test alters
// one of its fields.
IconSpec Icon(uint16_t w, uint16_t h, uint8_t bits) {
  IconSpec icon;
  icon.width = w;
  icon.height = h;
  icon.bitsPerPixel = bits;
  icon.image = IconSetWriter::Pack(Pixels(size_t(w) * h, bits), bits);
  return icon;
}

class IconSetLimits : public ContainerFixture {
 protected:
  // The loaded icon sets outlive a test object, so they are closed on both sides to keep one
  // test's set out of the next.
  IconSetLimits() { CloseIconSets(); }
  ~IconSetLimits() override { CloseIconSets(); }
};

TEST_F(IconSetLimits, IconsAtTheEdgeAreReadBackAndOnePastRefused) {
  IconSpec bytesWide = Icon(32, 16, 8);
  bytesWide.type = 0x7FFF0000;
  // Changed only after Icon has packed at 8 bits: the image keeps its 32 * 16 = 512 bytes while
  // the declared depth becomes 0.
  bytesWide.bitsPerPixel = 0;  // byte-per-pixel types take any depth
  IconSpec wrongImage = Icon(16, 16, 4);
  // 16 * 16 pixels at 4 bits make 128 bytes; this leaves 127, and the mask below has one byte too
  // many.
  wrongImage.image.pop_back();
  IconSpec wrongMask = Icon(16, 16, 4);
  wrongMask.mask = std::string(129, '\0');
  IconSpec threeBits = Icon(4, 4, 4);
  // Packed at 4 bits first, so that just the declared depth is at fault and Pack is not asked for
  // 3 bits.
  threeBits.bitsPerPixel = 3;
  IconSpec noImage = Icon(16, 16, 4);
  noImage.image.clear();
  struct Edge {
    const char* limit;
    IconSpec icon;
    const char* refusal;  // null: written and read back
  } edges[] = {
      {"block at 8 bits", Icon(32, 16, 8), nullptr},
      {"block at 8 bits", Icon(513, 1, 8), "needs a pixel block of 513 bytes; a block holds at most 512"},
      {"block at 1 bit", Icon(64, 64, 1), nullptr},
      {"block at 1 bit", Icon(64, 65, 1), "needs a pixel block of 520 bytes"},
      {"block of a byte-per-pixel type", bytesWide, nullptr},
      {"block past 16 bits of pixels", Icon(256, 256, 8), "needs a pixel block of 65536 bytes"},
      {"bits a pixel", threeBits, "has 3 bits a pixel; a pixel takes 1, 2, 4 or 8"},
      {"whole bytes", Icon(3, 1, 1), "does not fill whole bytes at 1 bits a pixel"},
      {"image block", wrongImage, "has an image of 127 and a mask of 0 bytes; the reader takes blocks of 128"},
      {"mask block", wrongMask, "a mask of 129 bytes"},
      {"image block", noImage, "has an image of 0"},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(std::string(e.limit) + (e.refusal ? " one past" : " at the edge"));
    // Write is the checked form: it gives either the bytes or an error text, where Bytes gives the
    // bytes alone.
    const mapwrite::Checked<std::string> written = IconSetWriter().Add(e.icon).Write();
    ASSERT_EQ(written.Ok(), e.refusal == nullptr) << written.Error();
    if (e.refusal) {
      // The table holds fragments of the messages, so the text is searched and not compared whole.
      EXPECT_NE(written.Error().find(e.refusal), std::string::npos) << written.Error();
      continue;
    }
    // The container of the previous edge goes first, so that the shared name bbmp4bit.ics finds
    // this icon's set.
    CloseMapContainers();
    ASSERT_TRUE(AttachBytes(0, ContainerWriter().Add("bbmp4bit.ics", written.Value()).Bytes()));
    ASSERT_TRUE(LoadIconSet(0, "bbmp4bit.ics"));
    GuiBitmap image;
    ASSERT_TRUE(LoadIconSetIcon(0, 0, nullptr, &image, nullptr));
    // From type 0x7FFF0000 up a pixel is a whole byte whatever depth is declared, so bytesWide
    // with its 0 is expected as 8-bit pixels.
    const int bits = e.icon.type >= 0x7FFF0000 ? 8 : e.icon.bitsPerPixel;
    EXPECT_EQ(image.pixels, Pixels(size_t(e.icon.width) * e.icon.height, bits));
  }
}

// A count set by hand must equal the number of icons added. The same writer is written three
// times, so the count is the one thing that differs between the accepted 1 and the refused 2.
TEST(IconSetWriterLimits, TheStoredCountIsTheIcons) {
  IconSetWriter icons;
  icons.Add(Icon(2, 2, 8));
  EXPECT_TRUE(icons.Write().Ok());
  icons.SetCount(1);
  EXPECT_TRUE(icons.Write().Ok());
  icons.SetCount(2);
  const auto past = icons.Write();
  EXPECT_FALSE(past.Ok());
  EXPECT_NE(past.Error().find("the stored count 2 is not the 1 icons'"), std::string::npos) << past.Error();
  EXPECT_TRUE(IconSetWriter().Write().Ok()) << "a set of no icons is a set";
}

}  // namespace
}  // namespace ostrel::icon_set_limits_test
