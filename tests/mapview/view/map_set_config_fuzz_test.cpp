// The map-set loader over damaged configurations: every value of the
// fixture set replaced by truncated, oversized and nonsense texts, and
// damaged word-list subfiles and "add_maps.cfg" lines. Nothing may crash or
// read outside its buffers (AddressSanitizer), and every result keeps the
// loader's promises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/mapwrite/map_set_writer.h"
#include "tests/mapdb/container_fixture.h"
#include "tests/mapview/view/map_set_fixture.h"

namespace ostrel {
namespace {

using mapwrite::MapSetWriter;

class MapSetConfigFuzzTest : public ContainerFixture {
 protected:
  // Closes the previous container before attaching the new one, so the loops can call this for one
  // damaged set after another. A failed attach ends this call alone and the caller goes on with
  // its next variant; "what" tells in the failure text which value was damaged.
  void RunAndCheck(const MapSetWriter& set, bool binary, const std::string& what) {
    CloseMapContainers();
    ASSERT_TRUE(AttachBytes(0, set.Bytes(binary))) << what;
    LoadedMapSet s;
    s.Run();
    const char* broken = s.BrokenPromise();
    EXPECT_EQ(broken, nullptr) << what << ": " << broken;
  }
};

// The numbers are the limits of a 32-bit integer and one that does not fit 64 bits. The two long
// texts, 2100 and 2002 characters, aim at fixed-size buffers.
std::vector<std::string> Variants(const std::string& value) {
  return {"",
          value.substr(0, value.size() / 2),
          "2147483647 " + value,
          "-2147483648 " + value,
          "99999999999999999999 1 2 3",
          "-1 -1 -1 -1 -1 -1",
          "( ( ) ) ! ! # ( 1 )",
          "# prefix.lst",
          std::string(2100, '9'),
          "1 " + std::string(2000, 'x')};
}

TEST_F(MapSetConfigFuzzTest, EveryValueDamaged) {
  const MapSetWriter standard = mapwrite::StandardMapSet();
  for (const char* file : {"lay_info.ini", "poi.ini", "detail.ini"}) {
    MapSetWriter probe = standard;
    const std::vector<mapwrite::IniSection> sections = probe.File(file).Sections();
    for (size_t s = 0; s < sections.size(); ++s) {
      for (size_t k = 0; k < sections[s].keys.size(); ++k) {
        const auto& [key, value] = sections[s].keys[k];
        std::vector<std::string> variants = Variants(value);
        for (size_t v = 0; v < variants.size(); ++v) {
          // A fresh copy for each variant keeps the damage to one value. The indexes s and k from
          // the probe stay valid here because both are copies of the same standard set.
          MapSetWriter damaged = standard;
          damaged.File(file).MutableSections()[s].keys[k].second = variants[v];
          // The binary form with a few of the variants: both readers hand
          // the loader the same texts.
          for (bool binary : {false, true}) {
            // Of the ten variants this keeps 1, 5 and 9: the halved value, the row of -1 and the
            // long text of x.
            if (binary && v % 4 != 1) continue;
            RunAndCheck(damaged, binary, std::string(file) + " " + key + " variant " + std::to_string(v));
          }
        }
      }
    }
  }
}

TEST_F(MapSetConfigFuzzTest, DamagedWordListsAndAddMaps) {
  const MapSetWriter standard = mapwrite::StandardMapSet();
  const std::string list = "3\r\nN\r\nS\r\nE\r\n";
  std::vector<std::string> files;
  for (size_t n = 0; n <= list.size(); ++n) files.push_back(list.substr(0, n));  // every truncation
  // A step of 3 over the 96 bits of the 12-byte list gives 32 flips, two or three in each byte.
  // Bit 9, for example, is bit 1 of byte 1 and turns the first carriage return, 0x0D, into 0x0F.
  for (size_t bit = 0; bit < list.size() * 8; bit += 3) {
    std::string flipped = list;
    flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
    files.push_back(flipped);
  }
  // This text and the next are longer than 65535 bytes, beyond what a 16-bit length or line count
  // can hold.
  files.push_back(std::string(70000, '\n'));
  files.push_back("2147483647\n" + std::string(66000, 'w'));
  // The explicit length keeps the zero bytes inside the text, which a plain literal would end at.
  // The "junk" line below does the same with 17 characters.
  files.push_back(std::string("2\0\0\n\0", 5));
  for (const std::string& file : files) {
    MapSetWriter damaged = standard;
    damaged.Plain("prefix.lst", file);
    damaged.Plain("types.lst", file);
    RunAndCheck(damaged, false, "word list " + std::to_string(file.size()));
  }
  const std::vector<std::string> lines = {
      "",  "1", "254 detail.ini", "-5 detail.ini", "3 detail.ini detail.ini detail.ini detail.ini",
      "2 lay_info.ini lay_info.ini", "1 " + std::string(3000, 'd'), std::string("1 detail.ini\0junk", 17),
      "1 detail.dat", "1 add_maps.cfg", "1 prefix.lst"};
  for (const std::string& line : lines) {
    MapSetWriter damaged = standard;
    damaged.Plain("add_maps.cfg", line);
    RunAndCheck(damaged, false, "add_maps.cfg " + line.substr(0, 40));
  }
}

}  // namespace
}  // namespace ostrel
