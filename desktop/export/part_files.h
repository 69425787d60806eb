// Outputs written under a temporary name beside their final one and put in
// place only when whole. The temporary name is OUT's own with a dot before
// it and ".part<process id>" after it (".a.gpkg.part4711.gpkg" for a.gpkg
// when the writer needs the extension): a run that is killed leaves only
// hidden names of that pattern beside OUT, and the next run for the same
// OUT removes those whose process is gone.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel::desktop {

// The temporary name of OUT for this process, with the extension added.
std::filesystem::path PartPath(const std::filesystem::path& out, std::string_view extension = {});

// The process id in a file name of OUT's pattern (".<OUT's name>.part<id>",
// then nothing or a dot and anything); nothing for any other name.
std::optional<long> PartProcessOf(const std::filesystem::path& out, std::string_view name);

// Removes what earlier runs for OUT left beside it under its pattern, when
// their process is gone: a file, or a folder's files that `ownFile` accepts
// by name (the folder itself when that empties it). Anything else is left
// where it is. Returns the names removed.
std::vector<std::filesystem::path> RemoveStaleParts(
    const std::filesystem::path& out, const std::function<bool(const std::filesystem::path&)>& ownFile);

// Removes a folder's files that `ownFile` accepts by name, and the folder
// when that empties it. False when anything else stays in it.
bool RemoveOwnFolder(const std::filesystem::path& folder,
                     const std::function<bool(const std::filesystem::path&)>& ownFile);

}  // namespace ostrel::desktop
