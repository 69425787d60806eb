// A tool's temporary folder inside the folder it writes (the output root):
// made under a unique name, and removed with the files the tool named to
// it on every way out: when the holder goes (a return or an exception that
// unwinds past it), and on SIGINT, SIGTERM or SIGHUP, where only the named
// files are removed, by calls that are safe in a signal handler. Nothing
// else is ever removed: a file the tool did not name stays, and then so
// does the folder.
//
// One folder at a time has the signals' care (a tool makes one).
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::desktop {

class TemporaryFolder {
 public:
  // "<parent>/<prefix>.XXXXXX"; null and the reason naming the folder
  // when it cannot be made.
  static std::unique_ptr<TemporaryFolder> Make(const std::filesystem::path& parent, const std::string& prefix,
                                               std::string& error);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of a file the tool will put here, named for removal (a plain
  // name; at most a few dozen names).
  std::filesystem::path File(const std::string& name);

 private:
  explicit TemporaryFolder(std::filesystem::path path);
  std::filesystem::path path_;
  std::vector<std::string> names_;
};

}  // namespace ostrel::desktop
