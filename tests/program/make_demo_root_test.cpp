// make_demo_root and the demonstration map set: a fresh root gets the town,
// a run that is cut off while writing leaves no container the program
// reads and an older set as it was, the tool's older maps are refreshed,
// and nothing a user made in the root is changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/demo/demo_map_writer.h"
#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/icon_set_writer.h"
#include "session/device_root.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/test_root.h"

namespace ostrel::make_demo_root {

namespace fs = std::filesystem;
using ostrel::testing::ChildProcess;
using ostrel::demo::DemoMapFiles;
using ostrel::demo::DemoMapWriter;
using ostrel::testing::TestRoot;

using ostrel::testing::kMakeDemoRoot;

// The tool with a limit on the size of the files it may write (in KB, 0
// none): past it the kernel stops the process, as a full disk or a pulled
// card would cut a run short.
int MakeDemoRoot(const TestRoot& root, int limitKb = 0) {
  const std::string run = "exec '" + kMakeDemoRoot + "' '" + root.Path().string() + "' 2>/dev/null";
  const std::string limit = limitKb > 0 ? "ulimit -f " + std::to_string(limitKb) + "; " : "";
  return ChildProcess({"/bin/bash", "-c", limit + run}, false).Wait();
}

ino_t Inode(const fs::path& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 ? s.st_ino : 0;
}

const demo::DemoMapFiles& Expected() {
  static const demo::DemoMapFiles files = demo::DemoMapWriter().Build();
  return files;
}

// The files of the internal folder, sorted.
std::vector<std::string> Listing(const TestRoot& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root.Internal())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A line of the tools' note: a file's name, size and CRC-32.
std::string NoteLine(const char* name, const std::string& bytes) {
  char text[100];
  std::snprintf(text, sizeof text, "%s %zu %08lx\n", name, bytes.size(),
                crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
  return text;
}

TEST(MakeDemoRoot, AFreshRootGetsTheTownAndASecondRunWritesNothing) {
  TestRoot root;
  fs::remove_all(root.Internal());
  ASSERT_EQ(MakeDemoRoot(root), 0);
  EXPECT_TRUE(root.ReadFile("DaVadero/basemap.vkx") == Expected().baseMap);
  EXPECT_TRUE(root.ReadFile("DaVadero/detail00.imi") == Expected().detailMap);
  EXPECT_EQ(Listing(root), (std::vector<std::string>{"basemap.vkx", "demomaps.ver", "detail00.imi"}));
  const ino_t base = Inode(root.Internal() / "basemap.vkx"), note = Inode(root.Internal() / "demomaps.ver");
  ASSERT_EQ(MakeDemoRoot(root), 0);
  EXPECT_EQ(Inode(root.Internal() / "basemap.vkx"), base) << "not written again";
  EXPECT_EQ(Inode(root.Internal() / "demomaps.ver"), note);
}

// The job to open at the next start is named in MEMORY.DAT only while no
// program runs on the root and the root's stores pass their start-up
// checks as they are: otherwise neither the job nor MEMORY.DAT is written
// (the maps are the tools' own and are written either way).
TEST(MakeDemoRoot, AJobIsNotPreparedWhileTheProgramRunsOrTheStoresWouldBeReset) {
  TestRoot root;
  ASSERT_EQ(ChildProcess({kMakeDemoRoot, "--job", "FIRST", root.Path().string()}, false).Wait(), 0);
  std::string memoryDat = root.ReadFile("DaVadero/MEMORY.DAT");
  ASSERT_EQ(memoryDat.size(), testing::kMemoryDatSize);
  {
    session::RootLock program;
    std::string error;
    ASSERT_TRUE(program.Take(session::DeviceRoot(root.Path()), error)) << error;
    EXPECT_EQ(ChildProcess({kMakeDemoRoot, "--job", "HELD", root.Path().string()}, false).Wait(), 1);
  }
  memoryDat[testing::DirectoryEntry(testing::kWaypointBlockId).offset] ^= 0x5a;
  root.WriteFile("DaVadero/MEMORY.DAT", memoryDat);
  EXPECT_EQ(ChildProcess({kMakeDemoRoot, "--job", "RESET", root.Path().string()}, false).Wait(), 1);
  EXPECT_EQ(root.ReadFile("DaVadero/MEMORY.DAT"), memoryDat);
  EXPECT_TRUE(fs::exists(root.Internal() / "FIRST.QVJ"));
  EXPECT_FALSE(fs::exists(root.Internal() / "HELD.QVJ"));
  EXPECT_FALSE(fs::exists(root.Internal() / "RESET.QVJ"));
}

TEST(MakeDemoRoot, AnInterruptedWriteLeavesNoContainerUnderAMapName) {
  const size_t base = Expected().baseMap.size(), detail = Expected().detailMap.size();
  ASSERT_LT(base, detail);
  // Cut short in the first map, then in the second (the first one already
  // complete).
  for (size_t limit : {base / 2048, (base + detail / 2) / 1024}) {
    SCOPED_TRACE(limit);
    TestRoot root;
    EXPECT_NE(MakeDemoRoot(root, int(limit)), 0);
    for (const char* name : {"basemap.vkx", "detail00.imi"}) {
      const fs::path path = root.Internal() / name;
      if (!fs::exists(path)) continue;
      const std::string bytes = root.ReadFile(fs::path("DaVadero") / name);
      EXPECT_TRUE(bytes == (name[0] == 'b' ? Expected().baseMap : Expected().detailMap)) << name << " is whole";
    }
    EXPECT_FALSE(fs::exists(root.Internal() / "detail00.imi")) << "the second map was cut";
    // The next run finishes the set and leaves no temporary file.
    ASSERT_EQ(MakeDemoRoot(root), 0);
    EXPECT_TRUE(root.ReadFile("DaVadero/basemap.vkx") == Expected().baseMap);
    EXPECT_TRUE(root.ReadFile("DaVadero/detail00.imi") == Expected().detailMap);
    EXPECT_EQ(Listing(root), (std::vector<std::string>{"basemap.vkx", "demomaps.ver", "detail00.imi"}));
  }
}

TEST(MakeDemoRoot, TheToolsOlderMapsAreRefreshedAndUserFilesAreNot) {
  TestRoot root;
  root.WriteFile("DaVadero/MEMORY.DAT", std::string(1000, '\x5A'));
  root.WriteFile("DaVadero/ROADS.QVJ", "a job");
  root.WriteFile("DaVadero/mymap.imi", "a map of my own");
  // The base map the tool wrote before the town existed.
  root.WriteFile("DaVadero/basemap.vkx", ostrel::mapwrite::ContainerWriter()
                                             .Add("meta.cfg", "; Ostrel demonstration base map\r\n")
                                             .Add("bbmp4bit.ics", ostrel::mapwrite::IconSetWriter().Bytes())
                                             .Bytes());
  ASSERT_EQ(MakeDemoRoot(root), 0);
  EXPECT_TRUE(root.ReadFile("DaVadero/basemap.vkx") == Expected().baseMap);
  EXPECT_TRUE(root.ReadFile("DaVadero/detail00.imi") == Expected().detailMap);

  // The note names the same files as an older version's: both are
  // written again.
  root.WriteFile("DaVadero/demomaps.ver", "ostrel demonstration maps 0\n" +
                                              NoteLine("basemap.vkx", Expected().baseMap) +
                                              NoteLine("detail00.imi", Expected().detailMap));
  const ino_t base = Inode(root.Internal() / "basemap.vkx"), detail = Inode(root.Internal() / "detail00.imi");
  ASSERT_EQ(MakeDemoRoot(root), 0);
  EXPECT_NE(Inode(root.Internal() / "basemap.vkx"), base);
  EXPECT_NE(Inode(root.Internal() / "detail00.imi"), detail);
  EXPECT_TRUE(root.ReadFile("DaVadero/detail00.imi") == Expected().detailMap);

  // A damaged note names nothing: the maps count as the user's and are not
  // written again, where a readable note of version 0 would have them
  // refreshed.
  for (const char* damaged : {"", "garbage\n", "ostrel demonstration maps 0\nbasemap.vkx x y\ndetail00.imi\n"}) {
    root.WriteFile("DaVadero/demomaps.ver", damaged);
    const ino_t before = Inode(root.Internal() / "basemap.vkx");
    ASSERT_EQ(MakeDemoRoot(root), 0);
    EXPECT_EQ(Inode(root.Internal() / "basemap.vkx"), before) << damaged;
    EXPECT_TRUE(root.ReadFile("DaVadero/detail00.imi") == Expected().detailMap);
  }

  // A map the user put in place of the tool's is left, and with it the set.
  root.WriteFile("DaVadero/detail00.imi", "my own detail map");
  fs::remove(root.Internal() / "basemap.vkx");
  ASSERT_EQ(MakeDemoRoot(root), 0);
  EXPECT_EQ(root.ReadFile("DaVadero/detail00.imi"), "my own detail map");
  EXPECT_FALSE(fs::exists(root.Internal() / "basemap.vkx")) << "no demonstration base map beside the user's";

  EXPECT_EQ(root.ReadFile("DaVadero/MEMORY.DAT"), std::string(1000, '\x5A'));
  EXPECT_EQ(root.ReadFile("DaVadero/ROADS.QVJ"), "a job");
  EXPECT_EQ(root.ReadFile("DaVadero/mymap.imi"), "a map of my own");
}

TEST(MakeDemoRoot, ARefreshCutShortLeavesTheOlderSetAndItsNoteAsTheyWere) {
  // An older set of the tool's: two small containers its note names.
  const std::string oldBase = ostrel::mapwrite::ContainerWriter().Add("meta.cfg", "; old base map\r\n").Bytes();
  const std::string oldDetail = ostrel::mapwrite::ContainerWriter().Add("add_maps.cfg", "0\r\n").Bytes();
  const std::string oldNote =
      "ostrel demonstration maps 1\n" + NoteLine("basemap.vkx", oldBase) + NoteLine("detail00.imi", oldDetail);
  const size_t base = Expected().baseMap.size(), detail = Expected().detailMap.size();
  // Cut short in the first new map, then in the second (the first one
  // already complete).
  for (size_t limit : {base / 2048, (base + detail / 2) / 1024}) {
    SCOPED_TRACE(limit);
    TestRoot root;
    root.WriteFile("DaVadero/basemap.vkx", oldBase);
    root.WriteFile("DaVadero/detail00.imi", oldDetail);
    root.WriteFile("DaVadero/demomaps.ver", oldNote);
    EXPECT_NE(MakeDemoRoot(root, int(limit)), 0);
    EXPECT_TRUE(root.ReadFile("DaVadero/basemap.vkx") == oldBase);
    EXPECT_TRUE(root.ReadFile("DaVadero/detail00.imi") == oldDetail);
    EXPECT_EQ(root.ReadFile("DaVadero/demomaps.ver"), oldNote);
    // The next run refreshes the set and leaves no temporary file.
    ASSERT_EQ(MakeDemoRoot(root), 0);
    EXPECT_TRUE(root.ReadFile("DaVadero/basemap.vkx") == Expected().baseMap);
    EXPECT_TRUE(root.ReadFile("DaVadero/detail00.imi") == Expected().detailMap);
    EXPECT_EQ(Listing(root), (std::vector<std::string>{"basemap.vkx", "demomaps.ver", "detail00.imi"}));
  }
}

}  // namespace ostrel::make_demo_root
