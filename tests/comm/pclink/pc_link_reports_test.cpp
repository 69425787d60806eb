// Reports and settings over the PC link: version, memory, free space, map
// set, baud rate and map choice, each checked by a scripted PC.
#include "comm/pclink/pc_link_reports.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <termios.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "comm/pclink/pc_link_settings.h"
#include "frame/device/alarms.h"
#include "frame/device/device_serial_number.h"
#include "frame/window/program_quit.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/warm_start.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"
#include "platform/win/registry.h"
#include "tests/comm/pc_link_fixture.h"
#include "tests/comm/pc_sentence_text.h"

namespace ostrel {
namespace {

using testing::HasStandardChecksum;
using testing::Line;
using testing::PcSentence;
using testing::TakeQuit;

// Free bytes of the folder's volume, asked of the host here.
uint64_t FreeBytes(const std::filesystem::path& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return 0;
  // f_bavail counts blocks of f_frsize bytes that an ordinary user may still take. The cast comes
  // before the multiplication so that the product is formed in 64 bits.
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

// A scripted PC sends one command at a time and compares the line that comes back. Commands that
// give no answer on success are followed by Sync, whose reply shows that the worker has got past
// them.
class PcLinkReportsTest : public testing::PcLinkTest {
 protected:
  // Map groups, a posted quit, the restart request and the warm-start marker all outlive a test,
  // so they are cleared here before the base fixture ends.
  void TearDown() override {
    SetPcLinkMapGroups(nullptr);
    TakeQuit();
    ClearRestartRequest();
    SetWarmStartMarker(0);
    PcLinkTest::TearDown();
  }
  std::string Reply(const std::string& body) {
    peer_.SendSentence(body);
    std::optional<std::string> line = peer_.ReadLine();
    // Silence becomes a text that matches no sentence, so the caller's comparison fails with a
    // readable value.
    if (!line) return "(none)";
    EXPECT_TRUE(HasStandardChecksum(*line) || *line == "$PZTLCMD,UNABLE*65" || *line == "$PZTLCMD,END*3B") << *line;
    return *line;
  }
  // Sentence fields between the code's comma and the '*'.
  static std::string Fields(const std::string& line) { return line.substr(9, line.rfind('*') - 9); }
  // Waits for the worker to have taken everything sent before.
  void Sync() { EXPECT_EQ(Reply("PZTLCMD,FRE").substr(0, 9), "$PZTLFRE,"); }
};

TEST_F(PcLinkReportsTest, Version) {
  EXPECT_EQ(GetLinkProtocolVersion(), 119);
  EXPECT_EQ(Reply("PZTLCMD,VER,1"), Line("PZTLVER,119,VER 1 44,Plenvo"));
  // The serial number has to be in the registry before it is loaded, and loaded before the PC asks
  // for it. Only request 2 adds it, after an empty field; request 1 and a request without a number
  // give the short reply.
  ASSERT_TRUE(win::WriteRegistryString(win::kDeviceKey, win::kSerialNumberValue, "OSTREL000042"));
  LoadDeviceSerialNumber();
  ASSERT_EQ(DeviceSerialNumber(), "OSTREL000042") << "the device's serial number, from the registry";
  EXPECT_EQ(Reply("PZTLCMD,VER,2"), Line("PZTLVER,119,VER 1 44,Plenvo,," + DeviceSerialNumber()));
  EXPECT_EQ(Reply("PZTLCMD,VER"), Line("PZTLVER,119,VER 1 44,Plenvo"));
}

TEST_F(PcLinkReportsTest, MemoryReportsMinusOneForAMissingCard) {
  std::string fields = Fields(Reply("PZTLCMD,MEM"));
  std::smatch m;
  ASSERT_TRUE(std::regex_match(fields, m, std::regex(R"(-1,(\d+),-1,-1)"))) << fields;
  // The division is done in whole numbers, so a started mebibyte is dropped, as in the reply's
  // integer field. The margin of 64 allows for other programs using the disk between the two
  // measurements.
  double expected = static_cast<double>(FreeBytes(root_.Internal()) / 1048576);
  EXPECT_NEAR(std::stod(m[1]), expected, 64.0);

  // Only the third field changes when a card appears; the first and last stay at -1.
  root_.AddCard();
  fields = Fields(Reply("PZTLCMD,MEM"));
  ASSERT_TRUE(std::regex_match(fields, m, std::regex(R"(-1,(\d+),(\d+),-1)"))) << fields;
  EXPECT_NEAR(std::stod(m[2]), static_cast<double>(FreeBytes(root_.Card()) / 1048576), 64.0);
}

TEST_F(PcLinkReportsTest, FreeSpaceOfTheDataRoot) {
  std::string fields = Fields(Reply("PZTLCMD,FRE"));
  std::smatch m;
  ASSERT_TRUE(std::regex_match(fields, m, std::regex(R"((\d+)d,0d)"))) << fields;
  // The reply is limited to kPcLinkFreeBytesCap, so the host's figure is cut the same way before
  // comparing; on a large disk both sides are the cap.
  double expected = static_cast<double>(std::min<uint64_t>(FreeBytes(root_.Internal()), kPcLinkFreeBytesCap));
  EXPECT_NEAR(std::stod(m[1]), expected, 64.0 * 1048576);
  EXPECT_LE(std::stoull(m[1]), kPcLinkFreeBytesCap);

  // The card chosen but missing: nothing free.
  WriteSetting(setting::DataStorage, int32_t{1});
  EXPECT_EQ(Reply("PZTLCMD,FRE"), Line("PZTLFRE,0d,0d"));
}

// Three groups whose arrays are public, so a test can change a name after the object has been
// handed over.
class FakeMapGroups : public PcLinkMapGroups {
 public:
  int Count() const override { return 3; }
  const char* Name(int g) const override { return names[g]; }
  const char* Version(int g) const override { return versions[g]; }
  const char* names[3] = {"Base", "North", "South"};
  const char* versions[3] = {"V1", "V2", "V3"};
};

TEST_F(PcLinkReportsTest, MapPartitionReply) {
  // Without map groups every field of the reply is empty.
  EXPECT_EQ(Reply("PZTLCMD,MPH"), Line("PZTLMPH,,,,,,,,"));
  auto shared = std::make_shared<FakeMapGroups>();
  // The reference stays valid because the local shared pointer keeps the object alive for the
  // whole test.
  FakeMapGroups& groups = *shared;
  SetPcLinkMapGroups(shared);
  std::string fields = Fields(Reply("PZTLCMD,MPH"));
  // No container open: the base map's name and version are left out.
  EXPECT_TRUE(std::regex_match(fields, std::regex(R"(0,\d+d,,,0,North;South,V2,0)"))) << fields;
  // Names from map files never end a field or the sentence.
  groups.names[1] = "No,rth*\r\n$X";
  groups.versions[1] = "V,2";
  fields = Fields(Reply("PZTLCMD,MPH"));
  // Each of ',', '*', CR, LF and '$' becomes one blank: "No,rth*", CR, LF, "$X" is sent as "No
  // rth", four blanks and "X". The ';' between the names is the writer's own separator, and the
  // version comes from group 1.
  EXPECT_TRUE(std::regex_match(fields, std::regex(R"(0,\d+d,,,0,No rth    X;South,V 2,0)"))) << fields;
}

TEST_F(PcLinkReportsTest, BaudChangeAfterTheAcknowledgement) {
  HandshakeOn();
  // The acknowledgement has to be readable before the new rate matters, so it is read first. The
  // acknowledgement of the next command then shows that the change is complete.
  peer_.SendSentence("PZTLCMD,BAUD,9600*");
  std::optional<std::string> ack = peer_.ReadLine();
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->rfind("$PZTLCSM,", 0), 0u);
  EXPECT_EQ(Reply("PZTLCMD,FRE").substr(0, 9), "$PZTLCSM,");
  std::array<uint8_t, 12> ports = ReadSetting(setting::PcLinkPortSettings);
  // Byte 8 of the port settings holds the rate as a code, which is 2 after a request for 9600.
  EXPECT_EQ(ports[8], 2);
  termios tio{};
  // On Linux both ends of a pseudo-terminal share one set of line settings, so the master shows
  // the speed that the device set on its side.
  ASSERT_EQ(tcgetattr(pty_.Master(), &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), B9600);
}

TEST_F(PcLinkReportsTest, BaudRequestsThatAreRefused) {
  // An extra field, a rate that is not accepted, no rate at all, and a word that merely begins
  // with BAUD.
  const char* refused[] = {"PZTLCMD,BAUD,9600,1", "PZTLCMD,BAUD,2400", "PZTLCMD,BAUD", "PZTLCMD,BAUDX,9600"};
  for (const char* body : refused) EXPECT_EQ(Reply(body), "$PZTLCMD,UNABLE*65") << body;
  std::array<uint8_t, 12> ports = ReadSetting(setting::PcLinkPortSettings);
  EXPECT_EQ(ports[8], FactorySettings().fields[128 + 8]);
}

TEST_F(PcLinkReportsTest, MapChoiceSavesAndRestarts) {
  SetWarmStartMarker(1);
  // The first digit picks the map, 1 for base and 2 for detail; the second is stored as the
  // choice, and the rest is the file name. "12basemap2.vkx" therefore sets the base map choice to
  // 2 and its file to basemap2.vkx.
  peer_.SendSentence("PZTLCMD,MAP,12basemap2.vkx");
  Sync();
  EXPECT_EQ(ReadSetting(setting::BaseMapChoice), 2);
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "basemap2.vkx");
  EXPECT_EQ(ReadSetting(setting::StartupMode), 2);
  EXPECT_TRUE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT"));
  EXPECT_TRUE(IsRestartRequested());
  EXPECT_EQ(TakeQuit(), kRestartQuitCode);
  // The first request is cleared, and its quit was taken above, so the quit checked at the end can
  // only come from the second command.
  ClearRestartRequest();

