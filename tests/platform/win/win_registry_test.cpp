#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "platform/storage/device_root.h"
#include "platform/win/registry.h"
#include "tests/support/test_root.h"

namespace ostrel::win {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { storage::SetDeviceRoot(root_.Path()); }
  void TearDown() override { storage::SetDeviceRoot(saved_); }
  void WriteFile(const std::string& text) { root_.WriteFile("registry.txt", text); }
  std::string File() const { return root_.ReadFile("registry.txt"); }
  testing::TestRoot root_;
  std::filesystem::path saved_ = storage::DeviceRoot();
};

// The serial-port discovery as the program does it: the COM ports of the
// active drivers, without those of the virtual serial port driver.
struct Discovered {
  std::vector<std::string> names;
  int usbFunctionIndex = -1;
  int com1Index = 0;
};

Discovered DiscoverLikeTheProgram() {
  Discovered d;
  for (const std::string& sub : EnumRegistrySubkeys("DRIVERS\\ACTIVE")) {
    std::string key = "DRIVERS\\ACTIVE\\" + sub;
    std::optional<std::string> name = ReadRegistryString(key, "NAME");
    if (!name) continue;
    std::transform(name->begin(), name->end(), name->begin(), ::toupper);
    if (name->rfind("COM", 0) != 0) continue;
    std::optional<std::string> driver = ReadRegistryString(key, "KEY");
    if (driver == "Drivers\\BuiltIn\\VSP") continue;
    if (driver == "Drivers\\BuiltIn\\USBF_Serial") d.usbFunctionIndex = int(d.names.size());
    if (*name == "COM1:") d.com1Index = int(d.names.size());
    d.names.push_back(*name);
  }
  return d;
}

TEST_F(RegistryTest, TheDefaultFileIsWrittenOnFirstUseAndServesPortDiscovery) {
  ASSERT_FALSE(std::filesystem::exists(RegistryFilePath()));
  Discovered d = DiscoverLikeTheProgram();
  EXPECT_EQ(File(), DefaultRegistryText());
  EXPECT_EQ(d.names, (std::vector<std::string>{"COM1:", "COM3:"}));
  EXPECT_EQ(d.usbFunctionIndex, 1);
  EXPECT_EQ(d.com1Index, 0);
  ASSERT_TRUE(PortHostPath("GPS2:").has_value());
  EXPECT_EQ(PortHostPath("gps2:"), PortHostPath("GPS2:"));
  // The PC port is listed but opens no host device until the user names one:
  // the first run must not take over the host's own serial port.
  EXPECT_FALSE(PortHostPath("COM1:").has_value());
  EXPECT_EQ(File().find("/dev/ttyS"), std::string::npos);
  EXPECT_FALSE(PortHostPath("COM5:").has_value());  // listed without a host device
  EXPECT_FALSE(PortHostPath("COM9:").has_value());
  EXPECT_TRUE(RegistryKeyExists("Drivers\\BuiltIn\\VSP"));
  EXPECT_TRUE(RegistryKeyExists("Drivers\\BuiltIn\\USBF_Serial"));
  EXPECT_EQ(ReadRegistryDword("Drivers\\BuiltIn\\VSP", "Index"), 5u);
  EXPECT_FALSE(ReadRegistryString(kDeviceKey, kSerialNumberValue).value_or("").empty());
  EXPECT_EQ(ReadRegistryString(kUtilitiesKey, "Brivel.exe"), "");
  EXPECT_EQ(ReadRegistryString(kUtilitiesKey, "Quastor.exe"), "");
}

