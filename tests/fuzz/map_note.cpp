// The tools' note of the maps they installed ("demomaps.ver",
// desktop/mapwrite/map_install.h), read from a root's maps folder as
// make_demo_root and map_build read it.
// Holds: the note names exactly the lines its own reading of the format
// (below, sharing no code with the reader) finds whole: a first line
// "ostrel ... VERSION" (1 to 9 digits), then "NAME SIZE CRC" with one
// blank between, a plain file name of the folder (1 to 63 characters, no
// "/" or "\", not "." or "..", no blank or control character), a decimal
// size of at most 19 digits and a CRC of 1 to 8 hexadecimal digits, LF
// ending a line and a CR before it dropped; written again it reads the
// same; and, installed over in a folder of a root with files beside it
// (the input as the folder's note, with the temporary names an earlier run
// cut off leaves), the install touches no file outside the folder,
// leaves no temporary file and ends with the set's files under their
// names. Seeds name files outside the folder with their sizes and CRC-32s.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mapwrite/map_install.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

namespace fs = std::filesystem;
using ostrel::fuzz::Check;
using ostrel::mapwrite::MapSetNote;

bool AllOf(std::string_view text, std::string_view allowed) {
  for (char c : text)
    if (allowed.find(c) == std::string_view::npos) return false;
  return true;
}

// The format read here, line by line.
MapSetNote OwnReading(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!text.empty() && text.back() != '\n') lines.push_back(line);
  for (std::string& l : lines)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  MapSetNote note;
  if (lines.empty() || lines[0].compare(0, 7, "ostrel ") != 0) return note;
  const std::string& head = lines[0];
  const std::string digits = head.substr(head.find_last_of(' ') + 1);
  if (digits.empty() || digits.size() > 9 || !AllOf(digits, "0123456789")) return note;
  note.kind = head.substr(0, head.size() - digits.size() - 1);
  note.version = std::stoi(digits);
  for (size_t k = 1; k < lines.size(); ++k) {
    std::vector<std::string> words;
    std::string word;
    for (char c : lines[k]) {
      if (c == ' ') {
        words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    words.push_back(word);
    if (words.size() != 3) continue;
    const std::string& name = words[0];
    bool plain = !name.empty() && name.size() <= 63 && name != "." && name != "..";
    for (unsigned char c : name) plain = plain && c > ' ' && c != 0x7F && c != '/' && c != '\\';
    if (!plain || words[1].empty() || words[1].size() > 19 || !AllOf(words[1], "0123456789") || words[2].empty() ||
        words[2].size() > 8 || !AllOf(words[2], "0123456789abcdefABCDEF"))
      continue;
    note.files.push_back({name, std::stoull(words[1]), uint32_t(std::stoul(words[2], nullptr, 16))});
  }
  return note;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Every entry under the place but inside the folder, with its bytes.
std::map<std::string, std::string> Outside(const fs::path& place, const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(place); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == folder) {
      it.disable_recursion_pending();
      continue;
    }
    files[it->path().string()] = it->is_regular_file() ? Read(it->path()) : "(folder)";
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = ostrel::fuzz::AsText(data, size);
  const MapSetNote note = ostrel::mapwrite::ParseMapSetNote(text);
  Check(note == OwnReading(text), "the note names exactly the lines it holds whole");
  for (const MapSetNote::File& file : note.files) {
    const fs::path joined = (fs::path("/maps") / file.name).lexically_normal();
    Check(joined.parent_path() == "/maps" && joined.filename() == file.name, "a name of a file in the folder");
  }
  if (!note.kind.empty()) {
    Check(ostrel::mapwrite::ParseMapSetNote(ostrel::mapwrite::MapSetNoteText(note)) == note, "written, it reads the same");
  }

  // The install over it: the files beside the maps' folder (in the root
  // and beside the root) as the seeds name them.
  // In memory where the system has a memory file system (the install
  // flushes every file it writes), removed at exit.
  static const fs::path place = [] {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    static const fs::path made = base / ("ostrel_fuzz_map_note_" + std::to_string(::getpid()));
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(made, ignored);
    });
    return made;
  }();
  const fs::path root = place / "root", folder = root / "DaVadero";
  std::error_code ignored;
  fs::remove_all(place, ignored);
  fs::create_directories(folder);
  Write(place / "beside.txt", "beside the root");
  Write(place / "beside.txt.new", "beside the root, new");
  Write(root / "in_root.txt", "in the root");
  Write(root / "in_root.txt.new", "in the root, new");
  Write(root / "MEMORY.DAT", "settings");
  // What a run cut off leaves in the folder.
  Write(folder / "basemap.vkx.new", "half");
  Write(folder / "demomaps.ver.new", "half a note");
  Write(folder / "demomaps.ver", text);
  const auto before = Outside(place, folder);

  ostrel::mapwrite::MapSetInstall install;
  install.kind = "ostrel map build";
  install.version = 1;
  install.keepCurrent = false;
  install.names = {"basemap.vkx", "detail00.imi"};
  install.build = [] { return std::vector<std::string>{"base map", "detail maps"}; };
  const ostrel::mapwrite::MapInstallResult result = ostrel::mapwrite::InstallMapSet(folder, install);
  Check(Outside(place, folder) == before, "nothing outside the folder touched");
  Check(result.status == ostrel::mapwrite::MapInstallStatus::kInstalled, "the set installed in a folder of none");
  Check(Read(folder / "basemap.vkx") == "base map" && Read(folder / "detail00.imi") == "detail maps",
        "the set's files under their names");
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    Check(name.size() < 4 || name.compare(name.size() - 4, 4, ".new") != 0, "no temporary file left");
  }
  return 0;
}
