// Writing the package's files: resource 100/n under the name of resource
// 101/n. A file is written whole under a temporary name, flushed and then
// renamed over the final name, so the application manager never finds a
// half-written "install.ini" or cabinet.
#pragma once
#include <span>
#include <string>

#include "installer/core/installer_resources.h"

namespace ostrel::installer {

// The file system as the installer uses it.
class FileSink {
 public:
  virtual ~FileSink() = default;
  // Creates the folder; true when a folder stands at path afterwards (one
  // that already existed is accepted, a file of that name is not).
  virtual bool MakeFolder(const std::wstring& path) = 0;
  // Creates or empties the file with normal attributes, writes every byte
  // and flushes it to disk; false on any failure.
  virtual bool WriteWhole(const std::wstring& path, std::span<const unsigned char> bytes) = 0;
  // Renames from over to, replacing a file of that name; false on failure.
  virtual bool Replace(const std::wstring& from, const std::wstring& to) = 0;
  virtual void Remove(const std::wstring& path) = 0;
};

// Writes resource 100/index into folder. Returns 1 when written, 0 at the end
// of the list (no resource 100/index, error false) or on a failure (error
// true: the name 101/index is missing or empty, the path is too long, or the
// file cannot be written or put in place). A failure leaves neither a
// temporary file nor a partial file under the final name.
int WriteResourceFile(const ResourceSource& resources, FileSink& files, int index,
                      const std::wstring& folder, bool& error);

}  // namespace ostrel::installer
