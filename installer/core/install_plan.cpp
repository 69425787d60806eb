/*
 * Turns the package's resources into files on disk and a command line, stopping at the first step
 * that fails. PrepareInstall locates the manager, derives the folder, checks lengths, makes the
 * folder and writes the files through WriteResourceFile. A failure comes back as a plan with a
 * nonzero message; success leaves message at 0 and fills both strings.
 */
#include "installer/core/install_plan.h"

#include "installer/core/install_paths.h"

namespace ostrel::installer {

namespace {

InstallPlan Failure(int message, std::wstring caption = {}) {
  InstallPlan plan;
  plan.message = message;
  plan.caption = std::move(caption);
  return plan;
}

// The longest name among the package's files, so the folder is refused at
// once when one of them would not fit in it.
std::wstring LongestFileName(const ResourceSource& resources) {
  std::wstring longest;
  // Files are numbered from 1 without gaps: the first absent index ends the list, here and in
  // PrepareInstall's write loop. A file without a name is passed over here and reported when it is
  // written.
  for (int index = 1; resources.Find(kFileContentType, index); ++index) {
    auto name = LoadResourceText(resources, kFileNameType, index, kFileNameChars);
    if (name && name->size() > longest.size()) longest = *name;
  }
  return longest;
}

}  // namespace

InstallPlan PrepareInstall(const ResourceSource& resources, const ApplicationManagerLocator& locator,
                           FileSink& files) {
  auto manager = locator.Find();
  auto folder = manager ? InstallFolderFor(*manager, L"") : std::nullopt;
  if (!folder) return Failure(kNoApplicationManagerMessage);
  auto product = LoadResourceText(resources, kProductTextType, kFolderProductId, kFolderProductChars);
  if (!product || product->empty()) return Failure(kMissingInformationMessage);
  *folder += *product;

  // The length check runs first, so a folder whose files would not fit is not created.
  if (!FileFitsInFolder(*folder, LongestFileName(resources)) || !files.MakeFolder(*folder)) {
    return Failure(kNoFolderMessage, *folder);
  }
  bool error = false;
  for (int index = 1; WriteResourceFile(resources, files, index, *folder, error) != 0; ++index) {
  }
  // The end of the list and a failure both stop the loop with 0; error, reset by each call, tells
  // them apart.
  if (error) return Failure(kWriteFailedMessage, *folder);
  auto ini_name = LoadResourceText(resources, kFileNameType, kIniFileIndex, kFileNameChars);
  if (!ini_name || ini_name->empty()) return Failure(kMissingInformationMessage);

  InstallPlan plan;
  plan.manager_path = *manager;
  plan.command_line = ManagerCommandLine(*manager, *folder, *ini_name);
  return plan;
}

}  // namespace ostrel::installer
