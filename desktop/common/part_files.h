// The one way the tools write what they make: under a temporary name beside
// its final one, put in place only when whole. The temporary name is OUT's
// own with a dot before it and ".part<process id>" after it
// (".a.gpkg.part4711.gpkg" for a.gpkg when the writer needs the
// extension): a run that is killed leaves only hidden names of that pattern
// beside OUT, and the next run for the same OUT removes those whose process
// is gone. A single file goes through PendingFile, files put in place
// together (a map set and its note) through PendingSet, a folder (the
// export's) through PendingFolder.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::desktop {

// The temporary name of OUT for this process, with the extension added.
std::filesystem::path PartPath(const std::filesystem::path& out, std::string_view extension = {});

// The process id in a file name of OUT's pattern (".<OUT's name>.part<id>",
// then nothing or a dot and anything); nothing for any other name.
std::optional<long> PartProcessOf(const std::filesystem::path& out, std::string_view name);

// Removes what earlier runs for OUT left beside it under its pattern, when
// their process is gone: a file, or a folder's files that `ownFile` accepts
// by name (the folder itself when that empties it). Anything else is left
// where it is. Returns the names removed.
std::vector<std::filesystem::path> RemoveStaleParts(
    const std::filesystem::path& out, const std::function<bool(const std::filesystem::path&)>& ownFile);

// Removes the plain files earlier runs for OUT left beside it under its
// pattern, when their process is gone (a link or a folder of such a name
// stays). A PendingFile does it for its file when it is made.
void RemoveStaleFiles(const std::filesystem::path& out);

// Removes a folder's files that `ownFile` accepts by name, and the folder
// when that empties it. False when anything else stays in it.
bool RemoveOwnFolder(const std::filesystem::path& folder,
                     const std::function<bool(const std::filesystem::path&)>& ownFile);

// Writes the bytes as a new file at the path and commits them to the disk:
// whatever stood under the name is removed first (a link, never what it
// points to; a folder stays, and the write fails), and the file is made
// anew, never through a link. The error number, 0 when written.
int WriteFileAnew(const std::filesystem::path& path, std::string_view bytes);
// The same for bytes made in pieces: `write` hands each piece to the
// function it is given, which says whether the piece reached the file, and
// says itself whether all went well.
using FilePieces = std::function<bool(const std::function<bool(std::string_view)>&)>;
int WriteFileAnew(const std::filesystem::path& path, const FilePieces& write);
// Commits a folder's entries (a rename in it) to the disk.
void CommitFolder(const std::filesystem::path& folder);

// One file written the way every tool writes its outputs: under its
// temporary name (PartPath), made anew (never through a name that is there:
// a link or a folder stays as it is), written whole and committed to the
// disk, then put in place in one step. What is not put in place goes when
// the holder goes; what a killed run for the same file left (a plain file
// of the pattern whose process is gone) is removed when one is made.
class PendingFile {
 public:
  enum class Placing {
    kNew,      // never over a file of the name: one that came meanwhile stays
    kReplace,  // over the old file of the name, whole or not at all
  };

  explicit PendingFile(std::filesystem::path out, std::string_view extension = {});
  // A file whose temporary name an older format of its folder fixed (a map
  // set's "NAME.new"): the caller removes what killed runs left under it.
  static std::unique_ptr<PendingFile> Named(std::filesystem::path out, std::filesystem::path part);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where to write: the temporary name.
  const std::filesystem::path& Path() const { return part_; }
  const std::filesystem::path& Out() const { return out_; }
  bool Placed() const { return placed_; }
  // The error number of the last step that failed (0 when none did).
  int ErrorNumber() const { return errorNumber_; }

  // Writes the bytes as a new file at Path() and commits them; false with
  // the reason ("cannot write OUT: ...") in `error`, and nothing left.
  bool Write(std::string_view bytes, std::string& error);
  bool Write(const FilePieces& write, std::string& error);
  // Moves a file made elsewhere (spooled in a temporary folder) to Path(),
  // copied where a rename cannot move it, and commits it; false with the
  // reason.
  bool Adopt(const std::filesystem::path& made, std::string& error);
  // Commits what another writer (GDAL, a job stream) made at Path(); false
  // with the reason.
  bool Commit(std::string& error);
  // Puts the file in place and commits the folder; false with the reason
  // (a file of the name there for kNew: "OUT exists (not replaced)").
  bool PutInPlace(Placing placing, std::string& error);

 private:
  // Tagged so that a call with an extension never reads as this one.
  struct FixedName {};
  PendingFile(FixedName, std::filesystem::path out, std::filesystem::path part);
  bool Fails(int number, const std::string& what, std::string& error);

  std::filesystem::path out_;
  std::filesystem::path part_;
  bool placed_ = false;
  int errorNumber_ = 0;
};

// Files written first, each under its temporary name, then put in place one
// after the other, in the order they were added: a failure while writing
// leaves every old file as it was; a failure while putting in place leaves
// the files before it new and the others old (the caller's record, such as
// a map set's note, says which files are its own meanwhile). Whatever is not
// put in place goes when the set goes.
class PendingSet {
 public:
  // A file of the set; it stays valid as long as the set.
  PendingFile& Add(std::filesystem::path out, std::string_view extension = {});
  PendingFile& AddNamed(std::filesystem::path out, std::filesystem::path part);
  // Every file put in place (replacing) in order and the folders committed;
  // false with the reason, `failed` naming the file that was not.
  bool PutInPlace(std::string& error, const PendingFile** failed = nullptr);
  size_t Size() const { return files_.size(); }

 private:
  std::vector<std::unique_ptr<PendingFile>> files_;
};

// A folder made under its temporary name (PartPath(OUT)) and put in place
// whole: over an old folder in one step where the file system can exchange
// two names (the old one then emptied of the files `ownFile` accepts by
// name, and removed when that empties it), else by two renames, the old
// folder put back when the second fails. A folder not put in place is
// emptied of its own files and removed (when that empties it) when the
// holder goes; what killed runs left under OUT's pattern is removed when
// one is made.
class PendingFolder {
 public:
  using OwnFile = std::function<bool(const std::filesystem::path&)>;
  PendingFolder(std::filesystem::path out, OwnFile ownFile);
  ~PendingFolder();
  PendingFolder(const PendingFolder&) = delete;
  PendingFolder& operator=(const PendingFolder&) = delete;

  const std::filesystem::path& Path() const { return part_; }
  // Makes the temporary folder; false with the reason.
  bool Make(std::string& error);
  // Puts the folder in place as OUT (kReplace: over the old folder, which
  // the caller has checked holds only its own files); false with the
  // reason, and OUT as it was.
  bool PutInPlace(PendingFile::Placing placing, std::string& error);

 private:
  std::filesystem::path out_;
  std::filesystem::path part_;
  OwnFile ownFile_;
  bool placed_ = false;
};

}  // namespace ostrel::desktop