TEST_F(RegistryTest, SubkeysComeInTheOrderTheyFirstAppearWhateverTheirCase) {
  WriteFile(
      "Top\\Beta\\v = 1\n"
      "top\\alpha\\Deep\\v = 2\n"
      "TOP\\BETA\\w = 3\n"
      "Top\\Gamma\\v = 4\n"
      "Top\\x = 5\n"
      "Other\\v = 6\n");
  EXPECT_EQ(EnumRegistrySubkeys("top"), (std::vector<std::string>{"Beta", "alpha", "Gamma"}));
  EXPECT_EQ(EnumRegistrySubkeys("TOP\\Alpha"), (std::vector<std::string>{"Deep"}));
  EXPECT_EQ(EnumRegistrySubkeys("Top\\Alpha\\Deep"), std::vector<std::string>{});
  EXPECT_EQ(EnumRegistrySubkeys("Missing"), std::vector<std::string>{});
  EXPECT_EQ(EnumRegistrySubkeys(""), (std::vector<std::string>{"Top", "Other"}));
  EXPECT_TRUE(RegistryKeyExists("top\\ALPHA"));
  EXPECT_TRUE(RegistryKeyExists("\\Top\\Alpha\\"));
  EXPECT_FALSE(RegistryKeyExists("Top\\Delta"));
  EXPECT_EQ(ReadRegistryString("TOP\\beta", "W"), "3");
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndKeptWhenTheFileIsWritten) {
  const std::vector<std::string> damaged = {
      "no equals sign here",
      "= value without a name",
      "Key\\\\Empty\\part = x",
      "\\Leading\\slash = x",
      "Key\\number = dword:xyz",
      "Key\\number = dword:123456789",
      "Key\\number = dword:",
      std::string("Key\\nul = a\0b", 13),
      "Key\\bell = a\x07",
      "Key\\ctl\x01name = a",
  };
  std::string text = "# a comment\n; another\n\nKey\\good = fine\n";
  for (const std::string& line : damaged) text += line + "\n";
  text += "Key\\last = dword:0000002a\r\n";
  WriteFile(text);
  EXPECT_EQ(ReadRegistryString("Key", "good"), "fine");
  EXPECT_EQ(ReadRegistryDword("Key", "last"), 42u);
  EXPECT_FALSE(ReadRegistryValue("Key", "number").has_value());
  EXPECT_FALSE(ReadRegistryValue("Key", "nul").has_value());
  EXPECT_FALSE(ReadRegistryValue("Key", "bell").has_value());
  EXPECT_EQ(EnumRegistrySubkeys(""), std::vector<std::string>{"Key"});

  ASSERT_TRUE(WriteRegistryDword("Key", "new", 7));
  std::string after = File();
  for (const std::string& line : damaged) EXPECT_NE(after.find(line + "\n"), std::string::npos) << line;
  EXPECT_NE(after.find("# a comment\n; another\n\n"), std::string::npos);
  EXPECT_EQ(ReadRegistryDword("Key", "new"), 7u);
  EXPECT_EQ(ReadRegistryString("Key", "good"), "fine");
}

TEST_F(RegistryTest, StringsReadBackAsWritten) {
  WriteFile("");
  const char* values[] = {"", "plain text", " leading", "trailing\t", "\"quoted\"", "\"", "dword:7",
                          "DWORD:12", "a = b", "tab\tinside", "C:\\path\\x", "日本"};
  int n = 0;
  for (const char* v : values) {
    std::string name = "v" + std::to_string(n++);
    ASSERT_TRUE(WriteRegistryString("Strings", name, v)) << v;
    EXPECT_EQ(ReadRegistryString("Strings", name), std::string(v));
    EXPECT_FALSE(ReadRegistryDword("Strings", name).has_value()) << v;
  }
  ASSERT_TRUE(WriteRegistryDword("Numbers", "max", 0xFFFFFFFF));
  EXPECT_EQ(ReadRegistryDword("numbers", "MAX"), 0xFFFFFFFFu);
  EXPECT_FALSE(ReadRegistryString("Numbers", "max").has_value());
}

TEST_F(RegistryTest, AWriteReplacesTheLineThatDecidesTheValue) {
  WriteFile("K\\v = first\nK\\other = x\nk\\V = second\n");
  EXPECT_EQ(ReadRegistryString("K", "v"), "second");
  ASSERT_TRUE(WriteRegistryString("K", "v", "third"));
  EXPECT_EQ(File(), "K\\v = first\nK\\other = x\nk\\V = third\n");
  EXPECT_EQ(ReadRegistryString("K", "v"), "third");
}

