// Storage roots and the paths of data files. Every data file lives on one of
// two roots: 0 the internal folder "DaVadero", 2 the card folder "SD Card".
// Any other root index (1, 3, 4, 5 are the ones in use) names no folder of its
// own and stands for the best existing root: the card when its folder exists,
// else the internal folder.
//
// Paths are values ("DaVadero\MEMORY.DAT"), safe to build on any thread.
#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

inline constexpr int kStorageRootInternal = 0;
inline constexpr int kStorageRootCard = 2;
// The root index the start-up and the factory settings use for "the best".
inline constexpr int kStorageRootBest = 5;

inline constexpr std::string_view kDefaultBaseMapName = "basemap.vkx";

// The folder name of root 0 or 2; nothing for any other index.
std::optional<std::string_view> StorageRootName(int root);

// Root 0 and 2 stay as they are; any other index becomes the best existing
// root, or nothing when neither folder exists.
std::optional<int> ResolveStorageRoot(int root);

// The root's folder name, then, when name is not empty, "\" and the name.
// With no root folder at all the result is "\" and the name. The result is
// empty when name is not a plain file name (a name with '\', "..", ':',
// control characters and the like is never combined with a root).
std::string BuildStoragePath(std::string_view name, int root);

// True when root 0 or 2 has its folder; false for any other index.
bool StorageRootExists(int root);

// Copies "basemap.vkx" with its terminating zero and returns 1; returns 0 and
// copies nothing when the buffer holds fewer than 12 bytes.
int GetBaseMapFileName(std::span<char> buffer);

}  // namespace ostrel
