// The one way a tool writes a file: under its temporary name, put in place
// whole; a new file never over one that is there (nor one that came while
// it was written), a replacement whole; nothing left when it is not put in
// place; a killed run's leftovers of the same file removed, anything else
// of such a name kept. A set of files, and a folder, put in place the same
// way: a failure part-way leaves what was there.
#include "desktop/common/part_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace part_files_test {

namespace fs = std::filesystem;
using testing::TestRoot;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PendingFileTest, ANewFileNeverGoesOverOneThatIsThere) {
  TestRoot root;
  const fs::path out = root.Path() / "out.gpx";
  std::string error;
  {
    PendingFile file(out);
    EXPECT_EQ(file.Path(), root.Path() / (".out.gpx.part" + std::to_string(getpid())));
    ASSERT_TRUE(file.Write("first", error)) << error;
    // Another writer's file of the name comes meanwhile.
    root.WriteFile("out.gpx", "theirs");
    EXPECT_FALSE(file.PutInPlace(PendingFile::Placing::kNew, error));
    EXPECT_EQ(error, out.string() + " exists (not replaced)");
  }
  EXPECT_EQ(Read(out), "theirs");
  EXPECT_FALSE(fs::exists(root.Path() / (".out.gpx.part" + std::to_string(getpid())))) << "not put in place: gone";
  {
    PendingFile file(out);
    ASSERT_TRUE(file.Write("second", error)) << error;
    ASSERT_TRUE(file.PutInPlace(PendingFile::Placing::kReplace, error)) << error;
  }
  EXPECT_EQ(Read(out), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(root.Path()), fs::directory_iterator()), 2) << "DaVadero and out.gpx";
}

TEST(PendingFileTest, AKilledRunsLeftoversGoAndNothingElse) {
  TestRoot root;
  const fs::path out = root.Path() / "a.obs";
  // No process has a number this large (the kernel's are at most 2^22).
  root.WriteFile(".a.obs.part99999999", "a killed run's");
  root.WriteFile(".b.obs.part99999999", "another file's");
  root.WriteFile(".a.obs.part" + std::to_string(getppid()), "a running process's");
  root.WriteFile("mine.txt", "the user's");
  fs::create_symlink(root.Path() / "mine.txt", root.Path() / ".a.obs.part99999998");
  fs::create_directory(root.Path() / ".a.obs.part99999997");
  std::string error;
  PendingFile file(out);
  EXPECT_FALSE(fs::exists(root.Path() / ".a.obs.part99999999"));
  for (const char* kept : {".b.obs.part99999999", ".a.obs.part99999998", ".a.obs.part99999997", "mine.txt"}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(root.Path() / kept))) << kept;
  }
  EXPECT_TRUE(fs::exists(root.Path() / (".a.obs.part" + std::to_string(getppid()))));
  // A link at the temporary name is not written through.
  fs::create_symlink(root.Path() / "mine.txt", file.Path());
  ASSERT_TRUE(file.Write("made", error)) << error;
  EXPECT_EQ(Read(root.Path() / "mine.txt"), "the user's");
  EXPECT_FALSE(fs::is_symlink(file.Path()));
}

TEST(PendingFileTest, AWriteThatCannotBeMadeNamesTheFileAndLeavesNothing) {
  TestRoot root;
  std::string error;
  PendingFile file(root.Path() / "no" / "such" / "out.csv");
  EXPECT_FALSE(file.Write("x", error));
  EXPECT_EQ(error.rfind("cannot write " + (root.Path() / "no" / "such" / "out.csv").string() + ": ", 0), 0u) << error;
  EXPECT_EQ(error.find(".part"), std::string::npos) << error;
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Three files of a set, the old ones in place, under their ".new" names.
struct SetOfThree {
  TestRoot root;
  fs::path folder = root.Internal();
  SetOfThree() {
    for (const char* name : {"a.map", "b.map", "c.map"}) root.WriteFile(fs::path("DaVadero") / name, "old");
  }
  PendingFile& Add(PendingSet& set, const char* name) {
    return set.AddNamed(folder / name, folder / (std::string(name) + ".new"));
  }
};

// A file that cannot be written part-way through the set: nothing is put in
// place, every old file stays, and no temporary file of the set is left.
TEST(PendingSetTest, AFailureWhileWritingLeavesEveryOldFile) {
  SetOfThree three;
  // Something not the set's stands at the third temporary name.
  three.root.WriteFile("DaVadero/c.map.new/keep.txt", "the user's");
  std::string error;
  {
    PendingSet set;
    ASSERT_TRUE(three.Add(set, "a.map").Write("new", error)) << error;
    ASSERT_TRUE(three.Add(set, "b.map").Write("new", error)) << error;
    PendingFile& third = three.Add(set, "c.map");
    EXPECT_FALSE(third.Write("new", error));
    EXPECT_EQ(error.rfind("cannot write " + (three.folder / "c.map").string() + ": ", 0), 0u) << error;
    EXPECT_NE(third.ErrorNumber(), 0);
  }
  for (const char* name : {"a.map", "b.map", "c.map"}) EXPECT_EQ(Read(three.folder / name), "old") << name;
  EXPECT_EQ(Listing(three.folder), (std::vector<std::string>{"a.map", "b.map", "c.map", "c.map.new"}));
  EXPECT_EQ(Read(three.folder / "c.map.new" / "keep.txt"), "the user's");
}

// A file that cannot be put in place part-way through: those before it are
// new, it and those after it old, and their temporary files go with the set.
TEST(PendingSetTest, AFailureWhilePuttingInPlaceLeavesTheRestAsTheyWere) {
  SetOfThree three;
  std::string error;
  {
    PendingSet set;
    for (const char* name : {"a.map", "b.map", "c.map"}) ASSERT_TRUE(three.Add(set, name).Write("new", error)) << error;
    // A folder of the user's comes at the second name meanwhile.
    fs::remove(three.folder / "b.map");
    three.root.WriteFile("DaVadero/b.map/keep.txt", "the user's");
    const PendingFile* failed = nullptr;
    EXPECT_FALSE(set.PutInPlace(error, &failed));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->Out(), three.folder / "b.map");
    EXPECT_EQ(error.rfind("cannot put " + (three.folder / "b.map").string() + " in place: ", 0), 0u) << error;
  }
  EXPECT_EQ(Read(three.folder / "a.map"), "new");
  EXPECT_EQ(Read(three.folder / "b.map" / "keep.txt"), "the user's");
  EXPECT_EQ(Read(three.folder / "c.map"), "old");
  EXPECT_EQ(Listing(three.folder), (std::vector<std::string>{"a.map", "b.map", "c.map"}));
}

