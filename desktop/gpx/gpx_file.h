// GPX files through OGR's GPX driver: waypoints, routes with their points and
// tracks, read with every outside value checked and written whole under a
// temporary name. Texts are UTF-8 as GPX holds them; positions WGS 84
// degrees, elevations metres above the geoid.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::desktop {

struct GpxPoint {
  std::string name;
  double latitude = 0.0;
  double longitude = 0.0;
  std::optional<double> elevation;
  std::string comment;  // cmt, else desc
  std::string symbol;   // sym
};

struct GpxRoute {
  std::string name;
  std::vector<GpxPoint> points;
};

struct GpxTrack {
  std::string name;
  std::vector<GpxPoint> points;  // one segment
};

struct GpxContents {
  std::vector<GpxPoint> waypoints;
  std::vector<GpxRoute> routes;
  std::vector<GpxTrack> tracks;
};

// The longest name, comment or symbol a read takes (bytes): anything longer
// is no waypoint text but a damaged or hostile file.
inline constexpr size_t kGpxTextLimit = 1024;
// The most points (waypoints, route and track points together) a read takes.
inline constexpr size_t kGpxPointLimit = 200000;

// Reads the waypoints and routes (and tracks) of a GPX file. False with a
// message naming the file and the point for a file OGR's GPX driver does not
// read, a position that is not a number or lies outside -90..90, -180..180,
// an elevation that is not a number, or a text past kGpxTextLimit.
bool ReadGpxFile(const std::filesystem::path& path, GpxContents& contents, std::string& error);

// Writes the contents as a GPX 1.1 file (no extensions): the file is made
// under its temporary name beside path and put in place when whole
// (desktop/common/part_files.h). A path that exists already, or comes while
// the file is written, is refused (nothing of someone else's is replaced).
bool WriteGpxFile(const std::filesystem::path& path, const GpxContents& contents, std::string& error);

}  // namespace ostrel::desktop