  // The name as its own field, 14 characters long.
  peer_.SendSentence("PZTLCMD,MAP,23,detail0123.imi");
  Sync();
  EXPECT_EQ(ReadSetting(setting::DetailMapChoice), 3);
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "detail0123.imi");
  EXPECT_EQ(TakeQuit(), kRestartQuitCode);
}

// When MEMORY.DAT cannot be written the program does not restart into the
// old file: it keeps the choice in memory and shows the failed save.
TEST_F(PcLinkReportsTest, MapChoiceWhoseSaveFailsRaisesTheAlarmAndDoesNotRestart) {
  SetWarmStartMarker(1);
  ResetAlarms();
  // A directory under the temporary name makes opening the file fail even when the test runs as
  // root, whom permission bits would not stop.
  std::filesystem::create_directory(root_.Internal() / "MEMORY.DAT.tmp");  // cannot be created
  peer_.SendSentence("PZTLCMD,MAP,12basemap2.vkx");
  Sync();
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "basemap2.vkx");
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT"));
  EXPECT_FALSE(IsRestartRequested());
  EXPECT_FALSE(TakeQuit());
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kMemorySaveFailed));
  // TearDown does not reset alarms, so the one raised here is cleared before the next test.
  ResetAlarms();
}

TEST_F(PcLinkReportsTest, InvalidMapRequestsAreIgnored) {
  const char* ignored[] = {
      "PZTLCMD,MAP,32x.imi", "PZTLCMD,MAP,15x.imi", "PZTLCMD,MAP,1", "PZTLCMD,MAP,12",
      "PZTLCMD,MAP,12detail012345.imi", "PZTLCMD,MAP,12..\\x.imi", "PZTLCMD,MAP,12a/b.vkx", "PZTLCMD,MAP,1x.vkx",
  };
  // None of these gets an answer. Sync reads the first line that arrives and expects the FRE
  // reply, so a reply to any of them would make it fail.
  for (const char* body : ignored) peer_.SendSentence(body);
  Sync();
  // The file names and the startup mode still have the values they had before the requests.
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "basemap.vkx");
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "detail00.imi");
  EXPECT_EQ(ReadSetting(setting::StartupMode), 0);
  EXPECT_FALSE(TakeQuit());
  // The same rules hold when the function is called directly: a map kind other than 1 or 2 and an
  // empty name are refused.
  EXPECT_FALSE(SetMapFromPc(3, 0, "x.imi"));
  EXPECT_FALSE(SetMapFromPc(1, 0, ""));
}

}  // namespace
}  // namespace ostrel
