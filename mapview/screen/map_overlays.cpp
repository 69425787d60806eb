#include "mapview/screen/map_overlays.h"

#include <array>
#include <bitset>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/graphics_request.h"
#include "mapview/canvas/line_clipping.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_lines.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/canvas/map_text.h"
#include "mapview/render/draw_styles.h"
#include "mapview/render/label_room.h"
#include "mapview/render/symbology.h"
#include "mapview/window/map_window.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/fix/position_fix.h"
#include "navigation/guidance/backtrack.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_name_index.h"
#include "mapview/screen/overlay_point_list.h"
#include "navigation/stores/waypoint_icon_table.h"

namespace ostrel {
namespace {

constexpr uint8_t kOverlayColour = 3;
// Exclusive-or lines use white: on this canvas XOR with black changes no
// pixel, while white inverts whatever lies below, so the line shows on any
// map and drawing it again restores the image.
constexpr uint8_t kXorColour = 0;
constexpr uint8_t kOverlayLineWidth = 3;
constexpr uint16_t kSolidPattern = 0xFFFF;
constexpr int kWaypointIconSetKind = 3;
constexpr uint32_t kOverlayRedraw = kMapRefreshWaypoints | kMapRefreshFull;

// The cache and its lock. The lock is a leaf: nothing else is locked while
// it is held, so writers holding the global data lock may take it.
struct OverlayCache {
  std::mutex lock;
  std::array<WaypointOverlayEntry, kOverlayEntryCount> entries{};
  uint8_t complete = 0;
  uint8_t hitFound = 0;
  uint16_t hitId = kNoWaypointHit;
};

OverlayCache& Cache() {
  static OverlayCache cache;
  return cache;
}

// GUI thread only.
GotoLineCache gotoLine;
// Set by ResetGotoLine off the GUI thread; the GUI thread erases.
std::atomic<bool> gotoLineResetPending{false};

MapSelection& Selection() {
  static MapSelection selection;
  return selection;
}

bool OnGuiThread() { return GetMapCanvas().OnCanvasThread(); }
bool CanDraw() { return GetMapCanvas().IsCreated() && OnGuiThread(); }

// Every overlay draws into the map image and restores the surface, the line
// style and the foreground colour.
class OverlayDrawScope : public DrawingStateScope {
 public:
  OverlayDrawScope() : DrawingStateScope(kSurfaceMapImage) {}
};

void SetOverlayLineStyle(uint8_t rasterMode) {
  LineStyle style;
  style.width = kOverlayLineWidth;
  style.pattern = kSolidPattern;
  style.rasterMode = rasterMode;
  SetLineStyle(style);
  SetForegroundColor(rasterMode == kRasterXor ? kXorColour : kOverlayColour);
}

// Locates an entry (caller holds the lock; GUI thread).
void Locate(WaypointOverlayEntry& entry) {
  const float position[2] = {entry.longitude, entry.latitude};
  const MapImagePoint p = GeoToScreenF(position);
  entry.x = p.x;
  entry.y = p.y;
  entry.state = int8_t(IsPointInMapWindow(p.x, p.y, kOverlayMargin));
}

void Fill(WaypointOverlayEntry& entry, const WaypointRecord& record) {
  entry.longitude = float(record.longitude * kRadToDeg);
  entry.latitude = float(record.latitude * kRadToDeg);
  entry.icon = record.icon;
}

// Locates entry id when it holds a waypoint; a copy of it afterwards.
WaypointOverlayEntry LocateEntry(int id) {
  OverlayCache& c = Cache();
  std::lock_guard<std::mutex> guard(c.lock);
  WaypointOverlayEntry& entry = c.entries[size_t(id)];
  if (entry.state != kOverlayNoWaypoint) Locate(entry);
  return entry;
}

void SetComplete(uint8_t value) {
  OverlayCache& c = Cache();
  std::lock_guard<std::mutex> guard(c.lock);
  c.complete = value;
}

bool ValidId(int id) { return id >= 0 && id < kOverlayEntryCount; }

// Whether DrawWaypoint draws the waypoint (the "Waypoints" option on where
// it is honoured, a user waypoint or the backtrack point, in use); its
// record.
bool DrawsWaypoint(int id, int honourSetting, WaypointRecord& record) {
  if (honourSetting != 0 && ReadSetting(setting::ShowMapInfo) == 0) return false;  // "Waypoints" off
  if (!ValidId(id) || (id >= kUserWaypointSlots && id != kBacktrackEndWaypoint)) return false;
  return WaypointStore::Get(record, id) != 0 && record.status == kWaypointInUse;
}

// A longitude moved by a turn when it lies more than half a turn from the
// reference, so that a segment across the 180th meridian stays short.
double TowardLongitude(double longitude, double reference) {
  if (longitude - reference > 180.0) return longitude - 360.0;
  if (longitude - reference < -180.0) return longitude + 360.0;
  return longitude;
}

SurfaceLine LineBetween(MapImagePoint a, MapImagePoint b) { return {{a.x, a.y}, {b.x, b.y}}; }

bool ClipToImage(const SurfaceLine& line, SurfaceLine& visible) {
  return ClipLineToRect(line, MapImageRect(), visible) != 0;
}

// The position line in exclusive-or (drawn twice it is gone).
void XorGotoLine(const GotoLineCache& line) {
  const SurfaceLine whole{{line.x0, line.y0}, {line.x1, line.y1}};
  SurfaceLine visible;
  if (whole.from == whole.to || !ClipToImage(whole, visible)) return;
  OverlayDrawScope scope;
  SetOverlayLineStyle(kRasterXor);
  DrawMapLine(visible.from, visible.to);
}

void TakePendingGotoLineReset() {
  if (gotoLineResetPending.exchange(false)) EraseGotoLine();
}

// The leg overdrawn in the background colour across the plain leg symbol's
// width before the active symbol goes on it.
void EraseActiveLeg(const SurfaceLine& segment) {
  const LineStyleEntry& plain = LineStyleTableEntry(kPlainLegSymbol);
  std::vector<StyledLineRecord> strokes(plain.Width);
  for (StyledLineRecord& stroke : strokes) stroke.color = GetBackgroundColor();
  DrawStyledPolyline(segment.from, segment.to, plain.Width, strokes.data());
}

// A copy of route r under the global data lock.
RouteRecord CopyRoute(int r) {
  CriticalSectionGuard lock(GlobalDataLock());
  return GetRouteRecords()[size_t(r)];
}

// The waypoint slot of a route point, or -1. Every kind names a slot: a
// stored waypoint (kind 0) or a point made for the route from a map object
// (the kind is its map group), which is drawn the same way.
int RoutePointWaypoint(const RoutePointRef& point) { return ValidId(point.waypoint) ? point.waypoint : -1; }

// The cached position of a waypoint (degrees).
GeoPoint CachedPosition(int id) {
  const WaypointOverlayEntry entry = GetWaypointOverlayEntry(id);
  return {entry.longitude, entry.latitude};
}

// Symbol images of the built-in waypoint icons, made from the icon table's
// pictures: the picture's transparent pixels are white in the image and
// keep the map in the mask.
struct BuiltInIconSymbol {
  OwnedMapBitmap image, mask;
  MapSymbol symbol;
};

const MapSymbol* BuiltInWaypointSymbol(uint8_t icon) {
  static std::array<std::unique_ptr<BuiltInIconSymbol>, kWaypointIconRows> symbols;
  const int row = icon < kWaypointIconRows ? icon : 0;
  std::unique_ptr<BuiltInIconSymbol>& slot = symbols[size_t(row)];
  if (!slot) {
    const gui::GuiBitmap* picture = GetWaypointIconBuiltIn(row);
    gui::GuiBitmap image = *picture, mask = *picture;
    for (size_t i = 0; i < picture->pixels.size(); ++i) {
      const bool clear = picture->pixels[i] == 255 || int(picture->pixels[i]) == picture->transparent;
      image.pixels[i] = clear ? 0 : picture->pixels[i];
      mask.pixels[i] = clear ? 15 : 0;
    }
    slot = std::make_unique<BuiltInIconSymbol>();
    slot->image = OwnedMapBitmap(image);
    slot->mask = OwnedMapBitmap(mask);
    slot->symbol = MapSymbol{&slot->image.Get(), &slot->mask.Get()};
  }
  return &slot->symbol;
}

void DrawIconSymbol(int32_t x, int32_t y, uint8_t icon) {
  const MapSymbol* symbol = LoadPointStyleIcon(kWaypointIconSetKind, icon) != 0
                                ? PointStyleEntry(kLoadedIconStyle).Symbol
                                : BuiltInWaypointSymbol(icon);
  DrawSymbolAt(0, symbol, MapImagePoint{x, y});
}

// What the overlay drew on the map image since it was last drawn anew: the
// waypoints' symbols (each waypoint's once) and names, so that a name goes
// where it meets none of them, as it meets none of the map's own labels.
// GUI thread only.
struct NameMark {
  MapImagePoint anchor;  // the waypoint's point
  char text[kWaypointNameLength + 1] = {};
  ImageRect box{};       // the text's cells and the halo beside and below them
};
struct OverlayMarks {
  std::bitset<kOverlayEntryCount> symbolMarked;
  std::vector<MapImagePoint> symbolAnchors;
  std::vector<ImageRect> symbols;
  std::vector<NameMark> names;

