// The one way a tool writes a file: under its temporary name, put in place
// whole; a new file never over one that is there (nor one that came while
// it was written), a replacement whole; nothing left when it is not put in
// place; a killed run's leftovers of the same file removed, anything else
// of such a name kept.
#include "desktop/common/part_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace part_files_test
}  // namespace ostrel::desktop
