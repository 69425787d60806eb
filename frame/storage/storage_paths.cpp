/*
 * Turns a root index and a file name into a path string, asking the platform layer only whether a
 * folder exists. An index without a folder of its own is resolved by probing the folders anew on
 * each call, so it can lead to another root once a folder appears or goes. No state is kept here.
 */
#include "frame/storage/storage_paths.h"

#include <cstring>

#include "platform/storage/device_files.h"
#include "platform/storage/device_path.h"

namespace ostrel {
namespace {

bool FolderExists(std::string_view folder) {
  return storage::IsDeviceFolder("\\" + std::string(folder));
}

}  // namespace

std::optional<std::string_view> StorageRootName(int root) {
  if (root == kStorageRootInternal) return storage::kInternalFolder;
  if (root == kStorageRootCard) return storage::kCardFolder;
  return std::nullopt;
}

std::optional<int> ResolveStorageRoot(int root) {
  if (StorageRootName(root)) return root;
  // Both candidates have a folder name, so the dereference below never meets an empty optional.
  for (int candidate : {kStorageRootCard, kStorageRootInternal}) {
    if (FolderExists(*StorageRootName(candidate))) return candidate;
  }
  return std::nullopt;
}

std::string BuildStoragePath(std::string_view name, int root) {
  // An empty name skips the check because it asks for the root folder itself.
  if (!name.empty() && !storage::IsValidName(name)) return {};
  std::optional<int> resolved = ResolveStorageRoot(root);
  std::string path = resolved ? std::string(*StorageRootName(*resolved)) : std::string();
  // An empty name on an existing root gets no trailing backslash.
  if (!name.empty() || !resolved) {
    path += '\\';
    path += name;
  }
  return path;
}

bool StorageRootExists(int root) {
  std::optional<std::string_view> name = StorageRootName(root);
  return name && FolderExists(*name);
}

int GetBaseMapFileName(std::span<char> buffer) {
  if (buffer.size() < kDefaultBaseMapName.size() + 1) return 0;
  std::memcpy(buffer.data(), kDefaultBaseMapName.data(), kDefaultBaseMapName.size());
  buffer[kDefaultBaseMapName.size()] = '\0';
  return 1;
}

}  // namespace ostrel
