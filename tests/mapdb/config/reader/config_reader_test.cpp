/*
 * Builds configuration files with the writers, attaches them as container 0 and checks what the
 * configuration readers answer, byte layouts and tokenizer included. One IniWriter model feeds
 * both forms: its text goes into the container as it is, while DatConfigWriter turns it into a
 * binary image. ConfigReader then finds either by subfile name, so a file must be attached before
 * Open. The damage tests skip the container: they change a plain image, seal it again and hand it
 * straight to BinaryIniReader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "desktop/mapwrite/dat_config_writer.h"
#include "desktop/mapwrite/ini_writer.h"
#include "mapdb/config/reader/binary_ini_reader.h"
#include "mapdb/config/reader/config_reader.h"
#include "mapdb/config/reader/config_tokenizer.h"
#include "tests/mapdb/container_fixture.h"

namespace ostrel {
namespace {

using ostrel::mapwrite::ContainerWriter;
using ostrel::mapwrite::DatConfigWriter;
using ostrel::mapwrite::IniWriter;

// Takes a list of numbers so that NUL bytes and values above 127 can stand in an expected image; a
// plain literal would end at its first NUL.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(char(v));
  return out;
}

TEST(ConfigWritersTest, GoldenBytes) {
  EXPECT_EQ(mapwrite::IniWriter().Section("S").Key("K", "1").Text(), "[S]\r\nK=1\r\n");
  mapwrite::IniWriter none;
  // With no sections and no keys nothing but the 12-byte header remains.
  EXPECT_EQ(mapwrite::DatConfigWriter(none).Plain(), std::string(12, '\0'));
  // An all-zero image scrambles to the key stream itself: key[k] + k mod 5.
  EXPECT_EQ(mapwrite::DatConfigWriter(none).Bytes(),
            Bytes({0x4F, 0x74, 0x76, 0x75, 0x69, 0x6C, 0x4E, 0x63, 0x73, 0x3B, 0x4F, 0x74}));
  // Each step is three times the sum so far plus the byte: 97, then 97 * 3 + 98 = 389, then 389 *
  // 3 + 99 = 1266.
  EXPECT_EQ(mapwrite::DatConfigWriter::Checksum("abc"), 1266u);
  mapwrite::IniWriter one;
  one.Section("A").Key("K", "v");
  std::string plain = mapwrite::DatConfigWriter(one).Plain();
  // Header 12, one section record of 32, one key record of 28, and the value pool with "v" and its
  // NUL: 74 bytes.
  ASSERT_EQ(plain.size(), 12u + 32 + 28 + 2);
  // The section count and the key count, both big-endian.
  EXPECT_EQ(plain.substr(0, 8), Bytes({0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(plain.substr(12, 2), Bytes({'A', 0}));
  // The section's name field takes 24 bytes from offset 12, so its key count stands at 36 and the
  // index of its first key at 40.
  EXPECT_EQ(plain.substr(36, 8), Bytes({0, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(plain.substr(44, 2), Bytes({'K', 0}));
  // The key record starts at 44 and its name also takes 24 bytes. The value offset at 68 counts
  // from the start of the pool, hence 0 for the first value, and the pool follows at 72.
  EXPECT_EQ(plain.substr(68, 6), Bytes({0, 0, 0, 0, 'v', 0}));
}

TEST(ConfigChecksumTest, ThreeTimesPlusByte) {
  const uint8_t abc[] = {97, 98, 99};
  // The same sum as the writer's Checksum gives for "abc"; if the two differed, no sealed image
  // would open.
  EXPECT_EQ(ConfigChecksum(abc, 3), 1266u);
  uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Scrambling is its own inverse: two passes must bring the last byte back to 12.
  UnscrambleConfigData(data, sizeof data);
  UnscrambleConfigData(data, sizeof data);
  EXPECT_EQ(data[11], 12);
}

TEST(ConfigTokenizerTest, TokensWordsAndDelimitedCopies) {
  char text[] = "  12  34";
  ConfigTokenizer tokens(text);
  EXPECT_STREQ(tokens.NextToken(), "12");
  EXPECT_STREQ(tokens.NextToken(), "34");
  // Past the end the answer is an empty string, not a null pointer.
  EXPECT_STREQ(tokens.NextToken(), "");
  EXPECT_TRUE(tokens.AtEnd());

  char words[] = " ROADS  verylongword";
  ConfigTokenizer wordTokens(words);
  char out[6];
  wordTokens.NextWord(out, sizeof out);
  EXPECT_STREQ(out, "ROADS");
  wordTokens.NextWord(out, sizeof out);
  // Five characters and the NUL fill the buffer. The rest of the long word is skipped, not
  // returned as the next word, which is why the text is at its end afterwards.
  EXPECT_STREQ(out, "veryl");
  EXPECT_TRUE(wordTokens.AtEnd());

  char marked[] = "STATE_IND_FLD!rest";
  ConfigTokenizer copy(marked);
  char name[4] = {'x', 'x', 'x', 'x'};
  // The limit cuts the copy, not the search: three characters are stored without a NUL, so the
  // fourth byte keeps its 'x', yet the cursor moves past the '!'.
  EXPECT_EQ(copy.CopyUntil(name, 3, '!'), 3u);
  EXPECT_EQ(std::string(name, 4), "STAx");
  EXPECT_STREQ(copy.Cursor(), "rest");

  char numbers[] = "12, -3.5 x";
  ConfigTokenizer parse(numbers);
  EXPECT_EQ(parse.NextInt(), 12);
  EXPECT_DOUBLE_EQ(parse.NextReal(), -3.5);
  // A word that is no number gives 0, and so does the end of the text; the value alone can't tell
  // them apart.
  EXPECT_EQ(parse.NextInt(), 0);
  EXPECT_EQ(parse.NextInt(), 0);
}

class ConfigReaderTest : public ContainerFixture {
 protected:
  // The assertion leaves just this helper, so a failed attach is reported but the calling test
  // runs on. A test that puts a second file closes the containers first.
  void PutText(const std::string& text, const std::string& name = "lay_info.ini") {
    ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add(name, text).Bytes()));
  }
  std::string Get(ConfigSource& reader, const char* section, const char* key, bool next = false) {
    char buffer[64];
    size_t n = next ? reader.GetStringNext(section, key, "<none>", buffer, sizeof buffer)
                    : reader.GetString(section, key, "<none>", buffer, sizeof buffer);
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
  }
};

TEST_F(ConfigReaderTest, TextKeyLinesAsWritten) {
  struct Case {
    const char* line;
    const char* text;
    int32_t number;
  } cases[] = {
      {"NUMBER = 7", "7", 7},        {"NUMBER=7", "7", 7},          {" NUMBER=7", "<none>", -1},
      {"number=7", "<none>", -1},    {"NUMBER=   5", "5", 5},       {"NUMBER=", "", 0},
      {"NUMBER=12 note ", "12 note ", 12}, {"NUMBER\t= -4", "-4", -4}, {"NUMBERS=1", "<none>", -1},
  };
  // A key must start its line and match in case and in full length. Blanks after the '=' are
  // dropped, trailing ones stay, and GetInt takes the leading digits, so "12 note " gives 12. An
  // empty value counts as found: it reads as 0, not as the default -1.
  for (const Case& c : cases) {
    CloseMapContainers();
    PutText(mapwrite::IniWriter().Section("LAYERS").Raw(c.line).Text());
    ConfigReader reader;
    ASSERT_TRUE(reader.Open("lay_info.ini")) << c.line;
    EXPECT_EQ(reader.Form(), kConfigText);
    EXPECT_EQ(Get(reader, "LAYERS", "NUMBER"), c.text) << c.line;
    EXPECT_EQ(reader.GetInt("LAYERS", "NUMBER", -1), c.number) << c.line;
  }
}

TEST_F(ConfigReaderTest, LinesNeedACarriageReturn) {
  PutText("[LAYERS]\r\nA=1\r\nNUMBER=7");
  ConfigReader reader;
  ASSERT_TRUE(reader.Open("lay_info.ini"));
  EXPECT_EQ(reader.GetInt("LAYERS", "A", -1), 1);
  // The last line ends with the file instead of a carriage return, so its key is not found, though
  // A before it is.
  EXPECT_EQ(reader.GetInt("LAYERS", "NUMBER", -1), -1);
  CloseMapContainers();
  // With bare line feeds no line has its carriage return. The same reader is opened again and must
  // not answer from the first file.
  PutText(mapwrite::IniWriter().Section("LAYERS").Key("NUMBER", 7).Text("\n"));
  ASSERT_TRUE(reader.Open("lay_info.ini"));
  EXPECT_EQ(reader.GetInt("LAYERS", "NUMBER", -1), -1);
}

TEST_F(ConfigReaderTest, SectionsBeyondTheIndexAreFoundByScanning) {
  mapwrite::IniWriter ini;
  // Descending order puts S30 before S3 and S19 before S1, so a comparison by prefix would return
  // the wrong number.
  for (int i = 30; i >= 0; --i) ini.Section("S" + std::to_string(i)).Key("V", i);
  // The first name has 24 characters and the second is its first 19. Cutting the longer name to 19
  // would make it answer for the shorter one, with 99 instead of 19.
  ini.Section("A_VERY_LONG_SECTION_NAME").Key("V", 99);
  ini.Section("A_VERY_LONG_SECTION").Key("V", 19);
  PutText(ini.Text());
  ConfigReader reader;
  ASSERT_TRUE(reader.Open("lay_info.ini"));
  for (int i = 0; i <= 30; ++i)
    EXPECT_EQ(reader.GetInt("S" + std::to_string(i), "V", -1), i) << i;
  EXPECT_EQ(reader.GetInt("A_VERY_LONG_SECTION_NAME", "V", -1), 99);
  EXPECT_EQ(reader.GetInt("A_VERY_LONG_SECTION", "V", -1), 19);
  EXPECT_EQ(reader.GetInt("MISSING", "V", -1), -1);
}

TEST_F(ConfigReaderTest, StringsAreCutToTheBuffer) {
  PutText(mapwrite::IniWriter().Section("S").Key("K", "abcdef").Text());
  ConfigReader reader;
  ASSERT_TRUE(reader.Open("lay_info.ini"));
  char buffer[4];
  // The result counts the characters stored, without the NUL and not the full length of 6. A
  // default is copied under the same rule.
  EXPECT_EQ(reader.GetString("S", "K", "", buffer, 4), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(reader.GetString("S", "X", "xy", buffer, 4), 2u);
  EXPECT_STREQ(buffer, "xy");
  // A size of 0 has no room even for the NUL, so the result is 0.
  EXPECT_EQ(reader.GetString("S", "K", "", buffer, 0), 0u);
}

TEST_F(ConfigReaderTest, AMissingFileAnswersWithDefaults) {
  PutText("x", "other.ini");
  ConfigReader reader;
  EXPECT_FALSE(reader.Open("lay_info.ini"));
  // After a failed Open the reader can still be asked and gives the caller's defaults.
  EXPECT_EQ(reader.GetInt("S", "K", 5), 5);
  EXPECT_EQ(Get(reader, "S", "K"), "<none>");
  EXPECT_FALSE(reader.Open("ab"));
}

// Key "0" stands in both sections, so a search that strays into the wrong one shows. Key "2" has
// an empty value, SCALE has leading blanks, and EMPTY has no keys at all.
mapwrite::IniWriter SampleModel() {
  mapwrite::IniWriter ini;
  ini.Section("LAYERS").Key("NUMBER", 3).Key("0", "roads r1 10 1 2").Key("1", "rivers r2").Key("2", "");
  ini.Section("MAP_INFO").Key("NAME", "Sample map").Key("0", "other").Key("SCALE", "  1200 m");
  ini.Section("EMPTY");
  return ini;
}

// The queries whose answers must not depend on the form.
std::vector<std::string> Answers(ConfigReaderTest& test, ConfigReader& reader) {
  std::vector<std::string> out;
  auto get = [&](const char* s, const char* k, bool next) {
    char buffer[8];
    size_t n = next ? reader.GetStringNext(s, k, "-", buffer, sizeof buffer)
                    : reader.GetString(s, k, "-", buffer, sizeof buffer);
    // Seven characters fit, so "rivers r2" is recorded as "rivers /7"; a missing key gives "-/1"
    // and an empty value "/0".
    out.push_back(std::string(buffer) + "/" + std::to_string(n));
  };
  get("LAYERS", "1", true);  // nothing found yet: from the section's start
  get("LAYERS", "0", false);
  get("LAYERS", "1", true);
  get("LAYERS", "0", true);  // continues strictly after "1"
  get("LAYERS", "2", true);
  get("MAP_INFO", "0", true);  // a new section starts afresh
  get("LAYERS", "2", true);
  get("MAP_INFO", "NAME", false);
  get("EMPTY", "X", false);
  get("NONE", "X", false);
  // Each key is asked in both sections: -9 marks a missing key, while text such as "Sample map"
  // reads as 0.
  for (const char* key : {"NUMBER", "SCALE", "0", "NAME"}) {
    out.push_back(std::to_string(reader.GetInt("LAYERS", key, -9)));
    out.push_back(std::to_string(reader.GetInt("MAP_INFO", key, -9)));
  }
  (void)test;
  return out;
}

TEST_F(ConfigReaderTest, TextAndBinaryFormsGiveTheSameAnswers) {
  mapwrite::IniWriter model = SampleModel();
  PutText(model.Text());
  ConfigReader text;
  ASSERT_TRUE(text.Open("lay_info.ini"));
  std::vector<std::string> textAnswers = Answers(*this, text);
  CloseMapContainers();
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("lay_info.dat", mapwrite::DatConfigWriter(model).Bytes()).Bytes()));
  ConfigReader binary;
  // The same .ini name is asked for, but the container holds just the .dat, and the reader must
  // find that by itself.
  ASSERT_TRUE(binary.Open("lay_info.ini"));
  EXPECT_EQ(binary.Form(), kConfigBinary);
  EXPECT_EQ(binary.FileName(), "lay_info.dat");
  EXPECT_EQ(Answers(*this, binary), textAnswers);
  // Fixed answers as well, since two forms that agree could both be wrong. The failed search for
  // "0" after "1" keeps the position, so "2" is still found next.
  std::vector<std::string> expected = {"rivers /7", "roads r/7", "rivers /7", "-/1", "/0",   "other/5",
                                       "/0",        "Sample /7", "-/1",       "-/1", "3",    "-9",
                                       "-9",        "1200",      "0",         "0",   "-9", "0"};
  EXPECT_EQ(textAnswers, expected);
}

TEST_F(ConfigReaderTest, TheBinaryFormIsPreferredAndItsChecksumEnforced) {
  mapwrite::IniWriter text;
  text.Section("S").Key("K", "text");
  mapwrite::IniWriter binary;
  binary.Section("S").Key("K", "binary");
  std::string dat = mapwrite::DatConfigWriter(binary).Bytes();
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("lay_info.ini", text.Text()).Add("lay_info.dat", dat).Bytes()));
  ConfigReader reader;
  ASSERT_TRUE(reader.Open("lay_info.ini"));
  EXPECT_EQ(Get(reader, "S", "K"), "binary");
  CloseMapContainers();
  // Changes the last letter of "binary", in front of the closing NUL, without sealing again. Open
  // must then fail instead of falling back to the intact text file, and the reader must drop what
  // it held before.
  dat[dat.size() - 2] ^= 1;
  ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("lay_info.ini", text.Text()).Add("lay_info.dat", dat).Bytes()));
  EXPECT_FALSE(reader.Open("lay_info.ini"));
  EXPECT_EQ(Get(reader, "S", "K"), "<none>");
}

// Damage to a plain image, sealed with a correct checksum again.
struct Damage {
  const char* what;
  // Counted from the start of the plain image; the four bytes there are overwritten big-endian.
  size_t offset;
  uint32_t value;
};

TEST_F(ConfigReaderTest, DamagedBinaryImagesAreRefused) {
  mapwrite::IniWriter model;
  model.Section("A").Key("K", "v").Key("L", "w");
  const std::string plain = mapwrite::DatConfigWriter(model).Plain();
  // Key records begin after the header and the single section record. With two keys the pool
  // starts at 100 and holds 4 bytes, so value offset 4 is the first one outside. Offset 0xFFFFFFF0
  // added to 100 in 32 bits would wrap to 84, back inside the image.
  const size_t keys = 12 + 32;
  const Damage damages[] = {
      {"section count beyond the file", 0, 2},
      {"huge section count", 0, 0x7FFFFFFF},
      {"key count beyond the file", 4, 40},
      {"huge key count", 4, 0xFFFFFFFF},
      {"section key count beyond the keys", 12 + 24, 3},
      {"first key beyond the keys", 12 + 28, 2},
      {"value offset beyond the pool", keys + 24, 4},
      {"value offset at a huge place", keys + 28 + 24, 0xFFFFFFF0},
  };
  for (const Damage& d : damages) {
    std::string bytes = plain;
    mapwrite::DatConfigWriter::PokeU32Be(bytes, d.offset, d.value);
    // Sealing comes after the change; otherwise the checksum would refuse the image and the bounds
    // checks would go untested.
    mapwrite::DatConfigWriter::Seal(bytes);
    BinaryIniReader reader;
    EXPECT_FALSE(reader.Parse(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) << d.what;
    char buffer[8];
    // The length 1 is that of the default "d": a refused image gives no values.
    EXPECT_EQ(reader.GetString("A", "K", "d", buffer, sizeof buffer), 1u) << d.what;
  }
  std::string unnamed = plain;
  std::memset(unnamed.data() + 12, 'x', 24);  // section name without NUL
  std::string unterminated = plain;
  unterminated.back() = 'z';  // last value runs off the pool
  std::string shortImage = plain.substr(0, 11);
  for (std::string* bytes : {&unnamed, &unterminated, &shortImage}) {
    // The 11-byte image is shorter than the header, so it goes to Parse unsealed.
    if (bytes->size() >= 12) mapwrite::DatConfigWriter::Seal(*bytes);
    BinaryIniReader reader;
    EXPECT_FALSE(reader.Parse(reinterpret_cast<uint8_t*>(bytes->data()), bytes->size()));
  }
}

TEST_F(ConfigReaderTest, BinaryParsingSurvivesEveryByteValue) {
  mapwrite::IniWriter model = SampleModel();
  const std::string plain = mapwrite::DatConfigWriter(model).Plain();
  // Four values are tried at each offset. Parse's result is ignored because some changes leave a
  // valid image; what matters is that parsing and the queries after it stay within their memory.
  for (size_t offset = 0; offset < plain.size(); ++offset) {
    for (int value : {0x00, 0x01, 0x7F, 0xFF}) {
      std::string bytes = plain;
      bytes[offset] = char(value);
      mapwrite::DatConfigWriter::Seal(bytes);
      BinaryIniReader reader;
      reader.Parse(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
      char buffer[16];
      reader.GetString("LAYERS", "0", "", buffer, sizeof buffer);
      reader.GetStringNext("MAP_INFO", "SCALE", "", buffer, sizeof buffer);
      reader.GetInt("LAYERS", "NUMBER", 0);
    }
  }
}

TEST_F(ConfigReaderTest, TruncatedAndEmptyBinaryFilesFail) {
  std::string dat = mapwrite::DatConfigWriter(SampleModel()).Bytes();
  // An empty file, one shorter than the header, and one that lacks just its last byte.
  for (size_t size : {size_t(0), size_t(5), dat.size() - 1}) {
    CloseMapContainers();
    ASSERT_TRUE(AttachBytes(0, mapwrite::ContainerWriter().Add("map.dat", dat.substr(0, size)).Bytes()));
    ConfigReader reader;
    EXPECT_FALSE(reader.Open("map.ini")) << size;
    // The form tells which file was chosen, even though opening it failed.
    EXPECT_EQ(reader.Form(), kConfigBinary);
  }
}

}  // namespace
}  // namespace ostrel
