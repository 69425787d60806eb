/*
 * Opens the base and detail map containers from the choice recorded in the settings, with other
 * files as fallbacks. A candidate stream is opened, then attached, which loads its directory into
 * the container's shared state, and only then tested, because the subfile checks work on the
 * attached container. A candidate turned down for its contents is detached before another takes
 * its place. The base map is required and the detail map optional: OpenMapContainers ignores the
 * result of the detail step.
 */
#include "mapdb/config/mapset/map_containers.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "frame/base/compare_no_case.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_entries.h"
#include "frame/storage/storage_files.h"
#include "frame/storage/storage_paths.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/containers/container_subfiles.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/containers/map_file_lists.h"

namespace ostrel {
namespace {

constexpr std::string_view kBaseMetaFile = "meta.cfg";
constexpr std::string_view kBaseIconSet = "bbmp4bit.ics";
constexpr std::string_view kDetailConfigFile = "add_maps.cfg";
constexpr std::string_view kDetailIconSet = "bmp4bit.ics";
constexpr std::string_view kSecondMapMarker = "SECNDMAP";
constexpr std::string_view kNoDetailMarker = "invalidX";
constexpr size_t kMarkerLength = 8;

bool IsBaseName(std::string_view name) {
  return IsPlainMapFileName(name, {".vkx", ".img"});
}
bool IsDetailName(std::string_view name) { return IsPlainMapFileName(name, {".imi"}); }

// A failed lookup gives 0, the same as an empty file.
uint32_t FileSize(std::string_view name, int root) {
  FileEntry entry{};
  return StorageGetEntry(name, entry, root) == kStorageOk ? entry.size : 0;
}

// Takes the opened stream as the container's file and loads its directory.
bool AttachContainer(int container, StorageFile* stream, std::string_view name, int root) {
  // LoadContainerDirectory gets only the container number, so stream and size must be in the
  // shared state before the call. On failure the stream is closed here, and the caller must not
  // close it again.
  ContainerFileState& state = GetContainerFileState(container);
  state.stream = stream;
  state.open = true;
  state.size = FileSize(name, root);
  if (LoadContainerDirectory(container)) return true;
  StorageClose(stream);
  state = {};
  return false;
}

// Also works on a container without a stream. The directory is held apart from the file state, so
// its counts are cleared separately.
void DetachContainer(int container) {
  ContainerFileState& state = GetContainerFileState(container);
  if (state.stream != nullptr) StorageClose(state.stream);
  state = {};
  GetContainerDirectory(container).counts = {};
}

// name is an output: it ends as the file tried last, which the caller records once the container
// is accepted.
StorageFile* OpenDefaultBase(std::string& name) {
  std::array<char, 16> buffer{};
  GetBaseMapFileName(buffer);
  name = buffer.data();
  StorageFile* stream = StorageOpenRead(name, kStorageRootInternal);
  if (stream != nullptr) return stream;
  name = kBaseMapFallbackName;
  return StorageOpenRead(name, kStorageRootInternal);
}

// Meta file and loadable icon set together pass on any root. Without the meta file a container
// passes only off the card; with it but without the icon set it is turned down. After one
// rejection whatever attaches passes, which limits the loop in OpenBaseMapContainer to two rounds.
bool BaseAccepted(int root, bool rejectedBefore) {
  bool hasMeta = ContainerHasSubfile(kBaseContainer, kBaseMetaFile);
  if (hasMeta && CheckContainerIconSet(kBaseContainer, kBaseIconSet)) return true;
  return (!hasMeta && root != kStorageRootCard) || rejectedBefore;
}

bool KeepDetail() {
  return ContainerHasSubfile(kDetailContainer, kDetailConfigFile) &&
         CheckContainerIconSet(kDetailContainer, kDetailIconSet);
}

// The fallback of a detail map whose recorded file is missing.
void DetailFallback(std::string& name, int& root) {
  FileListEntry first{};
  if (GetDetailMapFileEntry(0, first)) {
    std::string listed(first.name, strnlen(first.name, sizeof first.name));
    // "basemap.imi" would pass the detail name test, so names that begin with "basemap." are
    // turned away separately.
    if (CompareNoCaseN(listed, "basemap.", kMarkerLength) != 0 && IsDetailName(listed)) {
      name = listed;
      root = first.root;
      return;
    }
  }
  name = kDefaultDetailMapName;
  root = kStorageRootInternal;
}

}  // namespace

bool IsPlainMapFileName(std::string_view name, std::initializer_list<std::string_view> extensions) {
  size_t dot = name.find('.');
  // The position of the first dot is the length of the base name, 1 to 8: "detail00.imi" has it at
  // 8 and just passes.
  if (dot == 0 || dot == std::string_view::npos || dot > 8) return false;
  std::string_view extension = name.substr(dot);
  // The size includes the dot, so 2 to 4 means one to three characters after it.
  if (extension.size() < 2 || extension.size() > 4 || extension.find('.', 1) != std::string_view::npos)
    return false;
  for (char c : name) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test against 0x20;
    // the cast lets them through.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      return false;
  }
  for (std::string_view wanted : extensions) {
    if (CompareNoCase(extension, wanted) == 0) return true;
  }
  return false;
}

