// A GPX file imported into a device root as waypoints_gpx --import does
// (desktop/gpx): read through OGR's GPX driver (ReadGpxFile), then stored
// (ImportGpx) in the root's stores and MEMORY.DAT. Holds, by the target's
// own reading of the file's XML (expat: the wpt elements of gpx and the
// rtept elements of its rte elements, each with its lat and lon attributes,
// its name and ele): a read that takes the file has its waypoints, in
// order, each with its lat and lon whole numbers and at the position they
// give (and a refused one names the file); the routes' points likewise; what the import stores (the
// store emptied before) is each waypoint it counts as added at its place,
// and the ones it says were there already by name are the file's later
// ones of a name: added and existing together are the file's waypoints,
// and every stored waypoint is one of the file's.
#include <expat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <cpl_vsi.h>

#include "desktop/gpx/device_waypoints.h"
#include "desktop/gpx/gpx_file.h"
#include "frame/device/memory_dat.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"
#include "session/device_session.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;
using namespace ostrel::desktop;
using fuzz::Check;

constexpr char kPath[] = "/vsimem/fuzz_gpx/import.gpx";

struct OwnPoint {
  bool positioned = false;  // lat and lon are whole numbers
  double lat = 0, lon = 0;
  std::string name;
};

// The file's waypoints and route points by its XML.
struct OwnGpx {
  bool wellFormed = false;
  std::vector<OwnPoint> waypoints;
  std::vector<std::vector<OwnPoint>> routes;
  std::vector<std::string> path;  // the open elements
  OwnPoint* point = nullptr;       // the point being read
  bool inName = false;
};

bool Number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

std::string Local(const char* name) {
  const std::string whole = name;
  const size_t colon = whole.rfind(':');
  return colon == std::string::npos ? whole : whole.substr(colon + 1);
}

void XMLCALL Start(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto& own = *static_cast<OwnGpx*>(user);
  const std::string element = Local(name);
  own.path.push_back(element);
  OwnPoint* point = nullptr;
  if (own.path.size() == 2 && own.path[0] == "gpx" && element == "wpt") {
    own.waypoints.emplace_back();
    point = &own.waypoints.back();
  } else if (own.path.size() == 2 && own.path[0] == "gpx" && element == "rte") {
    own.routes.emplace_back();
  } else if (own.path.size() == 3 && own.path[1] == "rte" && element == "rtept" && !own.routes.empty()) {
    own.routes.back().emplace_back();
    point = &own.routes.back().back();
  }
  if (point != nullptr) {
    bool lat = false, lon = false;
    for (int i = 0; attributes[i] != nullptr; i += 2) {
      if (std::string(attributes[i]) == "lat") lat = Number(attributes[i + 1], point->lat);
      if (std::string(attributes[i]) == "lon") lon = Number(attributes[i + 1], point->lon);
    }
    point->positioned = lat && lon;
    own.point = point;
  }
  own.inName = own.point != nullptr && element == "name" && own.path.size() >= 2 &&
               (own.path[own.path.size() - 2] == "wpt" || own.path[own.path.size() - 2] == "rtept");
}

void XMLCALL End(void* user, const XML_Char*) {
  auto& own = *static_cast<OwnGpx*>(user);
  const std::string element = own.path.back();
  own.path.pop_back();
  if (element == "name") own.inName = false;
  if (element == "wpt" || element == "rtept") own.point = nullptr;
}

void XMLCALL Text(void* user, const XML_Char* text, int length) {
  auto& own = *static_cast<OwnGpx*>(user);
  if (own.inName && own.point != nullptr) own.point->name.append(text, size_t(length));
}

OwnGpx ReadOwn(const uint8_t* data, size_t size) {
  OwnGpx own;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &own);
  XML_SetElementHandler(parser, Start, End);
  XML_SetCharacterDataHandler(parser, Text);
  own.wellFormed = size < (1u << 30) &&
                   XML_Parse(parser, reinterpret_cast<const char*>(data), int(size), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return own;
}

bool Same(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(a)); }

