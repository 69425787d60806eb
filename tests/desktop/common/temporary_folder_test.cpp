// The tools' temporary folder in an output root: made under a unique name,
// removed with the files named to it when its holder goes and when the tool
// is ended by a signal; a file it was not told of stays, and so does the
// folder then.
#include "desktop/common/temporary_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

void Write(const fs::path& path) { std::ofstream(path) << "bytes"; }

TEST(TemporaryFolder, GoesWithItsNamedFilesWhenItsHolderGoes) {
  testing::TestRoot root;
  std::string error;
  fs::path made;
  {
    std::unique_ptr<TemporaryFolder> folder = TemporaryFolder::Make(root.Path(), "map_build", error);
    ASSERT_NE(folder, nullptr) << error;
    made = folder->Path();
    EXPECT_EQ(made.parent_path(), root.Path());
    EXPECT_EQ(made.filename().string().rfind("map_build.", 0), 0u) << made;
    Write(folder->File("subfiles.tmp"));
    folder->File("never-written.tmp");
  }
  EXPECT_FALSE(fs::exists(made));

  // A file the folder was not told of is not its to remove.
  {
    std::unique_ptr<TemporaryFolder> folder = TemporaryFolder::Make(root.Path(), "map_build", error);
    ASSERT_NE(folder, nullptr) << error;
    made = folder->Path();
    Write(folder->File("subfiles.tmp"));
    Write(made / "someone-elses");
  }
  EXPECT_EQ(Entries(made), std::vector<std::string>{"someone-elses"});

  // A parent that is not there: the reason names it.
  EXPECT_EQ(TemporaryFolder::Make(root.Path() / "missing", "map_build", error), nullptr);
  EXPECT_NE(error.find((root.Path() / "missing").string()), std::string::npos) << error;
}

TEST(TemporaryFolder, GoesWithItsNamedFilesWhenTheToolIsEndedBySignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    testing::TestRoot root;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string error;
      std::unique_ptr<TemporaryFolder> folder = TemporaryFolder::Make(root.Path(), "map_build", error);
      if (!folder) _exit(2);
      Write(folder->File("nodes.tmp"));
      Write(folder->File("detail00.imi"));
      const char ready = 'r';
      if (write(pipeEnds[1], &ready, 1) != 1) _exit(3);
      raise(signal);
      _exit(4);  // not reached: the signal ends the child
    }
    close(pipeEnds[1]);
    char ready = 0;
    EXPECT_EQ(read(pipeEnds[0], &ready, 1), 1);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), signal);
    std::vector<std::string> left;
    for (const std::string& name : Entries(root.Path())) {
      if (name.rfind("map_build.", 0) == 0) left.push_back(name);
    }
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

}  // namespace
}  // namespace ostrel::desktop
