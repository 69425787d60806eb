// The files of an XMODEM transfer. A download reads the named file. An
// upload writes a temporary file next to the target ("name.$$$", a name the
// PC can never give, since its file names take no '$'; "name.$01" and on when
// a file of that name is there already, which is left alone) that
// replaces the target only when it is complete (committed to the medium,
// renamed, the folder entry committed), and is deleted otherwise, so an
// interrupted upload leaves neither a partial file nor a damaged old one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/storage/storage_files.h"

namespace ostrel {

// True for a name that may be combined with the storage root (a plain file
// name: no separators, "..", drive letters or control characters).
bool IsXmodemFileName(std::string_view name, int root);

// The file to send and its size; null when it does not open.
StorageFile* OpenXmodemSource(std::string_view name, int root, uint32_t& size);

class XmodemUpload {
 public:
  // The temporary file of an upload to name: the first choice (n = 0) and
  // the ones taken while it exists (n = 1..99).
  static std::string TemporaryName(std::string_view name, int n = 0);

  XmodemUpload(std::string_view name, int root);
  ~XmodemUpload();  // discards an upload not committed
  XmodemUpload(const XmodemUpload&) = delete;
  XmodemUpload& operator=(const XmodemUpload&) = delete;

  // Creates the temporary file under the first of its names that no file
  // has; false when it cannot be created.
  bool Open();
  // Appends n bytes; false when they were not all written.
  bool Append(const uint8_t* bytes, size_t n);
  // Closes the temporary file and renames it over the target; false (and the
  // temporary file deleted) when any step fails.
  bool Commit();
  // Closes and deletes the temporary file.
  void Discard();

 private:
  std::string name_;
  std::string temporary_;
  int root_;
  StorageFile* file_ = nullptr;
  bool open_ = false;
};

}  // namespace ostrel