// The stores emptied, as a root without waypoints and routes.
void EmptyStores() {
  RouteStore::DeleteAll();
  for (int slot = 0; slot < kUserWaypointSlots; ++slot) WaypointStore::Delete(slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing::TestRoot& world = fuzz::World();
  VSILFILE* file = VSIFileFromMemBuffer(kPath, const_cast<GByte*>(data), vsi_l_offset(size), FALSE);
  VSIFCloseL(file);
  GpxContents contents;
  std::string error;
  const bool read = ReadGpxFile(kPath, contents, error);
  VSIUnlink(kPath);
  if (!read) {
    Check(error.rfind(kPath, 0) == 0, "a refusal names the file");
    return 0;
  }
  const OwnGpx own = ReadOwn(data, size);
  if (own.wellFormed) {
    Check(contents.waypoints.size() == own.waypoints.size(), "every waypoint of the file, and no other");
    for (size_t i = 0; i < own.waypoints.size(); ++i) {
      const OwnPoint& o = own.waypoints[i];
      const GpxPoint& w = contents.waypoints[i];
      Check(o.positioned, "a taken file's waypoints each have a latitude and a longitude that are numbers");
      Check(Same(w.latitude, o.lat) && Same(w.longitude, o.lon), "a waypoint where the file puts it");
    }
    std::vector<const std::vector<OwnPoint>*> routes;
    for (const std::vector<OwnPoint>& route : own.routes)
      if (!route.empty()) routes.push_back(&route);
    Check(contents.routes.size() == routes.size(), "every route of the file with points");
    for (size_t r = 0; r < routes.size(); ++r) {
      Check(contents.routes[r].points.size() == routes[r]->size(), "every point of a route");
      for (size_t p = 0; p < routes[r]->size(); ++p) {
        const OwnPoint& o = (*routes[r])[p];
        const GpxPoint& g = contents.routes[r].points[p];
        Check(o.positioned, "a taken file's route points each have a latitude and a longitude that are numbers");
        Check(Same(g.latitude, o.lat) && Same(g.longitude, o.lon), "a route point where the file puts it");
      }
    }
  }

  // The import into the root, its stores empty.
  session::DeviceSession device;
  if (!device.Open(world.Path(), error) || !device.LoadStores(error)) return 0;
  EmptyStores();
  GpxImportReport report;
  if (!ImportGpx(device, contents, report, error)) {
    Check(!error.empty(), "a refused import says why");
    EmptyStores();
    return 0;
  }
  const GpxContents stored = ReadDeviceWaypoints(device);
  Check(stored.waypoints.size() == size_t(report.waypointsAdded), "exactly the waypoints added are stored");
  const auto at = [](const GpxPoint& a, const GpxPoint& b) {
    return std::fabs(a.latitude - b.latitude) < 1e-9 && std::fabs(a.longitude - b.longitude) < 1e-9;
  };
  // Each stored waypoint is one of the file's points, at its place (the
  // store keeps radians in doubles: a hair of rounding).
  for (const GpxPoint& w : stored.waypoints) {
    bool found = false;
    for (const GpxPoint& f : contents.waypoints) found = found || at(w, f);
    for (const GpxRoute& route : contents.routes)
      for (const GpxPoint& f : route.points) found = found || at(w, f);
    Check(found, "every stored waypoint one of the file's, at its place");
  }
  // Each waypoint of the file is stored at its place, or said to be there
  // already (by its name).
  for (size_t i = 0; i < contents.waypoints.size(); ++i) {
    bool found = false;
    for (const GpxPoint& w : stored.waypoints) found = found || at(w, contents.waypoints[i]);
    const std::string label = "waypoint " + std::to_string(i + 1) + " ";
    for (const std::string& said : report.existing) found = found || said.rfind(label, 0) == 0;
    Check(found, "each waypoint of the file stored at its place, or said to be there already");
  }
  Check(stored.routes.size() == size_t(report.routesAdded), "the routes added are stored");
  EmptyStores();
  return 0;
}
