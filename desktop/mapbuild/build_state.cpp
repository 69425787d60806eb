#include "desktop/mapbuild/build_state.h"

namespace ostrel::desktop::mapbuild {

namespace {

// The name a set without one of its own takes.
constexpr const char* kDefaultSetName = "OpenStreetMap";
// The characters of the set's name that a map's MAP_NAME keeps.
constexpr size_t kMapNameKept = 29;

}  // namespace

void Refuse(std::string why) { throw Refused{std::move(why)}; }

std::string MapName(const MapBuildOptions& options) {
  return (options.setName.empty() ? std::string(kDefaultSetName) : options.setName).substr(0, kMapNameKept);
}

std::string MapTitle(const MapBuildOptions& options, const std::string& number) {
  return MapName(options).substr(0, mapwrite::kMapNameMax - number.size()) + number;
}

}  // namespace ostrel::desktop::mapbuild