TEST_F(RegistryTest, RefusesWhatALineCannotHoldAndLeavesTheFileAlone) {
  WriteFile("K\\v = 1\n");
  struct Case {
    const char* key;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"K", "a=b", "x"},   {"K", "a\\b", "x"},  {"K", " a", "x"}, {"K", "a ", "x"},
      {"K ", "a", "x"},    {"K\x01", "a", "x"}, {"K", "a", "line\nbreak"}, {"K", "a", "cr\r"},
      // No key and no name: the line would have nothing before its '='.
      {"", "", "x"},       {"\\", "", "x"},     {"\\\\", "", ""},
      // A line that begins with '#' or ';' is a comment: its value would
      // never read back.
      {"#K", "a", "x"},    {";K\\L", "a", "x"}, {"\\#K", "a", "x"}, {"", "#a", "x"}, {"", ";a", "x"},
  };
  for (const Case& c : cases) EXPECT_FALSE(WriteRegistryString(c.key, c.name, c.text)) << c.key << "|" << c.name;
  EXPECT_FALSE(WriteRegistryDword("", "", 1));
  EXPECT_EQ(File(), "K\\v = 1\n");
}

// A key's own value (empty name) and a value in no key are stored and read
// back; only both empty together is refused above.
TEST_F(RegistryTest, AKeysOwnValueAndAValueInNoKeyReadBack) {
  WriteFile("");
  ASSERT_TRUE(WriteRegistryString("K", "", "own"));
  ASSERT_TRUE(WriteRegistryString("", "top", "level"));
  EXPECT_EQ(ReadRegistryString("K", ""), "own");
  EXPECT_EQ(ReadRegistryString("", "top"), "level");
  EXPECT_EQ(File(), "K\\ = own\ntop = level\n");
  // '#' and ';' only start a comment at the start of a line.
  ASSERT_TRUE(WriteRegistryString("K#\\;L", "#a", "x"));
  ASSERT_TRUE(WriteRegistryString("K", ";b", "y"));
  EXPECT_EQ(ReadRegistryString("K#\\;L", "#a"), "x");
  EXPECT_EQ(ReadRegistryString("K", ";b"), "y");
}

// The file is read once and again only after it changed, also when a change
// by hand keeps its size and comes within the same tick of the clock.
TEST_F(RegistryTest, TheFileIsReadAgainOnlyWhenItChanged) {
  WriteFile("K\\v = 1\n");
  // Long settled: read once, then served from memory.
  std::filesystem::last_write_time(RegistryFilePath(), std::filesystem::file_time_type::clock::now() -
                                                           std::chrono::hours(1));
  uint64_t reads = RegistryFileReads();
  EXPECT_EQ(ReadRegistryString("K", "v"), "1");
  EXPECT_EQ(ReadRegistryString("K", "v"), "1");
  EXPECT_TRUE(RegistryKeyExists("K"));
  EXPECT_EQ(RegistryFileReads(), reads + 1);
  // Edited by hand twice at once: the same size, the same moment.
  WriteFile("K\\v = 2\n");
  EXPECT_EQ(ReadRegistryString("K", "v"), "2");
  WriteFile("K\\v = 3\n");
  EXPECT_EQ(ReadRegistryString("K", "v"), "3");
  // A write of the program's own is read back.
  ASSERT_TRUE(WriteRegistryString("K", "v", "4"));
  EXPECT_EQ(ReadRegistryString("K", "v"), "4");
}

TEST_F(RegistryTest, AnUnreadableFileIsNeitherReadNorOverwritten) {
  std::filesystem::create_directory(RegistryFilePath());  // a folder where the file should be
  EXPECT_FALSE(ReadRegistryString("DRIVERS\\ACTIVE\\01", "NAME").has_value());
  EXPECT_TRUE(EnumRegistrySubkeys("DRIVERS\\ACTIVE").empty());
  EXPECT_FALSE(WriteRegistryString("K", "v", "x"));
  EXPECT_TRUE(std::filesystem::is_directory(RegistryFilePath()));
}

TEST_F(RegistryTest, WithoutADeviceRootTheDefaultsAreReadButNothingIsWritten) {
  storage::SetDeviceRoot(root_.Path() / "missing");
  EXPECT_EQ(ReadRegistryString("DRIVERS\\ACTIVE\\01", "NAME"), "COM1:");
  EXPECT_FALSE(WriteRegistryString("K", "v", "x"));
  EXPECT_FALSE(std::filesystem::exists(root_.Path() / "missing"));
}

}  // namespace
}  // namespace ostrel::win
