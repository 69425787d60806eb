#include "comm/xmodem/xmodem_files.h"

#include <cstdio>
#include <string>

#include "frame/storage/storage_entries.h"
#include "frame/storage/storage_paths.h"
#include "platform/storage/device_path.h"

namespace ostrel {
namespace {

// '$' is no character of the PC's file names, so no file the PC uploads,
// lists or deletes can be taken for the temporary file of another upload.
constexpr std::string_view kTemporarySuffix = ".$$$";
// A file of that name may still be on the storage (copied from the card or
// the host); the upload then writes under "name.$01" .. "name.$99".
constexpr int kTemporaryNames = 100;

}  // namespace

bool IsXmodemFileName(std::string_view name, int root) {
  return !name.empty() && storage::IsValidName(name) && !BuildStoragePath(name, root).empty();
}

StorageFile* OpenXmodemSource(std::string_view name, int root, uint32_t& size) {
  size = 0;
  if (!IsXmodemFileName(name, root)) return nullptr;
  StorageFile* file = StorageOpenRead(name, root);
  FileEntry entry{};
  if (file != nullptr && StorageGetEntry(name, entry, root) == kStorageOk) size = entry.size;
  return file;
}

std::string XmodemUpload::TemporaryName(std::string_view name, int n) {
  if (n <= 0) return std::string(name) + std::string(kTemporarySuffix);
  char suffix[8];
  std::snprintf(suffix, sizeof suffix, ".$%02d", n % kTemporaryNames);
  return std::string(name) + suffix;
}

XmodemUpload::XmodemUpload(std::string_view name, int root) : name_(name), root_(root) {}

XmodemUpload::~XmodemUpload() { Discard(); }

bool XmodemUpload::Open() {
  if (open_ || !IsXmodemFileName(name_, root_)) return false;
  // Created only where no file is: a file that has the temporary name
  // already is never truncated, nor deleted when the upload fails.
  for (int n = 0; n < kTemporaryNames; ++n) {
    temporary_ = TemporaryName(name_, n);
    if (!IsXmodemFileName(temporary_, root_)) return false;
    StorageError error = kStorageOk;
    file_ = StorageCreateNew(temporary_, root_, &error);
    if (file_ != nullptr) {
      open_ = true;
      return true;
    }
    if (error != kStorageNameUnusable) return false;
  }
  return false;
}

bool XmodemUpload::Append(const uint8_t* bytes, size_t n) {
  return file_ != nullptr && StorageWrite(file_, bytes, n) == kStorageOk;
}

bool XmodemUpload::Commit() {
  if (!open_) return false;
  StorageError closed = StorageClose(file_);
  file_ = nullptr;
  if (closed != kStorageOk || !StorageReplace(temporary_, name_, root_)) {
    Discard();
    return false;
  }
  open_ = false;
  return true;
}

void XmodemUpload::Discard() {
  if (!open_) return;
  StorageClose(file_);
  file_ = nullptr;
  StorageDelete(temporary_, root_);
  open_ = false;
}

}  // namespace ostrel
