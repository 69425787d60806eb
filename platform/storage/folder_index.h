// Case-insensitive lookup of names in host folders without listing a folder
// at every lookup. The first lookup in a folder lists it once; from then on
// the kernel reports every name made, removed or renamed in it (inotify),
// and the index follows, so a later lookup only reads those reports. A
// folder removed, replaced or moved away, or reports lost by the kernel,
// make the index list the folder again. Without inotify every lookup lists
// the folder.
//
// Threads: any; one lock guards the indexes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ostrel::storage {

// The host entry of folder whose device name equals deviceName without case
// (several host names that fold alike: one of them); nothing when none.
std::optional<std::filesystem::path> FindNameNoCase(const std::filesystem::path& folder,
                                                    std::string_view deviceName);

// How many folder listings the lookups have made (tests and benchmarks).
uint64_t FolderListings();

}  // namespace ostrel::storage