bool CheckContainerIconSet(int kind, std::string_view name) {
  int container = kind == kBaseContainer ? kBaseContainer : kDetailContainer;
  return ContainerHasSubfile(container, name) && LoadIconSet(container, name);
}

bool OpenBaseMapContainer() {
  int root = ReadSetting(setting::BaseMapChoice);
  std::string name = ReadSettingText(setting::BaseMapFile);
  // A recorded name that is not a plain base map name is not opened at all and is treated like a
  // missing file.
  StorageFile* stream = IsBaseName(name) ? StorageOpenRead(name, root) : nullptr;
  if (stream == nullptr) {
    root = kStorageRootCard;
    name = kBaseMapFallbackName;
    stream = StorageOpenRead(name, root);
  }
  bool rejected = false;
  for (;;) {
    if (stream == nullptr) {
      root = kStorageRootInternal;
      stream = OpenDefaultBase(name);
    }
    if (stream == nullptr) {
      DetachContainer(kBaseContainer);
      return false;  // the recorded choice stays for the next start
    }
    if (!AttachContainer(kBaseContainer, stream, name, root)) return false;
    if (BaseAccepted(root, rejected)) break;
    DetachContainer(kBaseContainer);
    // The null stream sends the next round to the internal default.
    stream = nullptr;
    rejected = true;
  }
  // Records the file that was really opened, so a fallback becomes the choice of the next start.
  WriteSetting(setting::BaseMapChoice, int32_t(root));
  WriteSettingText(setting::BaseMapFile, name);
  return true;
}

bool OpenDetailMapContainer() {
  int root = ReadSetting(setting::DetailMapChoice);
  std::string name = ReadSettingText(setting::DetailMapFile);
  StorageFile* stream = nullptr;
  // This marker selects the default detail map, on the card first and then internally. The
  // settings keep the marker, so the same search runs again at the next start.
  if (CompareNoCaseN(name, kSecondMapMarker, kMarkerLength) == 0) {
    name = kDefaultDetailMapName;
    root = kStorageRootCard;
    stream = StorageOpenRead(name, root);
    if (stream == nullptr) {
      root = kStorageRootInternal;
      stream = StorageOpenRead(name, root);
    }
  } else if (CompareNoCaseN(name, kNoDetailMarker, kMarkerLength) == 0) {
    return false;
  } else {
    stream = IsDetailName(name) ? StorageOpenRead(name, root) : nullptr;
    if (stream == nullptr) {
      DetailFallback(name, root);
      stream = StorageOpenRead(name, root);
      if (stream != nullptr) {
        // The replacement is recorded as soon as it opens, before its directory and contents are
        // checked.
        WriteSetting(setting::DetailMapChoice, int32_t(root));
        WriteSettingText(setting::DetailMapFile, name);
      }
    }
  }
  if (stream == nullptr) return false;
  if (!AttachContainer(kDetailContainer, stream, name, root)) return false;
  if (KeepDetail()) return true;
  DetachContainer(kDetailContainer);
  return false;
}

bool OpenMapContainers() {
  if (!OpenBaseMapContainer()) return false;
  OpenDetailMapContainer();
  return true;
}

int ValidateMapContainer(bool checkSubfile, std::string_view subfileName, std::string_view fileName,
                         int root) {
  StorageFile* stream = StorageOpenRead(fileName, root);
  if (stream == nullptr) return 1;
  // The candidate is read into a directory of its own, so the containers already open keep theirs.
  auto directory = std::make_unique<ContainerDirectory>();
  bool valid = ReadContainerDirectory(stream, FileSize(fileName, root), *directory);
  StorageClose(stream);
  if (!valid) return 1;
  int index = 0;
  if (checkSubfile && !FindContainerSubfile(subfileName, directory->counts, *directory, index)) return 1;
  return 0;
}

}  // namespace ostrel
