// The survey's small text files on the internal memory ("ctrlpnt.dat" and
// "sitedesc.dat"; they may come from a PC): their bytes read with a bound,
// a cursor that takes fixed-size fields off the lines, and the save through a
// temporary file that takes the old file's place only once it is written
// whole (the screens show the file-error box when it is not).
//
// GUI thread only.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/storage/storage_files.h"

namespace ostrel {

// At most the first `most` bytes of the file on the internal memory; nothing
// when it does not open.
std::optional<std::string> ReadSurveyFile(std::string_view name, size_t most);

// Takes fields off the lines of a file's bytes. A line ends with CR (an LF
// right after it belongs to the same line end) or with a lone LF, as a file
// edited on a PC may have it.
class SurveyTextCursor {
 public:
  enum class End { kLine, kBlank, kFull, kFile };
  struct Field {
    std::string_view text;
    End end;
  };

  explicit SurveyTextCursor(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  // Up to `most` characters, ended by a line end (taken with it), by a blank
  // when stopAtBlank (taken, not kept), by the end of the bytes, or by `most`
  // characters read (kFull: the next character stays for the next field).
  Field Take(size_t most, bool stopAtBlank);

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Writes the lines, each followed by CR LF, into `temporary` on the internal
// memory and puts it in the place of `name`. The first failing write stops
// the output. Returns kStorageOk, or the failure: the storage error of the
// create, write or close, or kStorageCreateFailed when the replace failed.
// On failure `name` is untouched and the temporary file removed.
StorageError WriteSurveyFile(std::string_view name, std::string_view temporary,
                             const std::vector<std::string>& lines);

// Test seam: the write every line goes through (null: StorageWrite).
using SurveyFileWrite = StorageError (*)(StorageFile* file, const void* data, size_t n);
void SetSurveyFileWriteForTesting(SurveyFileWrite write);

}  // namespace ostrel
