// Opening the base-map and detail-map containers at start-up, and checking a
// candidate container for the map selection.
#pragma once
#include <initializer_list>
#include <string_view>

namespace ostrel {

inline constexpr std::string_view kBaseMapFallbackName = "basemap.img";
inline constexpr std::string_view kDefaultDetailMapName = "detail00.imi";

// Opens the base container and, when that succeeded, the detail container.
// True when the base container is open.
bool OpenMapContainers();
bool OpenBaseMapContainer();
bool OpenDetailMapContainer();

// 0 when the file on that root opens and its directory is valid (and, with
// checkSubfile, lists subfileName); 1 otherwise.
int ValidateMapContainer(bool checkSubfile, std::string_view subfileName, std::string_view fileName,
                         int root);

// Whether the container (kind 0 base, 1 detail) lists the icon set and it
// can be loaded as that kind.
bool CheckContainerIconSet(int kind, std::string_view name);

// A map file name recorded in the settings: a plain 8.3 name (no folder
// separators, ':' or "..") with one of the extensions given (case ignored).
bool IsPlainMapFileName(std::string_view name, std::initializer_list<std::string_view> extensions);

}  // namespace ostrel
