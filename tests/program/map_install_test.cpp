// The install of a map set into a device root that make_demo_root and the
// map builder share: a set of another kind that the tools wrote is replaced
// whole (its files the new set has not are removed), a map of the user's
// under a name of the set stops the install before anything is written,
// and a write that fails leaves the old set, its note and no temporary file.
#include "desktop/mapwrite/map_install.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/test_root.h"

namespace ostrel::map_install {

namespace fs = std::filesystem;
using mapwrite::InstallMapSet;
using mapwrite::MapInstallResult;
using mapwrite::MapInstallStatus;
using mapwrite::MapSetInstall;
using testing::TestRoot;

std::string NoteLine(const std::string& name, const std::string& bytes) {
  char text[100];
  std::snprintf(text, sizeof text, "%s %zu %08lx\n", name.c_str(), bytes.size(),
                crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
  return text;
}

std::vector<std::string> Listing(const TestRoot& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root.Internal())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A set of two files whose bytes tell the set apart; `built` counts the
// calls of its build.
MapSetInstall TwoFileSet(const std::string& kind, int version, size_t bytes, int* built, size_t detailBytes = 0) {
  MapSetInstall install;
  install.kind = kind;
  install.version = version;
  install.names = {"basemap.vkx", "detail00.imi"};
  install.build = [=] {
    ++*built;
    return std::vector<std::string>{std::string(bytes, 'B'), std::string(detailBytes ? detailBytes : bytes, 'D')};
  };
  return install;
}

// An earlier build's set: a base map and three detail maps, with its note.
void WriteEarlierBuild(const TestRoot& root) {
  std::string note = "ostrel map build 3\n";
  for (const char* name : {"basemap.vkx", "detail00.imi", "detail01.imi", "detail02.imi"}) {
    root.WriteFile(fs::path("DaVadero") / name, std::string("built ") + name);
    note += NoteLine(name, std::string("built ") + name);
  }
  root.WriteFile("DaVadero/demomaps.ver", note);
}

TEST(MapInstall, ASetOfAnotherKindIsReplacedWholeAndTheUsersMapsStay) {
  TestRoot root;
  WriteEarlierBuild(root);
  root.WriteFile("DaVadero/mymap.imi", "a map of my own");
  // The user replaced one of the built detail maps with a map of their own.
  root.WriteFile("DaVadero/detail02.imi", "my detail map");
  int built = 0;
  const MapInstallResult result = InstallMapSet(root.Internal(), TwoFileSet("ostrel demonstration maps", 7, 10, &built));
  ASSERT_EQ(result.status, MapInstallStatus::kInstalled) << result.message;
  EXPECT_EQ(built, 1);
  EXPECT_EQ(root.ReadFile("DaVadero/basemap.vkx"), std::string(10, 'B'));
  EXPECT_EQ(root.ReadFile("DaVadero/detail00.imi"), std::string(10, 'D'));
  EXPECT_EQ(Listing(root),
            (std::vector<std::string>{"basemap.vkx", "demomaps.ver", "detail00.imi", "detail02.imi", "mymap.imi"}))
      << "the built detail01 is gone, the user's files stay";
  EXPECT_EQ(root.ReadFile("DaVadero/detail02.imi"), "my detail map");
  EXPECT_EQ(root.ReadFile("DaVadero/demomaps.ver"), "ostrel demonstration maps 7\n" +
                                                        NoteLine("basemap.vkx", std::string(10, 'B')) +
                                                        NoteLine("detail00.imi", std::string(10, 'D')));

  // The same set again: nothing is built or written, unless asked.
  const MapInstallResult again = InstallMapSet(root.Internal(), TwoFileSet("ostrel demonstration maps", 7, 10, &built));
  EXPECT_EQ(again.status, MapInstallStatus::kCurrent);
  EXPECT_EQ(built, 1);
  MapSetInstall always = TwoFileSet("ostrel demonstration maps", 7, 12, &built);
  always.keepCurrent = false;
  EXPECT_EQ(InstallMapSet(root.Internal(), always).status, MapInstallStatus::kInstalled);
  EXPECT_EQ(root.ReadFile("DaVadero/basemap.vkx"), std::string(12, 'B'));
}

// A set told to keep sets of other kinds leaves one that is in place, and
// replaces one whose files are gone.
TEST(MapInstall, ASetOfAnotherKindInPlaceIsKeptWhenAsked) {
  TestRoot root;
  WriteEarlierBuild(root);
  const std::vector<std::string> before = Listing(root);
  const std::string note = root.ReadFile("DaVadero/demomaps.ver");
  int built = 0;
  MapSetInstall demo = TwoFileSet("ostrel demonstration maps", 7, 10, &built);
  demo.replaceOtherKinds = false;
  const MapInstallResult kept = InstallMapSet(root.Internal(), demo);
  EXPECT_EQ(kept.status, MapInstallStatus::kOtherSet) << kept.message;
  EXPECT_TRUE(kept.Ok());
  EXPECT_EQ(built, 0);
  EXPECT_EQ(Listing(root), before);
  EXPECT_EQ(root.ReadFile("DaVadero/demomaps.ver"), note);

  // The set of its own kind is no reason to stop.
  MapSetInstall same = TwoFileSet("ostrel map build", 7, 10, &built);
  same.replaceOtherKinds = false;
  EXPECT_EQ(InstallMapSet(root.Internal(), same).status, MapInstallStatus::kInstalled);

  // Once the other set's files are gone, the new set is installed.
  TestRoot gone;
  WriteEarlierBuild(gone);
  for (const std::string& name : Listing(gone)) {
    if (name != "demomaps.ver") fs::remove(gone.Internal() / name);
  }
  EXPECT_EQ(InstallMapSet(gone.Internal(), demo).status, MapInstallStatus::kInstalled);
  EXPECT_EQ(gone.ReadFile("DaVadero/basemap.vkx"), std::string(10, 'B'));
}

TEST(MapInstall, AForeignMapInTheWayStopsTheInstallBeforeAnythingIsWritten) {
  for (const char* foreign : {"basemap.vkx", "detail00.imi"}) {
    SCOPED_TRACE(foreign);
    TestRoot root;
    WriteEarlierBuild(root);
    const std::string note = root.ReadFile("DaVadero/demomaps.ver");
    root.WriteFile(fs::path("DaVadero") / foreign, "the user's map");
    const std::vector<std::string> before = Listing(root);
    int built = 0;
    const MapInstallResult result = InstallMapSet(root.Internal(), TwoFileSet("ostrel map build", 4, 10, &built));
    EXPECT_EQ(result.status, MapInstallStatus::kForeignMap);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.file, root.Internal() / foreign);
    EXPECT_NE(result.message.find((root.Internal() / foreign).string()), std::string::npos) << result.message;
    EXPECT_EQ(built, 0);
    EXPECT_EQ(Listing(root), before);
    EXPECT_EQ(root.ReadFile(fs::path("DaVadero") / foreign), "the user's map");
    EXPECT_EQ(root.ReadFile("DaVadero/demomaps.ver"), note);
    for (const char* name : {"basemap.vkx", "detail00.imi", "detail01.imi"}) {
      if (name != std::string(foreign)) {
        EXPECT_EQ(root.ReadFile(fs::path("DaVadero") / name), std::string("built ") + name);
      }
    }
  }
}

TEST(MapInstall, AFailedWriteLeavesTheOldSetItsNoteAndNoTemporaryFile) {
  // The medium takes no file of 3000 bytes: the first new file fails, then
  // the second (the first one whole).
  for (size_t first : {size_t(6000), size_t(2000)}) {
    SCOPED_TRACE(first);
    TestRoot root;
    WriteEarlierBuild(root);
    const std::string note = root.ReadFile("DaVadero/demomaps.ver");
    const std::vector<std::string> before = Listing(root);
    int built = 0;
    MapInstallResult result;
    {
      testing::FileSizeLimit medium(3000);
      result = InstallMapSet(root.Internal(), TwoFileSet("ostrel map build", 4, first, &built, 6000));
    }
    EXPECT_EQ(result.status, MapInstallStatus::kFailed);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(Listing(root), before) << "no temporary file left";
    EXPECT_EQ(root.ReadFile("DaVadero/demomaps.ver"), note);
    for (const char* name : {"basemap.vkx", "detail00.imi", "detail01.imi", "detail02.imi"}) {
      EXPECT_EQ(root.ReadFile(fs::path("DaVadero") / name), std::string("built ") + name);
    }
  }
}

// A file made on the disk (a large set's container) is moved into place
// from its temporary folder and noted with its own size and CRC-32, beside
// a file given as bytes; a spooled file that is not there fails the install
// with the old set and no temporary file left.
TEST(MapInstall, ASpooledFileIsMovedIntoPlaceAndNotedLikeBytes) {
  TestRoot root;
  WriteEarlierBuild(root);
  const fs::path spooled = root.Path() / "spool.tmp";
  const std::string detail(300000, 'S');
  root.WriteFile("spool.tmp", detail);
  MapSetInstall install;
  install.kind = "ostrel map build";
  install.version = 4;
  install.names = {"basemap.vkx", "detail00.imi"};
  install.buildFiles = [&] {
    return std::vector<mapwrite::MapSetFile>{{"basemap.vkx", "base", {}}, {"detail00.imi", {}, spooled}};
  };
  const MapInstallResult result = InstallMapSet(root.Internal(), install);
  ASSERT_EQ(result.status, MapInstallStatus::kInstalled) << result.message;
  EXPECT_EQ(root.ReadFile("DaVadero/detail00.imi"), detail);
  EXPECT_EQ(root.ReadFile("DaVadero/basemap.vkx"), "base");
  EXPECT_FALSE(fs::exists(spooled)) << "moved, not copied";
  EXPECT_EQ(root.ReadFile("DaVadero/demomaps.ver"),
            "ostrel map build 4\n" + NoteLine("basemap.vkx", "base") + NoteLine("detail00.imi", detail));

  // Again, from a spooled file that is gone: nothing changes.
  const std::string noteBefore = root.ReadFile("DaVadero/demomaps.ver");
  install.version = 5;
  const MapInstallResult missing = InstallMapSet(root.Internal(), install);
  EXPECT_EQ(missing.status, MapInstallStatus::kFailed) << missing.message;
  EXPECT_NE(missing.message.find(spooled.string()), std::string::npos) << missing.message;
  EXPECT_EQ(root.ReadFile("DaVadero/demomaps.ver"), noteBefore);
  EXPECT_EQ(root.ReadFile("DaVadero/detail00.imi"), detail);
  EXPECT_EQ(Listing(root), (std::vector<std::string>{"basemap.vkx", "demomaps.ver", "detail00.imi"}));
}

}  // namespace ostrel::map_install
