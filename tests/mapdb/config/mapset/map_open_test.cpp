/*
 * Checks how the base map and the detail map are found, opened and recorded. The tests put written
 * containers on root 0 (internal) or root 2 (the card), record a choice in the settings, and then
 * open: the base map goes to slot 0 and the detail map to slot 1. When a recorded file is missing,
 * the open searches for another and writes the one it used back to the settings. Settings and
 * slots outlive a single open, so a test that opens twice closes the containers and records its
 * choice again where needed. The last two tests cover the file scans, whose lists go by name and
 * are indexed across both roots.
 */
#include <gtest/gtest.h>

#include "desktop/mapwrite/icon_set_writer.h"
#include "frame/storage/file_list.h"
#include "mapdb/config/mapset/map_containers.h"
#include "mapdb/containers/map_file_lists.h"
#include "tests/mapdb/container_fixture.h"

namespace ostrel {
namespace {

using ostrel::mapwrite::ContainerWriter;
using ostrel::mapwrite::IconSetWriter;

std::string BaseWithMeta() {
  return mapwrite::ContainerWriter().Add("meta.cfg", "m").Add("bbmp4bit.ics", mapwrite::IconSetWriter().Bytes()).Bytes();
}
// Has neither meta.cfg nor an icon set: accepted as a base map from root 0, refused from root 2.
std::string PlainBase() { return mapwrite::ContainerWriter().Add("lay_info.ini", "l").Bytes(); }
std::string Detail() {
  return mapwrite::ContainerWriter().Add("add_maps.cfg", "a").Add("bmp4bit.ics", mapwrite::IconSetWriter().Bytes()).Bytes();
}

class MapOpenTest : public ContainerFixture {
 protected:
  void Choose(int root, const std::string& name) {
    WriteSetting(setting::BaseMapChoice, int32_t(root));
    WriteSettingText(setting::BaseMapFile, name);
  }
};

TEST_F(MapOpenTest, TheRecordedBaseMapOpensWithItsDirectory) {
  Put(2, "roads.vkx", BaseWithMeta());
  Choose(2, "roads.vkx");
  EXPECT_TRUE(OpenMapContainers());
  EXPECT_TRUE(GetContainerFileState(0).open);
  EXPECT_EQ(GetContainerFileState(0).size, BaseWithMeta().size());
  EXPECT_TRUE(ContainerHasSubfile(0, "META.CFG"));
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "roads.vkx");
}

TEST_F(MapOpenTest, AMissingBaseMapFallsBackAndRecordsTheFileUsed) {
  Choose(0, "gone.vkx");
  Put(2, "basemap.img", BaseWithMeta());
  EXPECT_TRUE(OpenBaseMapContainer());
  EXPECT_EQ(ReadSetting(setting::BaseMapChoice), 2);
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "basemap.img");
  CloseMapContainers();
  // With the card in place, basemap.img on root 2 would still be there to find. The choice is
  // written again because the first open replaced it.
  root_.RemoveCard();
  Choose(0, "gone.vkx");
  Put(0, "basemap.vkx", PlainBase());
  EXPECT_TRUE(OpenBaseMapContainer());
  EXPECT_EQ(ReadSetting(setting::BaseMapChoice), 0);
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "basemap.vkx");
}

// A search that finds no base map at all keeps the recorded choice (rather
// than recording "basemap.img" on the internal storage): the card that
// holds the chosen map was only out at this start, and with it back the
// next start opens that map again.
TEST_F(MapOpenTest, AFailedOpenKeepsTheUsersChoice) {
  Choose(2, "mine.vkx");  // the card holding it is missing at boot
  root_.RemoveCard();
  EXPECT_FALSE(OpenMapContainers());
  EXPECT_FALSE(GetContainerFileState(0).open);
  EXPECT_EQ(ReadSetting(setting::BaseMapChoice), 2);
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "mine.vkx");

  root_.AddCard();
  Put(2, "mine.vkx", BaseWithMeta());
  Put(0, "basemap.img", BaseWithMeta());  // what the search would have recorded
  EXPECT_TRUE(OpenMapContainers());
  EXPECT_EQ(ReadSetting(setting::BaseMapChoice), 2);
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "mine.vkx") << "the chosen map again";
}

// The chosen file exists on the card, so the fallback here comes from its contents and not from a
// missing file.
TEST_F(MapOpenTest, ACardBaseWithoutMetaIsRejectedOnceForTheInternalDefault) {
  Put(2, "basemap.img", PlainBase());
  Put(0, "basemap.vkx", BaseWithMeta());
  Choose(2, "basemap.img");
  EXPECT_TRUE(OpenBaseMapContainer());
  EXPECT_EQ(ReadSetting(setting::BaseMapChoice), 0);
  EXPECT_EQ(ReadSettingText(setting::BaseMapFile), "basemap.vkx");
}

TEST_F(MapOpenTest, NamesFromOutsideMustBePlainMapNames) {
  // These cover parent and drive paths, a subdirectory, a foreign extension, an eleven-character
  // stem, a double dot and an empty stem.
  for (const char* bad : {"..\\x.vkx", "a:b.vkx", "sub/x.vkx", "x.txt", "toolongname.vkx", "x..vkx", ".vkx"}) {
    EXPECT_FALSE(IsPlainMapFileName(bad, {".vkx", ".img"})) << bad;
  }
  EXPECT_TRUE(IsPlainMapFileName("BASEMAP.VKX", {".vkx", ".img"}));
  // The file exists and is a good base container, so the refusal below must come from the name.
  root_.WriteFile("other.vkx", BaseWithMeta());  // outside the roots
  Choose(0, "..\\other.vkx");
  EXPECT_FALSE(OpenBaseMapContainer());
}

