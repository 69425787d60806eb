// The configuration writers' limits: at each edge the file is written in
// its form and the program's configuration reader finds the name and the
// whole value; one past (or against a rule of the form), the checked form
// refuses and says why, and the binary writer no longer cuts a long name
// into another one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/mapwrite/dat_config_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "mapdb/config/reader/config_reader.h"
#include "tests/mapdb/container_fixture.h"

namespace ostrel::config_limits_test {
namespace {

using mapwrite::CheckLimits;
using mapwrite::ContainerWriter;
using mapwrite::DatConfigWriter;
using mapwrite::IniWriter;

class ConfigLimits : public ContainerFixture {
 protected:
  // Reads one key through the program's reader, in a buffer as large as
  // the map set's value buffer.
  std::string ReadKey(const std::string& subfile, const std::string& bytes, const std::string& section,
                      const std::string& key) {
    CloseMapContainers();
    EXPECT_TRUE(AttachBytes(0, ContainerWriter().Add(subfile, bytes).Bytes()));
    ConfigReader reader;
    if (!reader.Open("lay_info.ini")) return "<no file>";
    std::vector<char> buffer(mapwrite::kConfigValueMax + 1);
    reader.GetString(section, key, "<none>", buffer.data(), buffer.size());
    return buffer.data();
  }
};

TEST_F(ConfigLimits, TextFilesAtTheirEdgesAreReadAndOnePastRefused) {
  const std::string section(mapwrite::kIniSectionNameMax, 'S');
  const std::string value(mapwrite::kConfigValueMax, 'v');
  struct Edge {
    const char* limit;
    std::string section, key, value;
    const char* refusal;  // null: written and read back
  } edges[] = {
      {"section name", section, "K", "1", nullptr},
      {"section name", section + "T", "K", "1",
       "section name \"SSSSSSSSSSSSSSSSSSST\" has 20 characters; a section name has 1 to 19"},
      {"section name", "A]B", "K", "1", "holds a ']'"},
      {"value", "S", "K", value, nullptr},
      {"value", "S", "K", value + "w",
       "the value of key K of section [S] has 2001 characters; a value has at most 2000"},
      {"value", "S", "K", "one\r\ntwo", "holds a line break"},
      {"key", "S", "TWO WORDS", "1", "key \"TWO WORDS\" of section [S] is empty or holds a blank"},
      {"key", "S", "A=B", "1", "holds a blank, an '='"},
      {"key", "S", "[K", "1", "a leading '['"},
      {"key", "S", "", "1", "is empty"},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(std::string(e.limit) + (e.refusal ? " one past" : " at the edge"));
    IniWriter ini;
    ini.Section(e.section).Key(e.key, e.value);
    const mapwrite::Checked<std::string> written = ini.Write();
    ASSERT_EQ(written.Ok(), e.refusal == nullptr) << written.Error();
    if (e.refusal) {
      EXPECT_NE(written.Error().find(e.refusal), std::string::npos) << written.Error();
      continue;
    }
    EXPECT_EQ(written.Value(), ini.Text());
    EXPECT_EQ(ReadKey("lay_info.ini", written.Value(), e.section, e.key), e.value);
  }
}

TEST(IniWriterLimits, EachSectionOnceKeysInSectionsAndAFileTheReaderTakes) {
  IniWriter twice;
  twice.Section("A").Key("K", "1").Section("A").Key("K", "2");
  EXPECT_NE(twice.Write().Error().find("section [A] stands twice"), std::string::npos);
  IniWriter loose;
  loose.Key("K", "1").Section("A");
  EXPECT_NE(loose.Write().Error().find("keys stand before the first section"), std::string::npos);
  IniWriter commented;
  commented.Raw("; a comment before the sections").Section("A").Key("K", "1");
  EXPECT_TRUE(commented.Write().Ok()) << commented.Write().Error();
  // A file of exactly 1 MiB is read; one byte more is not.
  IniWriter big;
  big.Section("BIG");
  const size_t line = 2 + mapwrite::kConfigValueMax + 2;  // "K=" value CR LF
  size_t size = 7;                                        // "[BIG]" CR LF
  for (int k = 0; size + line <= mapwrite::kConfigFileMaxBytes; ++k, size += line)
    big.Key("K", std::string(mapwrite::kConfigValueMax, 'x'));
  const std::string pad(mapwrite::kConfigFileMaxBytes - size - 4, 'y');  // "P=" pad CR LF
  big.Key("P", pad);
  ASSERT_EQ(big.Text().size(), mapwrite::kConfigFileMaxBytes);
  EXPECT_TRUE(big.Write().Ok()) << big.Write().Error();
  big.Key("Q", "");
  EXPECT_NE(big.Write().Error().find("1048580 bytes; a configuration file has at most 1048576"), std::string::npos)
      << big.Write().Error();
}

TEST_F(ConfigLimits, BinaryNamesAtTheirEdgeAreReadAndLongerOnesRefusedNotCut) {
  const std::string name(mapwrite::kDatNameMax, 'N');
  struct Edge {
    const char* limit;
    std::string section, key;
    const char* refusal;
  } edges[] = {
      {"section name", name, "K", nullptr},
      {"section name", name + "X", "K",
       "name \"NNNNNNNNNNNNNNNNNNNNNNNX\" has 24 bytes; a name field holds 23 and its NUL"},
      {"key name", "S", name, nullptr},
      {"key name", "S", name + "X", "has 24 bytes; a name field holds 23"},
      {"key name", "S", std::string("K\0L", 3), "name \"K\\0L\" holds a NUL byte"},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(std::string(e.limit) + (e.refusal ? " one past" : " at the edge"));
    IniWriter model;
    model.Section(e.section).Key(e.key, "value");
    const mapwrite::Checked<std::string> written = DatConfigWriter(model).Write();
    ASSERT_EQ(written.Ok(), e.refusal == nullptr) << written.Error();
    if (e.refusal) {
      EXPECT_NE(written.Error().find(e.refusal), std::string::npos) << written.Error();
      // The plain form refuses as well: a cut name would answer for another.
      EXPECT_FALSE(CheckLimits([&] { return DatConfigWriter(model).Plain(); }).Ok());
      continue;
    }
    EXPECT_EQ(ReadKey("lay_info.dat", written.Value(), e.section, e.key), "value");
  }
  IniWriter longValue;
  longValue.Section("S").Key("K", std::string(mapwrite::kConfigValueMax, 'v'));
  const auto edge = DatConfigWriter(longValue).Write();
  ASSERT_TRUE(edge.Ok()) << edge.Error();
  EXPECT_EQ(ReadKey("lay_info.dat", edge.Value(), "S", "K"), std::string(mapwrite::kConfigValueMax, 'v'));
  longValue.Section("T").Key("K", std::string(mapwrite::kConfigValueMax + 1, 'v'));
  EXPECT_NE(DatConfigWriter(longValue).Write().Error().find("has 2001 characters; a value has at most 2000"),
            std::string::npos);
}

}  // namespace
}  // namespace ostrel::config_limits_test
