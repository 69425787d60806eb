/*
 * Builds the about screen in one pass in its constructor, as static prompts at fixed pixel rows.
 * Map sizes and free room are queried first, the texts are then formatted into one reused buffer,
 * and the figures at the bottom come from ComputeAboutPercentages, which reads the shared stores
 * under the data lock. Nothing here updates the rows later, so they show the state at the moment
 * of opening.
 */
#include "screens/setup/info/about_screen.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "frame/base/critical_section.h"
#include "frame/language/ui_messages.h"
#include "frame/storage/storage_paths.h"
#include "frame/storage/storage_space.h"
#include "frame/device/data_storage_root.h"
#include "frame/texts/text_ids.h"
#include "mapview/view/map_set.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "navigation/track/track_log.h"
#include "platform/gui/controls/gui_prompt.h"
#include "screens/setup/files/file_manager_screen.h"
#include "ui/base/standard_fonts.h"

namespace ostrel {
namespace {

constexpr const char* kProductName = "Plenvo";
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 44;
// 16 MiB in bytes, taken as the free room when the disk space query fails, so that the data
// percentage still has a figure to work with.
constexpr uint64_t kFreeWithoutVolume = 16777216;
constexpr int kWaypointSlots = 1008;

constexpr uint16_t kTitleStyle = 0x2081;
constexpr uint16_t kRowStyle = 0x2041;
constexpr uint16_t kPercentStyle = 0x2021;

// The build date in the form "Feb  3 2009".
const char* BuildDate() { return __DATE__; }

}  // namespace

// The data figure is free / (free + used), not a share of the whole volume: 3,000,000 bytes free
// beside 1,000,000 used gives 75, whatever else the volume holds.
AboutPercentages ComputeAboutPercentages(uint64_t freeBytes, uint64_t usedBytes) {
  AboutPercentages p{};
  const double total = double(freeBytes) + double(usedBytes);
  // Adding 0.5 before the cut to int rounds to the nearest percent: 2 free of 3 is 66.67, shown as
  // 67. A total of zero gives 0 instead of a division by zero.
  p.data = total > 0 ? std::clamp(int(double(freeBytes) / total * 100.0 + 0.5), 0, 100) : 0;
  int routesInUse = 0;
  int waypoints = 0;
  int track = 0;
  {
    // The three counts are read under one lock so that they belong together; the arithmetic needs
    // no lock.
    CriticalSectionGuard lock(GlobalDataLock());
    for (const RouteRecord& route : GetRouteRecords()) routesInUse += route.inUse ? 1 : 0;
    waypoints = WaypointNameIndex::Count();
    track = GetTrackLog().count;
  }
  // The division cuts the used share down, so the free share is rounded up: 1 waypoint of 1008
  // still shows 100, and 1007 show 1. Zero appears only once the store is full.
  p.routes = 100 - routesInUse * 100 / kRouteCount;
  p.waypoints = 100 - waypoints * 100 / kWaypointSlots;
  p.track = 100 - track * 100 / kTrackPoints;
  return p;
}

AboutScreen::AboutScreen() : TitledScreen(nullptr, false) {
  SetColor(kColorNormalBack, gui::kColorWhite);
  client_ = client_.Inflated(-1);

  int groups = 0;
  uint32_t firstSize = 0;
  uint32_t secondSize = 0;
  uint32_t queriedFree = 0;
  if (GetMapGroupCount() > 0 && QueryStorageSpace(GetStorageRoot(), firstSize, secondSize, queriedFree)) {
    groups = GetMapGroupCount();
  } else {
    // With no map group or a failed query both sizes are zero and groups stays 0, so the rows
    // below report no maps.
    firstSize = secondSize = 0;
  }
  // The free room in 64 bits, also without a map set.
  uint64_t total = 0;
  uint64_t freeBytes = 0;
  if (!GetDiskSpace(GetStorageRoot(), total, freeBytes)) freeBytes = kFreeWithoutVolume;

  const int left = client_.left;
  const int right = client_.right;
  const int column = 2 * right / 3;
  // Adds one line of text; if the prompt cannot be allocated, the line is left out and the rest of
  // the screen still appears.
  auto row = [&](int top, int bottom, const char* text, uint16_t style, const gui::GuiFont* font, int from, int to) {
    auto* prompt = new (std::nothrow) gui::GuiPrompt(gui::GuiRect(from, top, to, bottom), text, 0, style, font);
    if (prompt) Add(prompt, false);
  };
  char text[128];
  row(4, 24, kProductName, kTitleStyle, nullptr, left, right);
  std::snprintf(text, sizeof text, "Rev. %d.%02d  %s", kVersionMajor, kVersionMinor, BuildDate());
  row(46, 64, text, kTitleStyle, ListRowFont(), left, right);
  row(86, 106, GetUiMessage(text::kBasemapLabel), kRowStyle, nullptr, left, right);
  if (groups >= 1) {
    std::snprintf(text, sizeof text, "   %s - %s", GetMapGroupName(0) ? GetMapGroupName(0) : "",
                  GetMapGroupVersion(0) ? GetMapGroupVersion(0) : "");
  } else {
    std::snprintf(text, sizeof text, "   No Base Map");
  }
  row(108, 126, text, kRowStyle, ListRowFont(), left, right);
  std::snprintf(text, sizeof text, "   Size:  %lu bytes", static_cast<unsigned long>(firstSize));
  row(128, 146, text, kRowStyle, ListRowFont(), left, right);
  row(148, 168, GetUiMessage(text::kDetailMapLabel), kRowStyle, nullptr, left, right);
  if (groups >= 2) {
    // Group 0 is the base map and the others are detail maps, hence the minus one: 3 groups show 2
    // maps. The version shown is that of the first detail group.
    std::snprintf(text, sizeof text, "   # of Maps: %d - Ver. %s", groups - 1,
                  GetMapGroupVersion(1) ? GetMapGroupVersion(1) : "");
    row(170, 188, text, kRowStyle, ListRowFont(), left, right);
  } else {
    row(170, 188, GetUiMessage(text::kNoDetailMaps), kRowStyle, ListRowFont(), left, right);
  }
  std::snprintf(text, sizeof text, "   Size:  %lu bytes", static_cast<unsigned long>(secondSize));
  row(190, 208, text, kRowStyle, ListRowFont(), left, right);
  row(210, 232, GetUiMessage(text::kFreeMemoryLabel), kRowStyle, DefaultTextFont(), left, right);

  const AboutPercentages p = ComputeAboutPercentages(freeBytes, SumDataFileSizes(kStorageRootInternal, false));
  const struct {
    int top, bottom;
    TextId message;
    int percent;
  } rows[] = {
      {234, 252, text::kDataMapsIndented, p.data},
      {254, 272, text::kRoutesIndented, p.routes},
      {274, 292, text::kWaypointsIndented, p.waypoints},
      {294, 312, text::kTrackHistoryIndented, p.track},
  };
  for (const auto& r : rows) {
    row(r.top, r.bottom, GetUiMessage(r.message), kRowStyle, ListRowFont(), left, column);
    std::snprintf(text, sizeof text, "%3i%%   ", r.percent);
    row(r.top, r.bottom, text, kPercentStyle, ListRowFont(), column + 2, right);
  }
}

}  // namespace ostrel