  void Clear() {
    symbolMarked.reset();
    symbolAnchors.clear();
    symbols.clear();
    names.clear();
  }
};

OverlayMarks& Marks() {
  static OverlayMarks marks;
  return marks;
}

// The box of a waypoint's symbol at (x, y): the built-in symbol's (an icon
// set's symbols are the same size).
ImageRect WaypointSymbolBox(int32_t x, int32_t y, uint8_t icon) { return SymbolBoxAt(BuiltInWaypointSymbol(icon), {x, y}); }

void MarkSymbol(int id, const WaypointOverlayEntry& entry) {
  OverlayMarks& marks = Marks();
  if (!ValidId(id) || marks.symbolMarked.test(size_t(id))) return;
  marks.symbolMarked.set(size_t(id));
  marks.symbolAnchors.push_back({entry.x, entry.y});
  marks.symbols.push_back(WaypointSymbolBox(entry.x, entry.y, entry.icon));
}

// The name a waypoint shows: without a leading '*' (then 7 characters),
// else its 8.
void WaypointLabelText(const WaypointRecord& record, char (&label)[kWaypointNameLength + 1]) {
  const bool starred = record.name[0] == '*';
  std::memcpy(label, record.name + (starred ? 1 : 0), starred ? kWaypointNameLength - 1 : kWaypointNameLength);
}

// Locates the waypoints of the name index (slots) and the backtrack point
// while backtrack runs, and calls each(id, entry, record) for every one of
// them that the overlay pass draws.
template <typename Each>
void ForEachDrawnWaypoint(const std::vector<int16_t>& slots, Each&& each) {
  std::vector<int> ids(slots.begin(), slots.end());
  if (IsBacktrackRunning()) ids.push_back(kBacktrackEndWaypoint);
  for (int id : ids) {
    if (!ValidId(id)) continue;
    const WaypointOverlayEntry entry = LocateEntry(id);
    WaypointRecord record{};
    if (entry.Visible() && DrawsWaypoint(id, 1, record)) each(id, entry, record);
  }
}

// The pixels between the image's edges and a box that must stay whole on it.
bool WhollyOnImage(const ImageRect& box) {
  return box.Left >= 0 && box.Top >= 0 && box.Right <= kMapRectRightLimit + 1 && box.Bottom <= kMapRectBottomLimit + 1;
}

// Whether a name's box at a waypoint's point meets a label, street name or
// icon of the map, another waypoint's name, or another waypoint's symbol.
bool NameMeetsAnything(const ImageRect& box, MapImagePoint anchor) {
  constexpr int32_t kNameClearance = 1;
  if (MeetsMapLabels(box, kNameClearance)) return true;
  const OverlayMarks& marks = Marks();
  for (const NameMark& name : marks.names)
    if (BoxesWithin(box, name.box, kNameClearance)) return true;
  for (size_t i = 0; i < marks.symbols.size(); ++i)
    if (marks.symbolAnchors[i] != anchor && BoxesWithin(box, marks.symbols[i], 0)) return true;
  return false;
}

// The box of a waypoint's name where it always stood, above its symbol:
// its left half the width left of the point, its top 17 pixels above it;
// the text's cells and the halo beside and below them.
ImageRect StandardNameBox(MapImagePoint anchor, int32_t width, int32_t height) {
  const int32_t left = anchor.x - width / 2, top = anchor.y - kWaypointLabelRise;
  return {left, top, left + width + 1, top + height + 1};
}

// Where a waypoint's name (width and font height given) goes about its
// symbol: the first of the places around it that is free, above it first
// (where it always stood: its left half the width left of the point, its
// top 17 pixels above), then below it, to its right, to its left, and
// above and below to either side. A name drawn already at that point (a
// route's point drawn twice) keeps its place. False when every place is
// taken: the name is left out, the symbol stays.
bool PlaceWaypointName(MapImagePoint anchor, const char* text, int n, int32_t width, int32_t height,
                       SurfacePoint& at) {
  OverlayMarks& marks = Marks();
  NameMark mark;
  mark.anchor = anchor;
  std::memcpy(mark.text, text, size_t(n));
  for (const NameMark& drawn : marks.names) {
    if (drawn.anchor == anchor && std::strcmp(drawn.text, mark.text) == 0) {
      at = {drawn.box.Left, drawn.box.Top};
      return true;
    }
  }
  const ImageRect symbol = WaypointSymbolBox(anchor.x, anchor.y, 0);
  const ImageRect standard = StandardNameBox(anchor, width, height);
  const int32_t above = standard.Top;
  // Below: as far under the symbol as above is over it.
  const int32_t below = symbol.Bottom + (symbol.Top - (above + height + 1));
  const int32_t centred = standard.Left, right = symbol.Right + 1, left = symbol.Left - 1 - (width + 1);
  const int32_t middle = anchor.y - (height + 1) / 2;
  const SurfacePoint places[] = {{centred, above}, {centred, below}, {right, middle}, {left, middle},
                                 {right, above},   {left, above},    {right, below},  {left, below}};
  for (size_t i = 0; i < std::size(places); ++i) {
    const SurfacePoint p = places[i];
    const ImageRect box{p.x, p.y, p.x + width + 1, p.y + height + 1};
    // Above, the name is drawn as it always was when its first pixel lies
    // on the image; elsewhere it must lie on it whole.
    if (i == 0 ? !IsPointInSurface(p) : !WhollyOnImage(box)) continue;
    if (NameMeetsAnything(box, anchor)) continue;
    mark.box = box;
    marks.names.push_back(mark);
    at = p;
    return true;
  }
  return false;
}

}  // namespace

WaypointOverlayEntry GetWaypointOverlayEntry(int id) {
  if (!ValidId(id)) return {};
  OverlayCache& c = Cache();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.entries[size_t(id)];
}

uint8_t IsWaypointOverlayComplete() {
  OverlayCache& c = Cache();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.complete;
}

void ResetWaypointOverlay() {
  std::vector<WaypointOverlayEntry> fresh(kOverlayEntryCount);
  for (int id = 0; id < kOverlayEntryCount; ++id) {
    WaypointRecord record{};
    WaypointOverlayEntry& entry = fresh[size_t(id)];
    if (WaypointStore::Get(record, id) == 0) continue;
    Fill(entry, record);
    entry.x = entry.y = 0;
    entry.state = kOverlayOffImage;
  }
  OverlayCache& c = Cache();
  {
    std::lock_guard<std::mutex> guard(c.lock);
    std::copy(fresh.begin(), fresh.end(), c.entries.begin());
    c.complete = 0;
    c.hitFound = 0;
    c.hitId = kNoWaypointHit;
  }
  for (uint16_t& hit : Selection().waypointHits) hit = kNoWaypointHit;
  if (OnGuiThread()) Marks().Clear();
}

void InvalidateWaypointOverlay() {
  SetComplete(0);
  if (OnGuiThread()) Marks().Clear();
}

void UpdateWaypointOverlay(int id, WaypointRecord record, uint8_t present) {
  if (!ValidId(id)) return;
  if (present != 0) {
    if (id == kBacktrackStartWaypoint) return;
    if (id == kBacktrackEndWaypoint && TakeBacktrackOverlayRefresh() == 0) return;
  }
  const bool gui = OnGuiThread();
  bool wasVisible = false, nowVisible = false, changed = false;
  {
    OverlayCache& c = Cache();
    std::lock_guard<std::mutex> guard(c.lock);
    WaypointOverlayEntry& entry = c.entries[size_t(id)];
    wasVisible = entry.Visible();
    if (present != 0) {
      Fill(entry, record);
      if (gui) {
        Locate(entry);
      } else {
        entry.state = kOverlayOffImage;  // located by the next overlay pass
      }
      nowVisible = entry.Visible();
      changed = true;
    } else if (entry.state != kOverlayNoWaypoint) {
      entry.state = kOverlayNoWaypoint;
      changed = true;
    }
  }
  if (!changed) return;
  // The old symbol goes only with a full redraw; off the GUI thread the new
  // one waits for it too.
  if (wasVisible || (!gui && present != 0)) RequestMapRefresh(kOverlayRedraw);
  if (gui && present != 0 && !wasVisible && nowVisible && GetMapCanvas().IsCreated()) DrawWaypoint(id, 1);
}

uint8_t DrawWaypointOverlay(int draw) {
  if (PollDrawAbort() != 0) {
    SetComplete(0);
    return 1;
  }
  uint8_t aborted = 0;
  const bool drawing = draw != 0 && CanDraw();
  const std::vector<int16_t> slots = WaypointNameIndex::Slots();
  // Every symbol's place first, so that no name goes where a symbol drawn
  // after it will stand.
  if (drawing) {
    ForEachDrawnWaypoint(slots, [](int id, const WaypointOverlayEntry& entry, const WaypointRecord&) { MarkSymbol(id, entry); });
  }
  for (int16_t id : slots) {
    if (!ValidId(id)) continue;
    const WaypointOverlayEntry entry = LocateEntry(id);
    if (drawing && entry.Visible()) DrawWaypoint(id, 1);
    if (PollDrawAbort() != 0) {
      aborted = 1;
      break;
    }
  }
  if (aborted == 0 && IsBacktrackRunning()) {
    const WaypointOverlayEntry entry = LocateEntry(kBacktrackEndWaypoint);
    if (drawing && entry.Visible()) DrawWaypoint(kBacktrackEndWaypoint, 1);
  }
  SetComplete(aborted == 0 ? 1 : 0);
  return aborted;
}

void KeepWaypointRoom() {
  if (!CanDraw()) return;
  const MapFont* font = DefaultMapTextFont();
  if (font == nullptr) return;
  OverlayDrawScope scope;
  TextStyle saved;
  GetTextStyle(saved);
  SetTextFont(font);
  ForEachDrawnWaypoint(WaypointNameIndex::Slots(), [&](int, const WaypointOverlayEntry& entry, const WaypointRecord& record) {
    KeepRoom(WaypointSymbolBox(entry.x, entry.y, entry.icon));
    char label[kWaypointNameLength + 1] = {};
    WaypointLabelText(record, label);
    const int n = TrimmedTextLength(label, kWaypointNameLength);
    const ImageRect name = StandardNameBox({entry.x, entry.y}, MeasureTextWidth(label, n), font->height);
    if (IsPointInSurface({name.Left, name.Top})) KeepRoom(name);
  });
  GetDrawingState().textStyle = saved;
}

void DrawWaypoint(int id, int honourSetting) {
  WaypointRecord record{};
  if (!DrawsWaypoint(id, honourSetting, record)) return;
  const WaypointOverlayEntry entry = GetWaypointOverlayEntry(id);
  MarkSymbol(id, entry);
  DrawWaypointSymbol(entry.x, entry.y, entry.icon);
  char label[kWaypointNameLength + 1] = {};
  WaypointLabelText(record, label);
  DrawWaypointLabel(entry.x, entry.y, label);
}

void DrawWaypointSymbol(int32_t x, int32_t y, uint8_t icon) {
  OverlayDrawScope scope;
  DrawIconSymbol(x, y, icon);
}

int TrimmedTextLength(const char* text, int limit) {
  int length = 0;
  for (int i = 0; i < limit && text[i] != '\0'; ++i) {
    if (text[i] != ' ') length = i + 1;
  }
  return length > 0 ? length : 1;
}

void DrawWaypointLabel(int32_t x, int32_t y, const char* text) {
  OverlayDrawScope scope;
  TextStyle saved;
  GetTextStyle(saved);
  const MapFont* font = DefaultMapTextFont();
  SetTextFont(font);
  const int n = TrimmedTextLength(text, kWaypointNameLength);
  const int32_t width = MeasureTextWidth(text, n);
  SurfacePoint at;
  if (font != nullptr && PlaceWaypointName({x, y}, text, n, width, font->height, at)) {
    SetTextPosition(at);
    SetTextLayout(1, 0, 0);
    SetMapTextColor(kOverlayColour);
    DrawMapText(text, n);
  }
  GetDrawingState().textStyle = saved;
}

uint8_t HitTestWaypoints(int32_t x, int32_t y, uint16_t& idOut, char (&nameOut)[kWaypointNameLength + 1]) {
  idOut = kNoWaypointHit;
  nameOut[0] = '\0';
  SetHitWaypoint(0, kNoWaypointHit);
  const uint8_t aborted = PollDrawAbort() != 0 ? 1 : 0;
  const std::vector<int16_t> index = WaypointNameIndex::Slots();
  if (aborted != 0 || IsWaypointOverlayComplete() == 0 || index.empty()) return aborted;
  uint8_t stop = 0;
  int hits = 0;
  for (int16_t id : index) {
    const WaypointOverlayEntry entry = GetWaypointOverlayEntry(id);
    if (entry.Visible() && std::abs(entry.x - x) <= kHitTolerance && std::abs(entry.y - y) <= kHitTolerance) {
      idOut = uint16_t(id);
      char name[kWaypointNameLength] = {};
      WaypointStore::GetName(id, name);
      const int n = TrimmedTextLength(name, kWaypointNameLength);
      std::memcpy(nameOut, name, size_t(n));
      nameOut[n] = '\0';
      Selection().waypointHits[hits++] = uint16_t(id);
      if (hits == kSelectionWaypointHits) break;
    }
    if (PollDrawAbort() != 0) {
      stop = 1;
      break;
    }
  }
  SetHitWaypoint(idOut != kNoWaypointHit ? 1 : 0, idOut);
  return stop;
}

void SetHitWaypoint(uint8_t found, uint16_t id) {
  OverlayCache& c = Cache();
  std::lock_guard<std::mutex> guard(c.lock);
  c.hitFound = found;
  c.hitId = id;
}

uint8_t GetHitWaypoint(uint16_t& idOut) {
  OverlayCache& c = Cache();
  std::lock_guard<std::mutex> guard(c.lock);
  idOut = c.hitId;
  return c.hitFound;
}

int DrawNavigationLines() {
  LegRecord leg{};
  RoutePointRef from{}, to{};
  if (GetGotoLeg(leg, from, to) != 0) {
    DrawGotoLines(0);
    return kGotoRouteNumber;
  }
  int route = -1;
  if (GetActiveRoute(route) && DrawRouteLegs(route) != 0) return route;
  return -1;
}

void DrawGotoLines(int mode) {
  const bool positionLine = ReadSetting(setting::ShowWaypointIcons) != 0;  // "Pos-Dest Line"
  const bool departureLine = ReadSetting(setting::ShowWaypointNames) != 0;  // "Depart-Dest Line"
  if (mode == 1 ? !positionLine : !departureLine) return;
  DrawGotoLine(mode);
  if (mode == 1 && departureLine) DrawGotoLine(0);
}

int DrawGotoLine(int mode) {
  if (!CanDraw()) return 0;
  TakePendingGotoLineReset();
  const int destination = GetDestinationWaypoint();
  if (!ValidId(destination)) return 0;
  LegRecord leg{};
  RoutePointRef from{}, to{};
  bool followsRoute = false;
  int route = -1;
  if (GetGotoLeg(leg, from, to) == 0) {
    if (mode == 0) return 0;
    int j = 0;
    if (!GetActiveRoute(route) || !RouteStore::GetActiveLeg(route, j) || !RouteStore::GetLeg(route, j, leg, from, to))
      return 0;
    followsRoute = true;
  }
  GeoPoint start;
  if (mode == 1) {
    PositionFix fix{};
    FixHeader header{};
    if (GetCurrentFix(fix, header) == 0) return 1;
    EraseGotoLine();
    start = {fix.longitude * kRadToDeg, fix.latitude * kRadToDeg};
  } else {
    const int w = RoutePointWaypoint(from);
    if (w < 0) return 0;
    start = CachedPosition(w);
  }
  const int target = RoutePointWaypoint(to);
  if (target < 0) return 0;
  GeoPoint end = CachedPosition(target);
  end.Longitude = TowardLongitude(end.Longitude, start.Longitude);
  const MapImagePoint a = GeoToScreen(start.Longitude, start.Latitude);
  const MapImagePoint b = GeoToScreen(end.Longitude, end.Latitude);
  SurfaceLine visible;
  if (!(a == b) && ClipToImage(LineBetween(a, b), visible)) {
    if (mode == 1) {
      gotoLine = {a.x, a.y, b.x, b.y};
      XorGotoLine(gotoLine);
      if (followsRoute && GetActiveRoute(route)) DrawRouteLegs(route);
    } else {
      OverlayDrawScope scope;
      DrawLineStyle(kActiveLegSymbol, visible);
    }
  }
  if (destination == kGisFeatureWaypoint && IsPointInMapWindow(b.x, b.y, 0) > 0) DrawOverlaySymbolZero(b.x, b.y);
  return 1;
}

int EraseGotoLine() {
  if (gotoLine.x0 == -1 || gotoLine.y0 == -1 || gotoLine.x1 == -1 || gotoLine.y1 == -1) return 0;
  if (CanDraw()) XorGotoLine(gotoLine);
  gotoLine = GotoLineCache{};
  return 1;
}

int ResetGotoLine() {
  if (!OnGuiThread()) {
    gotoLineResetPending.store(true);
    RequestMapRefresh(kOverlayRedraw);
    return -1;
  }
  gotoLineResetPending.store(false);
  EraseGotoLine();
  gotoLine = GotoLineCache{};
  return -1;
}

GotoLineCache GetGotoLineCache() { return gotoLine; }

int DrawRouteLegs(int route) {
  if (route < 0 || route >= kRouteCount) return 0;
  const RouteRecord record = CopyRoute(route);
  if (record.inUse == 0) return 0;
  const int legs = record.legCount < 0 ? 0 : (record.legCount > kRouteLegs ? kRouteLegs : record.legCount);
  int activeLeg = -1;
  int active = -1, j = 0;
  if (GetActiveRoute(active) && active == route && RouteStore::GetActiveLeg(route, j))
    activeLeg = record.reversed != 0 ? legs - j - 1 : j;
  if (!CanDraw()) return 1;
  OverlayDrawScope scope;
  int w = RoutePointWaypoint(record.points[0]);
  bool previousValid = w >= 0;
  GeoPoint previous = previousValid ? CachedPosition(w) : GeoPoint{};
  for (int n = 1; n <= legs; ++n) {
    w = RoutePointWaypoint(record.points[n]);
    const bool nextValid = w >= 0;
    GeoPoint next = nextValid ? CachedPosition(w) : GeoPoint{};
    next.Longitude = TowardLongitude(next.Longitude, previous.Longitude);
    const MapImagePoint a = GeoToScreen(previous.Longitude, previous.Latitude);
    const MapImagePoint b = GeoToScreen(next.Longitude, next.Latitude);
    const bool bothValid = previousValid && nextValid;
    previous = next;
    previousValid = nextValid;
    SurfaceLine visible;
    if (!bothValid || a == b || !ClipToImage(LineBetween(a, b), visible)) continue;
    if (n - 1 == activeLeg) {
      EraseActiveLeg(visible);
      DrawLineStyle(kActiveLegSymbol, visible);
    } else {
      DrawLineStyle(kPlainLegSymbol, visible);
    }
  }
  return 1;
}

void DrawRouteWaypoints(int route) {
  if (ReadSetting(setting::ShowMapInfo) != 0) return;  // the waypoint overlay drew them all
  if (route < 0 || route >= kRouteCount) return;
  const RouteRecord record = CopyRoute(route);
  if (record.inUse == 0) return;
  const int legs = record.legCount < 0 ? 0 : (record.legCount > kRouteLegs ? kRouteLegs : record.legCount);
  // Every point's symbol first, as the overlay pass does it.
  for (int n = 0; n <= legs && legs > 0; ++n) {
    const int id = RoutePointWaypoint(record.points[n]);
    WaypointRecord point{};
    if (DrawsWaypoint(id, 0, point)) MarkSymbol(id, GetWaypointOverlayEntry(id));
  }
  for (int n = 0; n < legs; ++n) DrawWaypoint(RoutePointWaypoint(record.points[n]), 0);
  if (legs > 0) DrawWaypoint(RoutePointWaypoint(record.points[legs]), 0);
}

void DrawOverlaySymbolZero(int32_t x, int32_t y) {
  OverlayDrawScope scope;
  DrawIconSymbol(x, y, 0);
}

void DrawPointListOverlay() {
  if (!CanDraw()) return;
  const OverlayPointList& list = GetOverlayPointList();
  if (list.points == nullptr || list.count <= 0) return;
  OverlayDrawScope scope;
  ResetPointBuffer();
  if (list.count >= 2) {
    for (int16_t i = 0; i + 1 < list.count; ++i) {
      const double fromLongitude = list.points[i][0];
      const double toLongitude = TowardLongitude(list.points[i + 1][0], fromLongitude);
      const MapImagePoint a = GeoToScreen(fromLongitude, list.points[i][1]);
      const MapImagePoint b = GeoToScreen(toLongitude, list.points[i + 1][1]);
      SurfaceLine visible;
      if (a == b || !ClipToImage(LineBetween(a, b), visible)) continue;
      DrawLineStyle(kPlainLegSymbol, visible);
    }
  }
  for (int16_t i = 0; i < list.count; ++i) {
    const MapImagePoint p = GeoToScreen(list.points[i][0], list.points[i][1]);
    DrawOverlaySymbolZero(p.x, p.y);
  }
}

MapSelection& GetMapSelection() { return Selection(); }

void ResetMapSelections() {
  MapSelection& s = Selection();
  for (uint16_t& hit : s.waypointHits) hit = kNoWaypointHit;
  for (MapObjectSlot& slot : s.objects) slot = MapObjectSlot{};
}

int CountMapSelections() {
  const MapSelection& s = Selection();
  int n = 0;
  for (uint16_t hit : s.waypointHits) n += hit != kNoWaypointHit ? 1 : 0;
  for (const MapObjectSlot& slot : s.objects) n += slot.name[0] != '\0' ? 1 : 0;
  return n;
}

void SetSelectedObject(uint8_t flag, const GeoPoint& position) {
  MapSelection& s = Selection();
  s.selectedPosition = position;
  s.selected = flag;
  if (flag != 0) SetHitWaypoint(0, kNoWaypointHit);
}

uint8_t GetSelectedObjectPosition(GeoPoint& position) {
  const MapSelection& s = Selection();
  position = s.selectedPosition;
  return s.selected;
}

void ClearMapSelection() {
  for (auto& pair : Selection().highlight) pair[0] = pair[1] = 0;
}

}  // namespace ostrel
