/*
 * Reads small text files whole, cuts them into fields and saves them by way of a temporary file.
 * ReadSurveyFile supplies the bytes and SurveyTextCursor walks over them, returning views into
 * those bytes, so the string must outlive the cursor and its fields. WriteSurveyFile sends each
 * line through WriteLine, where a test can swap the write function.
 */
#include "gis/survey/survey_text_file.h"

#include "frame/storage/storage_paths.h"

namespace ostrel {
namespace {

SurveyFileWrite& WriteSeam() {
  static SurveyFileWrite write = nullptr;
  return write;
}

StorageError WriteLine(StorageFile* file, const std::string& line) {
  const std::string bytes = line + "\r\n";
  SurveyFileWrite write = WriteSeam() ? WriteSeam() : &StorageWrite;
  return write(file, bytes.data(), bytes.size());
}

}  // namespace

std::optional<std::string> ReadSurveyFile(std::string_view name, size_t most) {
  StorageFile* file = StorageOpenRead(name, kStorageRootInternal);
  if (!file) return std::nullopt;
  std::string bytes(most, '\0');
  // Shrinks the buffer to the count that StorageRead returned.
  bytes.resize(StorageRead(file, bytes.data(), most));
  StorageClose(file);
  return bytes;
}

SurveyTextCursor::Field SurveyTextCursor::Take(size_t most, bool stopAtBlank) {
  const size_t start = at_;
  while (at_ < bytes_.size() && at_ - start < most) {
    const char c = bytes_[at_];
    if (c == '\r' || c == '\n') {
      const std::string_view text = bytes_.substr(start, at_ - start);
      ++at_;
      // CR LF is taken as one line end; otherwise the LF would give an extra empty line.
      if (c == '\r' && at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
      return {text, End::kLine};
    }
    if (stopAtBlank && c == ' ') {
      const std::string_view text = bytes_.substr(start, at_ - start);
      ++at_;
      return {text, End::kBlank};
    }
    ++at_;
  }
  // A line of exactly `most` characters ends as kFull with its line end still unread, so the next
  // Take returns an empty text. When the bytes run out at that same point, kFile wins.
  return {bytes_.substr(start, at_ - start), at_ >= bytes_.size() ? End::kFile : End::kFull};
}

StorageError WriteSurveyFile(std::string_view name, std::string_view temporary,
                             const std::vector<std::string>& lines) {
  StorageError error = kStorageOk;
  StorageFile* file = StorageCreate(temporary, kStorageRootInternal, &error);
  // Without a file the result must be a failure, even if the create reported none.
  if (!file) return error == kStorageOk ? kStorageCreateFailed : error;
  for (const std::string& line : lines) {
    error = WriteLine(file, line);
    if (error != kStorageOk) break;
  }
  // The file is closed after a failed write too, but the close error counts only if no earlier one
  // exists.
  const StorageError closed = StorageClose(file);
  if (error == kStorageOk) error = closed;
  // The old file is replaced only after every write and the close succeeded.
  if (error == kStorageOk && !StorageReplace(temporary, name, kStorageRootInternal)) error = kStorageCreateFailed;
  if (error != kStorageOk) StorageDelete(temporary, kStorageRootInternal);
  return error;
}

void SetSurveyFileWriteForTesting(SurveyFileWrite write) { WriteSeam() = write; }

}  // namespace ostrel