TEST_F(MapOpenTest, TheDetailMapNeedsItsConfigAndIconSet) {
  Put(0, "basemap.vkx", PlainBase());
  Put(0, "detail00.imi", Detail());
  EXPECT_TRUE(OpenMapContainers());
  EXPECT_TRUE(GetContainerFileState(1).open);
  CloseMapContainers();
  // The same file without its icon set: the open as a whole still succeeds on the base map, and
  // slot 1 alone shows the refusal.
  Put(0, "detail00.imi", mapwrite::ContainerWriter().Add("add_maps.cfg", "a").Bytes());
  EXPECT_TRUE(OpenMapContainers());
  EXPECT_FALSE(GetContainerFileState(1).open);
}

TEST_F(MapOpenTest, TheNoDetailMarkerOpensOnlyTheBase) {
  Put(0, "basemap.vkx", PlainBase());
  // A usable detail map is present, so the closed slot 1 is the work of the marker name.
  Put(0, "detail00.imi", Detail());
  WriteSettingText(setting::DetailMapFile, "invalidX.img");
  EXPECT_TRUE(OpenMapContainers());
  EXPECT_FALSE(GetContainerFileState(1).open);
}

TEST_F(MapOpenTest, AMissingDetailMapTakesTheFirstListedFile) {
  Put(0, "basemap.vkx", PlainBase());
  Put(2, "city.imi", Detail());
  WriteSettingText(setting::DetailMapFile, "gone.imi");
  // The fallback picks from the scanned list, so the scan has to run before the open.
  ScanDetailMapFiles();
  EXPECT_TRUE(OpenMapContainers());
  EXPECT_TRUE(GetContainerFileState(1).open);
  EXPECT_EQ(ReadSettingText(setting::DetailMapFile), "city.imi");
  EXPECT_EQ(ReadSetting(setting::DetailMapChoice), 2);
}

TEST_F(MapOpenTest, ValidationOpensReadsAndClosesTheCandidate) {
  Put(2, "cand.vkx", BaseWithMeta());
  Put(2, "junk.vkx", "not a container");
  // The result is 0 for a usable container and 1 for a refused one. The first argument decides
  // whether a missing subfile counts: cand.vkx has no add_maps.cfg, which gives 1 with true and 0
  // with false.
  EXPECT_EQ(ValidateMapContainer(true, "meta.cfg", "cand.vkx", 2), 0);
  EXPECT_EQ(ValidateMapContainer(true, "add_maps.cfg", "cand.vkx", 2), 1);
  EXPECT_EQ(ValidateMapContainer(false, "add_maps.cfg", "cand.vkx", 2), 0);
  EXPECT_EQ(ValidateMapContainer(false, "", "junk.vkx", 2), 1);
  EXPECT_EQ(ValidateMapContainer(false, "", "none.vkx", 2), 1);
  EXPECT_FALSE(GetContainerFileState(0).open);
}

TEST_F(ContainerFixture, DetailScanDropsBaseMapsAndKeepsThePerRootTable) {
  Put(0, "BASEMAP.IMI", "x");
  Put(0, "ROADS.IMI", "x");
  Put(2, "city.imi", "x");
  Put(2, "notes.txt", "x");
  // BASEMAP.IMI leaves the list but becomes the default base name, and notes.txt has the wrong
  // extension. That leaves ROADS.IMI at index 0 and city.imi at index 1.
  EXPECT_EQ(ScanDetailMapFiles(), 2);
  EXPECT_EQ(DefaultBaseMapName(), "BASEMAP.IMI");
  int count = 0, first = 0;
  EXPECT_TRUE(GetDetailMapFilesOnRoot(2, count, first));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(GetDetailMapFilesOnRoot(0, count, first));  // root 0 reports the whole list
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, 0);
  FileListEntry entry{};
  ASSERT_TRUE(GetDetailMapFileEntry(1, entry));
  EXPECT_STREQ(entry.name, "city.imi");
  EXPECT_EQ(entry.root, 2);
}

TEST_F(ContainerFixture, BaseScanListsVkxFilesOnBothRoots) {
  Put(0, "a.VKX", "x");
  Put(2, "b.vkx", "x");
  Put(2, "c.vkx", "x");
  EXPECT_EQ(ScanBaseMapFiles(), 3);
  EXPECT_EQ(GetBaseMapFileCount(), 3);
  int count = 0, first = 0;
  EXPECT_TRUE(GetBaseMapFilesOnRoot(2, count, first));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(GetBaseMapFilesOnRoot(1, count, first));
  FileListEntry entry{};
  // A marker value: index 3 is past the last entry, 2, and the failed call must leave the entry as
  // it was.
  entry.size = 77;
  EXPECT_FALSE(GetBaseMapFileEntry(3, entry));
  EXPECT_EQ(entry.size, 77u);
}

}  // namespace
}  // namespace ostrel
