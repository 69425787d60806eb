// Installs a map set that a desktop tool made into a device root's folder,
// so that the program never meets a half-written set and a user's own map
// is never overwritten.
//
// The tools know their own files by their note ("demomaps.ver" in the
// folder): its first line names the kind of set and its version, and each
// further line the name, size and CRC-32 of a file a tool wrote. A file
// under a name of the new set is replaced only when the note (or the list
// of files the tools wrote before the note existed) knows it; any other
// file under such a name is the user's, and then nothing is written at all,
// so that a user's base map never meets a tool's detail map. Files the note
// names that the new set no longer has are removed once the new set is in
// place (while they still are the tools' own). Nothing else in the folder
// is touched.
//
// Every file is written under a temporary name (the name and ".new": the
// note's protocol names them, and a later run removes them by it) with the
// tools' one write (desktop/common/part_files.h) and flushed to the disk
// first; only when all of them are written does the
// note name the old and the new files, and the temporary files are renamed
// over their names, then the note names the new files alone. A run that
// fails or is cut off while writing leaves the old set and its note as they
// were (its temporary files, the note's included, are removed, by it or by
// the next run).
//
// The note is outside input like any file of the root: it names files of
// its own folder only. A name with a path in it ("../x", "/x", "a/b"), "."
// or "..", or a control character is no file of the tools (the line is
// left out), and only plain files are the tools' own: a symbolic link or a
// folder under a name of the set is the user's, a linked note names
// nothing. So no note and no link makes the install read, write or remove
// a file outside the folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::mapwrite {

// The tools' note in a map folder.
inline constexpr char kMapSetNoteName[] = "demomaps.ver";

// A file of a set: its name in the folder and its bytes, or the temporary
// file that holds them (a large file made on the disk rather than in
// memory; bytes is then empty). The install moves a spooled file into
// place.
struct MapSetFile {
  std::string name;
  std::string bytes;
  std::filesystem::path spooled{};
};

struct MapSetInstall {
  // The note's first words for this kind of set (the tools' notes all start
  // with "ostrel "), and the set's version.
  std::string kind;
  int version = 0;
  // The files of the set, in the order they are written.
  std::vector<std::string> names;
  // Files the tools wrote before they kept a note: the tools' own under
  // that name whatever the note says.
  std::vector<MapSetFile> ownWithoutNote;
  // A set of the same kind and version that is whole and the tools' own is
  // left as it is (false: always written again).
  bool keepCurrent = true;
  // A set of another kind that is in place (the note names it and one of
  // its files is there, unchanged) is replaced (true) or left as it is
  // (false: kOtherSet): the demonstration set never replaces a map the
  // user built, while a build replaces the demonstration set.
  bool replaceOtherKinds = true;
  // Makes the files' bytes, one per name; called only when the set is
  // written.
  std::function<std::vector<std::string>()> build;
  // Or the files themselves, one per name in their order (bytes or
  // spooled); called instead of build when set.
  std::function<std::vector<MapSetFile>()> buildFiles;
};

enum class MapInstallStatus {
  kInstalled,   // the set was written
  kCurrent,     // the set in place is this one already: nothing written
  kForeignMap,  // a file the tools did not write is in the way: nothing written
  kOtherSet,    // a set of another kind is in place and is kept: nothing written
  kFailed,      // a file could not be read or written: the old set is left
};

struct [[nodiscard]] MapInstallResult {
  MapInstallStatus status = MapInstallStatus::kFailed;
  std::filesystem::path file;  // the foreign file, or the file that failed
  std::string message;         // what happened, for the user

  bool Ok() const {
    return status == MapInstallStatus::kInstalled || status == MapInstallStatus::kCurrent ||
           status == MapInstallStatus::kOtherSet;
  }
};

// What a note says: the kind and version of the set it names and the
// files the tools wrote, with their sizes and CRC-32s (several of one name
// while a set is replaced). Text that is not a note names nothing; a line
// that is not "NAME SIZE CRC" (a plain file name, a decimal size, eight or
// fewer hexadecimal digits, one blank between) is left out.
struct MapSetNote {
  struct File {
    std::string name;
    uint64_t size = 0;
    uint32_t crc = 0;
    bool operator==(const File&) const = default;
  };
  std::string kind;
  int version = 0;
  std::vector<File> files;
  bool operator==(const MapSetNote&) const = default;
};
MapSetNote ParseMapSetNote(std::string_view text);
// The note's text: its first line the kind and version, a line a file.
std::string MapSetNoteText(const MapSetNote& note);
// Whether a note may name the file: a plain name of a file in the note's
// folder (1 to 63 characters, no "/" or "\\", not "." or "..", no blank
// or control character).
bool IsNotedFileName(std::string_view name);

// Installs the set in the folder (which must exist).
MapInstallResult InstallMapSet(const std::filesystem::path& folder, const MapSetInstall& install);

}  // namespace ostrel::mapwrite
