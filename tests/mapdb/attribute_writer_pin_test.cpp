// Pins the attribute fixture writers: a Python script decodes one written
// value, text and definition stream and one address table with nothing but
// the file formats, and must agree with the writers' own descriptions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop/mapwrite/address_table_writer.h"
#include "desktop/mapwrite/record_stream_writer.h"
#include "tests/build_paths.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

using namespace ostrel::mapwrite;

int RunPinScript(const std::filesystem::path& folder) {
  std::filesystem::path script = std::filesystem::path(OSTREL_SOURCE_DIR) / "tests/mapdb/pin_attribute_writers.py";
  std::string command = std::string(OSTREL_PYTHON) + " '" + script.string() + "' '" + folder.string() + "' pin >&2";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AttributeWriterPin, AStreamAndAnAddressTableDecodeAsDescribed) {
  DbWriter w("pin", 1024);
  RecordStreamWriter streams(w, "pt");
  AddressTableWriter addresses(w, "pa");
  int depth = streams.AddField("Depth", 0x2824);
  int colour = streams.AddField("Colour", 0x0003, {"Red", "Green", "Blue"});
  streams.Texts().PadToOffset(240);
  int note = streams.AddField("A name that crosses a record boundary", 0x1400);
  uint32_t text = streams.AddText("Lighthouse");
  streams.AddRecord({{uint8_t(depth), Be32(12500)}, {uint8_t(colour), "\x02"}});
  streams.Values().PadToOffset(244);
  streams.AddRecord({{uint8_t(note), Be32(text)}, {uint8_t(depth), Be32(1)}});
  uint32_t city = addresses.AddName("Springfield");
  addresses.Names().PadToOffset(245);
  uint32_t zip = addresses.AddName("K7A 4S5");
  addresses.AddAddress(90210, city);
  addresses.AddAddress(AddressTableWriter::NameLink(zip), city, zip, 0);
  streams.Finish();
  addresses.Finish();

  TestRoot root;
  std::filesystem::path folder = root.Path();
  for (const auto& [name, bytes] : w.Files()) std::ofstream(folder / name, std::ios::binary) << bytes;
  std::ofstream(folder / "streams.json") << streams.Description();
  std::ofstream(folder / "addresses.json") << addresses.Description();
  ASSERT_EQ(RunPinScript(folder), 0);

  // The script does look: one changed byte of a name is found.
  std::string names = w.Files().at("pan.d");
  names[1024 + 4 + 6] ^= 1;
  std::ofstream(folder / "pan.d", std::ios::binary) << names;
  EXPECT_EQ(RunPinScript(folder), 1);
}

}  // namespace
}  // namespace ostrel
