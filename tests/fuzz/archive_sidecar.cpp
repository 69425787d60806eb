// The archive bits' sidecar file (".ostrel-archive") as found in a folder of
// the storage, perhaps edited or damaged: the attributes of the folder's files
// read through it, then one file's archive bit cleared, which rewrites it.
//
// Input: a steering byte (the file whose bit is cleared, modulo four: the
// fourth clears none), then the sidecar's text, in which "@0", "@1" and "@2"
// stand for the current stamps of the folder's three files (so that lines
// can match them).
//
// The target's own reading of the sidecar: lines end at LF (the last may
// lack it); a line is a stamp of four fields separated by single blanks, a
// blank and a file name (the rest of the line, blanks included); any other
// line is damaged and says nothing. It holds that
// - a file's archive bit reads clear exactly when the line naming it holds
//   its current stamp (a file named on two lines is left open);
// - clearing a file's bit succeeds; afterwards its bit reads clear and every
//   other file's bit as before; the sidecar then names the file on exactly
//   one line, keeps every well-formed line of another file that exists, in
//   order, and holds nothing else but well-formed lines of files that exist
//   (every line of the rewritten file is looked at as it lies on disk, so a
//   damaged line left there is seen); no temporary file is left in the
//   folder.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/storage/dos_attributes.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel;

constexpr const char* kFiles[] = {"SITE.QVJ", "TWO WORDS.TXT", "NOTES"};
constexpr size_t kFileCount = std::size(kFiles);

struct Line {
  std::string stamp;
  std::string name;
  bool operator==(const Line&) const = default;
};

fs::path Folder() { return fuzz::World().Internal() / "ARCHIVE"; }
fs::path Sidecar() { return Folder() / std::string(storage::kArchiveSidecarName); }

std::string Stamp(const fs::path& path) {
  struct stat info {};
  fuzz::Check(stat(path.c_str(), &info) == 0, "the folder's files are there");
  return std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) +
         " " + std::to_string(info.st_mtim.tv_nsec);
}

// Every line of a sidecar text, damaged ones included.
std::vector<std::string> RawLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// A line's stamp and name; false for a damaged line.
bool ParseLine(const std::string& line, Line& out) {
  size_t cut = 0;
  for (int field = 0; field < 4; ++field) {
    const size_t blank = line.find(' ', cut);
    if (blank == std::string::npos) return false;
    cut = blank + 1;
  }
  if (cut >= line.size()) return false;
  out = {line.substr(0, cut - 1), line.substr(cut)};
  return true;
}

// The well-formed lines of a sidecar text.
std::vector<Line> Lines(const std::string& text) {
  std::vector<Line> lines;
  Line line;
  for (const std::string& raw : RawLines(text))
    if (ParseLine(raw, line)) lines.push_back(line);
  return lines;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ArchiveSet(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return (storage::DosAttributes(path, info) & storage::kAttributeArchive) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    storage::UseArchiveSidecarForTesting(true);
    fs::create_directories(Folder());
    for (const char* name : kFiles) std::ofstream(Folder() / name) << "contents of " << name;
    return true;
  }();
  (void)ready;
  fuzz::InputCursor in(data, size);
  const size_t cleared = in.Byte() % (kFileCount + 1);
  std::string text(in.Rest());
  for (size_t k = 0; k < kFileCount; ++k) {
    const std::string token = "@" + std::to_string(k);
    const std::string stamp = Stamp(Folder() / kFiles[k]);
    for (size_t at = 0; (at = text.find(token, at)) != std::string::npos; at += stamp.size())
      text.replace(at, token.size(), stamp);
  }
  std::ofstream(Sidecar(), std::ios::binary | std::ios::trunc) << text;

  const std::vector<Line> before = Lines(text);
  bool archiveBefore[kFileCount];
  for (size_t k = 0; k < kFileCount; ++k) {
    const fs::path path = Folder() / kFiles[k];
    archiveBefore[k] = ArchiveSet(path);
    int named = 0;
    bool current = false;
    for (const Line& line : before) {
      if (line.name != kFiles[k]) continue;
      ++named;
      current = line.stamp == Stamp(path);
    }
    if (named <= 1) {
      fuzz::Check(archiveBefore[k] == !current, "a file's bit reads clear exactly when its line holds its stamp");
    }
  }
  if (cleared == kFileCount) return 0;

  const fs::path target = Folder() / kFiles[cleared];
  fuzz::Check(storage::ClearArchiveBit(target), "clearing a file's bit succeeds");
  fuzz::Check(!ArchiveSet(target), "a cleared bit reads clear");
  for (size_t k = 0; k < kFileCount; ++k) {
    if (k != cleared) fuzz::Check(ArchiveSet(Folder() / kFiles[k]) == archiveBefore[k], "other files' bits stay");
  }
  // The rewritten sidecar read line by line as it lies on disk, not through
  // the well-formed-lines filter: a damaged line left in it is seen.
  std::vector<Line> after;
  int named = 0;
  for (const std::string& raw : RawLines(ReadText(Sidecar()))) {
    Line line;
    fuzz::Check(ParseLine(raw, line), "the rewritten sidecar holds no damaged line");
    std::error_code error;
    fuzz::Check(fs::exists(Folder() / line.name, error), "the sidecar names files that exist");
    if (line.name == kFiles[cleared]) ++named;
    after.push_back(line);
  }
  size_t kept = 0;
  fuzz::Check(named == 1, "the sidecar names the cleared file once");
  for (const Line& line : before) {
    std::error_code error;
    if (line.name == kFiles[cleared] || !fs::exists(Folder() / line.name, error)) continue;
    while (kept < after.size() && !(after[kept] == line)) ++kept;
    fuzz::Check(kept < after.size(), "every line of another file that exists is kept, in order");
    ++kept;
  }
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(Folder())) names.push_back(e.path().filename().string());
  fuzz::Check(names.size() == kFileCount + 1, "no temporary file is left beside the sidecar");
  return 0;
}