// A file made elsewhere is moved to the temporary name (not copied), and
// the set puts every file in place.
TEST(PendingSetTest, AFileMadeElsewhereIsMovedAndTheWholeSetPutInPlace) {
  SetOfThree three;
  three.root.WriteFile("spool/big.tmp", std::string(100000, 'S'));
  std::string error;
  {
    PendingSet set;
    ASSERT_TRUE(three.Add(set, "a.map").Write("new", error)) << error;
    ASSERT_TRUE(three.Add(set, "b.map").Adopt(three.root.Path() / "spool" / "big.tmp", error)) << error;
    EXPECT_FALSE(fs::exists(three.root.Path() / "spool" / "big.tmp"));
    ASSERT_TRUE(set.PutInPlace(error)) << error;
    EXPECT_FALSE(three.Add(set, "c.map").Adopt(three.root.Path() / "spool" / "gone.tmp", error));
    EXPECT_NE(error.find((three.folder / "c.map").string()), std::string::npos) << error;
  }
  EXPECT_EQ(Read(three.folder / "a.map"), "new");
  EXPECT_EQ(Read(three.folder / "b.map"), std::string(100000, 'S'));
  EXPECT_EQ(Read(three.folder / "c.map"), "old");
  EXPECT_EQ(Listing(three.folder), (std::vector<std::string>{"a.map", "b.map", "c.map"}));
}

bool IsCsv(const fs::path& name) { return name.extension() == ".csv"; }

// A folder replaces the old one whole, its old files gone; a folder not put
// in place (refused over one that is there, or given up) goes, unless it
// holds something not its own.
TEST(PendingFolderTest, AFolderReplacesTheOldOneWholeOrLeavesIt) {
  TestRoot root;
  const fs::path out = root.Path() / "layers";
  root.WriteFile("layers/old.csv", "old");
  root.WriteFile("layers/kept.csv", "old");
  std::string error;
  {
    PendingFolder folder(out, IsCsv);
    EXPECT_EQ(folder.Path(), root.Path() / (".layers.part" + std::to_string(getpid())));
    ASSERT_TRUE(folder.Make(error)) << error;
    root.WriteFile(folder.Path().lexically_relative(root.Path()) / "kept.csv", "new");
    EXPECT_FALSE(folder.PutInPlace(PendingFile::Placing::kNew, error)) << "over a folder that is there";
    EXPECT_EQ(error.rfind("cannot put " + out.string() + " in place: ", 0), 0u) << error;
  }
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"kept.csv", "old.csv"}));
  EXPECT_EQ(Listing(root.Path()), (std::vector<std::string>{"DaVadero", "layers"})) << "the refused folder is gone";
  {
    PendingFolder folder(out, IsCsv);
    ASSERT_TRUE(folder.Make(error)) << error;
    root.WriteFile(folder.Path().lexically_relative(root.Path()) / "kept.csv", "new");
    ASSERT_TRUE(folder.PutInPlace(PendingFile::Placing::kReplace, error)) << error;
  }
  EXPECT_EQ(Listing(out), (std::vector<std::string>{"kept.csv"}));
  EXPECT_EQ(Read(out / "kept.csv"), "new");
  EXPECT_EQ(Listing(root.Path()), (std::vector<std::string>{"DaVadero", "layers"})) << "the old folder is gone";
  {
    PendingFolder folder(root.Path() / "other", IsCsv);
    ASSERT_TRUE(folder.Make(error)) << error;
    root.WriteFile(folder.Path().lexically_relative(root.Path()) / "a.csv", "given up");
    root.WriteFile(folder.Path().lexically_relative(root.Path()) / "notes.txt", "the user's");
  }
  const fs::path left = root.Path() / (".other.part" + std::to_string(getpid()));
  EXPECT_EQ(Listing(left), (std::vector<std::string>{"notes.txt"})) << "only its own files go";
}

}  // namespace part_files_test
}  // namespace ostrel::desktop
