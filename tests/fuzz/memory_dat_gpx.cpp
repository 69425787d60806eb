// A device root's MEMORY.DAT read by waypoints_gpx (desktop/gpx: the root
// opened with the program's start-up steps, DeviceRoot::Open; its waypoints,
// routes and track log as GPX contents, DeviceRoot::Read) and written as
// GPX (WriteGpxFile) and read back (ReadGpxFile), as --export writes it and
// --import reads it. Holds, by the target's own reading of the file's
// layout (the header's directory of {id, offset, size} entries to the end
// id, the last whole entry of the waypoint block's id and size giving its
// place; 1008 waypoint records of 48 bytes, the first 1000 the user's, in
// use with status 1 or 2):
// - a file the tool does not refuse gives exactly the waypoints of the
//   user's records in use, in slot order, each at its record's position
//   (latitude and longitude in radians, as degrees), and routes whose
//   points are each at such a waypoint's position;
// - what it writes as GPX reads back the same: every waypoint, route and
//   track point with its name, position (within the file's nine decimals)
//   and elevation (within a centimetre).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/gpx/device_waypoints.h"
#include "desktop/gpx/gpx_file.h"
#include "frame/device/memory_dat.h"
#include "session/device_session.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;
using namespace ostrel::desktop;
using fuzz::Check;

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr uint32_t kWaypointBlock = 3, kWaypointBlockSize = 48392, kEndId = 255;
constexpr int kRecordBytes = 48, kUserSlots = 1000;

uint32_t U32(const std::string& file, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(file[at + size_t(i)]);
  return v;
}

double F64(const std::string& file, size_t at) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | uint8_t(file[at + size_t(i)]);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

struct OwnWaypoint {
  double lat = 0, lon = 0;  // degrees
};

// The user's waypoints in use by the file's own layout; false when the
// directory gives no whole waypoint block.
bool OwnWaypoints(const std::string& file, std::vector<OwnWaypoint>& out) {
  if (file.size() < 12) return false;
  const uint32_t header = U32(file, 8);
  long place = -1;
  for (size_t at = 12; at + 12 <= header && at + 12 <= file.size(); at += 12) {
    const uint32_t id = U32(file, at) & 0xFF;
    if (id == kEndId) break;
    const uint32_t offset = U32(file, at + 4), size = U32(file, at + 8);
    if (id == kWaypointBlock && size == kWaypointBlockSize && uint64_t(offset) + size <= file.size()) place = offset;
  }
  if (place < 0) return false;
  for (int slot = 0; slot < kUserSlots; ++slot) {
    const size_t record = size_t(place) + size_t(slot) * kRecordBytes;
    const uint8_t status = uint8_t(file[record + 40]);
    if (status != 1 && status != 2) continue;
    out.push_back({F64(file, record + 16) * kDegreesPerRadian, F64(file, record + 24) * kDegreesPerRadian});
  }
  return true;
}

bool Same(double a, double b) { return a == b || std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(a)); }

bool SamePoint(const GpxPoint& a, const GpxPoint& b) {
  const bool elevation = a.elevation.has_value() == b.elevation.has_value() &&
                         (!a.elevation || std::fabs(*a.elevation - *b.elevation) <= 0.011);
  return a.name == b.name && std::fabs(a.latitude - b.latitude) <= 1e-9 && std::fabs(a.longitude - b.longitude) <= 1e-9 &&
         elevation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing::TestRoot& world = fuzz::World();
  const std::string file(fuzz::AsText(data, size));
  world.WriteFile(std::string("DaVadero/") + kMemoryDatFileName, file);
  GpxContents contents;
  {
    session::DeviceSession device;
    std::string error;
    if (!device.Open(world.Path(), error) || !device.LoadStores(error)) {
      Check(!error.empty(), "a refusal says why");
      return 0;
    }
    contents = ReadDeviceWaypoints(device);
  }
  std::vector<OwnWaypoint> own;
  Check(OwnWaypoints(file, own), "a file the tool reads has its waypoint block whole");
  Check(contents.waypoints.size() == own.size(), "exactly the user's waypoints in use");
  for (size_t i = 0; i < own.size(); ++i)
    Check(Same(contents.waypoints[i].latitude, own[i].lat) && Same(contents.waypoints[i].longitude, own[i].lon),
          "each waypoint at its record's position, in slot order");
  for (const GpxRoute& route : contents.routes) {
    Check(route.points.size() >= 2, "a route of two points at least");
    for (const GpxPoint& p : route.points) {
      bool stored = false;
      for (const OwnWaypoint& w : own) stored = stored || (Same(p.latitude, w.lat) && Same(p.longitude, w.lon));
      Check(stored, "each route point at a stored waypoint's position");
    }
  }

  // As --export writes it and --import reads it back.
  const std::filesystem::path gpx = world.Path() / "export.gpx";
  std::error_code ec;
  std::filesystem::remove(gpx, ec);
  std::string error;
  Check(WriteGpxFile(gpx, contents, error), "the contents are written as GPX");
  GpxContents back;
  Check(ReadGpxFile(gpx, back, error), "the GPX written reads back");
  std::filesystem::remove(gpx, ec);
  Check(back.waypoints.size() == contents.waypoints.size() && back.routes.size() == contents.routes.size() &&
            back.tracks.size() == contents.tracks.size(),
        "every waypoint, route and track back");
  for (size_t i = 0; i < contents.waypoints.size(); ++i)
    Check(SamePoint(back.waypoints[i], contents.waypoints[i]), "a waypoint back with its name, place and elevation");
  for (size_t r = 0; r < contents.routes.size(); ++r) {
    Check(back.routes[r].points.size() == contents.routes[r].points.size(), "a route back with its points");
    for (size_t p = 0; p < contents.routes[r].points.size(); ++p)
      Check(SamePoint(back.routes[r].points[p], contents.routes[r].points[p]), "a route point back as it was");
  }
  for (size_t t = 0; t < contents.tracks.size(); ++t) {
    Check(back.tracks[t].points.size() == contents.tracks[t].points.size(), "the track back with its points");
    for (size_t p = 0; p < contents.tracks[t].points.size(); ++p)
      Check(SamePoint(back.tracks[t].points[p], contents.tracks[t].points[p]), "a track point back as it was");
  }
  return 0;
}
