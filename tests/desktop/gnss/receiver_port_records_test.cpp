// The record of the stand-ins holding a root's receiver port is replaced
// whole: written under its temporary name, never through what stands there
// (a link to a file of the user's), and a record that cannot be written
// leaves the one that was there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop/gnss/receiver_port_mapping.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace receiver_port_records_test {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr char kRegistry[] = "DRIVERS\\ACTIVE\\02\\NAME = GPS2:\nDRIVERS\\ACTIVE\\02\\HostPath = /dev/ttyUSB7\n";

TEST(ReceiverPortRecordsTest, TheRecordIsNeverWrittenThroughALinkAtItsTemporaryName) {
  testing::TestRoot root;
  root.WriteFile("registry.txt", kRegistry);
  root.WriteFile("mine.txt", "the user's");
  const fs::path records = root.Path() / "receiver_emulators.txt";
  fs::create_symlink(root.Path() / "mine.txt", records.string() + ".new");
  {
    ReceiverPortMapping mapping("probe");
    ASSERT_TRUE(mapping.Map(root.Path().string(), "/dev/pts/4242"));
    const std::vector<StandInRecord> held = ParseStandInRecords(Read(records));
    ASSERT_EQ(held.size(), 1u) << Read(records);
    EXPECT_EQ(held[0].pid, long(getpid()));
    EXPECT_EQ(held[0].pty, "/dev/pts/4242");
    EXPECT_EQ(held[0].earlier, "/dev/ttyUSB7");
    EXPECT_EQ(Read(root.Path() / "mine.txt"), "the user's");
    EXPECT_FALSE(fs::exists(fs::symlink_status(records.string() + ".new")));
  }
  EXPECT_FALSE(fs::exists(records)) << "no stand-in left: no record";
  EXPECT_EQ(Read(root.Path() / "mine.txt"), "the user's");
}

TEST(ReceiverPortRecordsTest, ARecordThatCannotBeWrittenLeavesTheOneThatWasThere) {
  testing::TestRoot root;
  root.WriteFile("registry.txt", kRegistry);
  // A running stand-in's record (this process's parent), and a folder of
  // the user's at the temporary name.
  const std::string earlier = std::to_string(getppid()) + "\t1\t/dev/pts/77\t/dev/ttyUSB7\n";
  root.WriteFile("receiver_emulators.txt", earlier);
  root.WriteFile("receiver_emulators.txt.new/keep.txt", "the user's");
  ReceiverPortMapping mapping("probe");
  EXPECT_TRUE(mapping.Map(root.Path().string(), "/dev/pts/4242")) << "the port is mapped; the record is said";
  EXPECT_EQ(Read(root.Path() / "receiver_emulators.txt"), earlier);
  EXPECT_EQ(Read(root.Path() / "receiver_emulators.txt.new" / "keep.txt"), "the user's");
}

}  // namespace receiver_port_records_test
}  // namespace ostrel::desktop
