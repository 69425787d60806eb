/*
 * Writes one numbered package file per call, so a caller raises the index until it gets 0 and then
 * looks at error. The name and its path length are checked before the file system is touched.
 */
#include "installer/core/resource_files.h"

#include "installer/core/install_paths.h"

namespace ostrel::installer {

int WriteResourceFile(const ResourceSource& resources, FileSink& files, int index,
                      const std::wstring& folder, bool& error) {
  error = false;
  auto content = resources.Find(kFileContentType, index);
  if (!content) return 0;
  auto name = LoadResourceText(resources, kFileNameType, index, kFileNameChars);
  if (!name || name->empty() || !FileFitsInFolder(folder, *name)) {
    error = true;
    return 0;
  }
  std::wstring final_path = PathInFolder(folder, *name);
  std::wstring temporary = final_path + kTemporaryEnding;
  if (!files.WriteWhole(temporary, *content) || !files.Replace(temporary, final_path)) {
    // Even a failed WriteWhole may have left part of the temporary file behind, so it is removed
    // whichever step failed.
    files.Remove(temporary);
    error = true;
    return 0;
  }
  return 1;
}

}  // namespace ostrel::installer
