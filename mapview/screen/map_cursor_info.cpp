/*
 * Finds what lies at a point of the map image and prepares the text of the information strip.
 * IdentifyUnderCursor picks the point, has FindObjectNamesAt look for up to two names and
 * ListObjectsAt fill the selection slots, and then lets a waypoint, an extension or the elevation
 * replace the first line. PrepareCursorInfoText turns the lines into the shown text at the end.
 * Both searches go through WalkObjectsAt, which filters layers and objects. The state lives in one
 * static MapCursorInfo, whose complete flag decides whether a repeated point is skipped and
 * whether a draw abort is polled.
 */
#include "mapview/screen/map_cursor_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/language/text_cut.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/map/scale_list.h"
#include "mapdb/search/attribute_database.h"
#include "mapdb/search/attribute_table.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/object_types.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/render/layer_categories.h"
#include "mapview/render/object_names.h"
#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_mode.h"
#include "mapview/screen/map_overlays.h"
#include "mapview/screen/map_status.h"
#include "mapview/view/map_view_record.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_extensions.h"
#include "mapview/view/map_coordinates.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "navigation/fix/position_fix.h"
#include "navigation/format/unit_format_distance.h"
#include "platform/gui/text/text_codec.h"
#include "mapview/screen/map_highlight.h"

namespace ostrel {
namespace {

constexpr int kIdentifyNames = 2;       // names sought (identification mode 2)
constexpr int32_t kPointWindowHalf = 8;  // pixels, point layers
constexpr int32_t kWindowMargin = 4;     // pixels added to the radius
constexpr int32_t kMovingRadius = 2;     // the layers' alignment
constexpr uint8_t kTextColour = 3;
constexpr uint16_t kCoveringStyle = 2;   // an area style that hides the map below
constexpr uint8_t kDetailMapType = 2;
constexpr char kBlankName[] = "              ";  // 14 blanks: names at or below are not names
constexpr uint32_t kNoIds[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
// The strips the shown text goes into.
constexpr SurfaceRect kDataStripText{9, 236, 268, 292};
constexpr SurfacePoint kDataStripTextAt{11, 266};
constexpr SurfaceRect kFullScreenStrip{0, 239, 296, 319};
constexpr size_t kShortText = 12;

MapCursorInfo& Info() {
  static MapCursorInfo info;
  return info;
}

// The text's first size - 1 bytes at most, and zeros to the end of out (a
// longer text is cut: the strip shows what fits).
void CopyText(char* out, size_t size, const char* text) {
  // size must be at least 1, since size - 1 would wrap at 0. Zeroing the tail removes the rest of
  // a longer earlier text.
  const size_t length = strnlen(text, size - 1);
  std::memcpy(out, text, length);
  std::memset(out + length, 0, size - length);
}

const char* CursorText() { return GetUiMessage(text::kCursor); }

// A map's name as a found line: the strips show the lines as the language's
// text (a name beside "Elevation 1634 ft" or "Cursor"), so the name goes in
// as gui::SingleByteTextIn gives it, cut on a character boundary.
void CopyName(char* line, const char* name) {
  CopyCut(line, kMapCursorLineBytes, gui::SingleByteTextIn(name).c_str(), kMapCursorLineBytes - 1);
}

// A found line as a terminated text (the line may fill all 42 bytes).
std::string Line(int i) {
  const char* line = Info().found.lines[i];
  return std::string(line, strnlen(line, kMapCursorLineBytes));
}

void ClearSelectionRecord() { Info().selection = CursorSelection{}; }

// The query windows of a walk around a map image point.
struct WalkWindows {
  MapWindow around;  // radius + 4 pixels
  MapWindow point;   // 8 pixels, for point layers
};

// The absolute values keep each low bound below its high one, whatever signs the conversion gives.
// A half of 6 makes a window 12 pixels across.
MapWindow WindowAround(const MapTransform& transform, const MapPoint& centre, int32_t half) {
  const MapPoint units = transform.PixelsToMapUnits(half, half);
  const double hx = std::fabs(units.X), hy = std::fabs(units.Y);
  return MapWindow{centre.X - hx, centre.X + hx, centre.Y - hy, centre.Y + hy};
}

// Returns false, with the windows not filled in, when the set lacks its transform, collection or
// layers. With a radius of 2 the wider window reaches 6 pixels each way, with 0 it reaches 4.
bool MakeWindows(MapSet& set, int32_t x, int32_t y, int32_t radius, WalkWindows& windows) {
  if (set.Transform == nullptr || set.Collection == nullptr || set.Layers == nullptr) return false;
  MapTransform& transform = *set.Transform;
  // The viewport comes first because the screen-to-map conversions below work with it.
  transform.SetViewport(kMapImageRect);
  const MapPoint centre = transform.ScreenToMap(x, y);
  windows.around = WindowAround(transform, centre, radius + kWindowMargin);
  windows.point = WindowAround(transform, centre, kPointWindowHalf);
  return true;
}

bool IsPointType(uint8_t type) { return type == kObjectPoint || type == kObjectValuedPoint; }

// Whether the identification walks the layer.
bool IsLayerWalked(const MapSet& set, const LayerRecord& layer, bool topoShown) {
  // Boxed points are left out, and both the configured and the current switch must be on.
  if (layer.ObjectType == kObjectBoxedPoint || layer.ConfiguredEnabled == 0 || layer.Enabled == 0) return false;
  // While the topo layer is shown, area layers are passed over unless they have the covering
  // style.
  if (topoShown && layer.ObjectType == kObjectArea && layer.Style != kCoveringStyle) return false;
  // With the base map alone in view, just the layers of map 0 count, without valued points.
  // Otherwise layers of the other maps count, and those of map 0 if they are marked searchable.
  if (set.OnlyBaseMapInView != 0) return layer.MapIndex == 0 && layer.ObjectType != kObjectValuedPoint;
  return layer.MapIndex != 0 || layer.Searchable != 0;
}

AttributeTable* TableOf(const MapSet& set, const LayerRecord& layer) {
  return set.AttributeDb != nullptr ? set.AttributeDb->Table(layer.TableIndex) : nullptr;
}

// One named object of the walk.
struct NamedObject {
  const VectorObject* object;
  ObjectRef ref;
  const LayerRecord* layer;
  uint16_t layerIndex;
  uint32_t recordId;
  const char* name;
};

// The outcome of a walk.
struct WalkResult {
  bool aborted = false;
  // Something hides the ground at the point. FindObjectNamesAt then leaves its found flag set even
  // without a name, so no elevation is offered.
  bool covered = false;
};

// While complete is 0, during a strip refresh, the abort is not even polled and the search runs to
// its end.
bool PollAbort() { return Info().complete != 0 && PollDrawAbort() != 0; }

// Walks the layers in inspection order and hands every named object to
// visit (which returns false to end the walk); objects passed over for
// their category that are areas of a covering style count as cover.
template <typename Visit>
WalkResult WalkObjectsAt(MapSet& set, const WalkWindows& windows, Visit&& visit) {
  WalkResult result;
  const bool topoShown = IsTopoLayerShown() != 0;
  // A second group of the detail type counts as cover from the start, whatever objects the walk
  // meets.
  if (set.GroupCount > 1 && set.OnlyBaseMapInView == 0 && set.Groups[1].Type == kDetailMapType) result.covered = true;
  bool more = true;
  for (uint16_t k = 0; more && k < set.InspectionCount && !result.aborted; ++k) {
    const uint16_t index = set.InspectionOrder[k];
    if (index >= set.LayerCount) continue;
    const LayerRecord& layer = set.Layers[index];
    if (!IsLayerWalked(set, layer, topoShown)) continue;
    AttributeTable* table = TableOf(set, layer);
    MapLayer* query = set.Collection->GetLayer(index);
    // Plain point layers get the fixed 8-pixel window; valued points share the radius window with
    // lines and areas.
    const MapWindow& window = layer.ObjectType == kObjectPoint ? windows.point : windows.around;
    if (query == nullptr || !query->SetQueryWindow(window, kSelectIntersecting)) continue;
    const bool coveringLayer = layer.Style == kCoveringStyle;
    ObjectRef ref{};
    VectorObject* object = nullptr;
    while (more && query->NextObject(&ref, nullptr, &object)) {
      // The break still reaches EndQuery below, so an aborted walk does not leave its query open.
      if (PollAbort()) {
        result.aborted = true;
        break;
      }
      if (object == nullptr) continue;
      const bool coveringArea = object->typeCode == kObjectArea && coveringLayer;
      // An object turned away for its category can still hide the map, so a covering area is noted
      // before it is dropped. One outside the zoom range is dropped without that.
      if (!AttributeTable::AcceptsObjectCategory(object, table)) {
        if (coveringArea) result.covered = true;
        continue;
      }
      if (!IsObjectInZoomRange(&set.Scales, *object)) continue;
      uint16_t hasId = 0;
      const int32_t id = object->GetRecordId(&hasId);
      // An object without a record id ends the walk of its layer, and the next layer still
      // follows. An id of 0xFFFFFFFF just passes over the one object.
      if (hasId == 0) {
        if (coveringArea) result.covered = true;
        break;
      }
      char name[kObjectNameSize];
      if (table == nullptr || uint32_t(id) == 0xFFFFFFFF || ReadLabelName(table, *object, name) == 0) continue;
      // Compares by sort order, not for equality: an empty name or three blanks sort below the 14
      // blanks and are dropped, while "A" sorts above and is kept.
      if (std::strcmp(name, kBlankName) <= 0) continue;
      // The name points into a buffer local to the loop, so a visitor has to copy it before
      // returning.
      more = visit(NamedObject{object, ref, &layer, index, uint32_t(id), name});
    }
    query->EndQuery();
  }
  return result;
}

// The geographic position of a named point.
GeoPoint PointPosition(const VectorObject& object) {
  // The two point types keep their position differently, so each is read by its own class. The y
  // is negated because it runs opposite to the geographic one.
  const MapUnitPoint p = object.typeCode == kObjectValuedPoint ? ValuedPointObject::GetMapPosition(&object)
                                                               : PointObject::GetMapPosition(&object);
  return GeoPoint{p.x, -p.y};
}

void StripTextStyle(const MapFont* font) {
  SetTextFont(font);
  SetMapTextColor(kTextColour);
}

// Clears a rectangle of the composed screen and marks it for the screen.
void ClearStrip(const SurfaceRect& rect) {
  // The caller's surface is put back after the fill. The dirty mark goes on the base layer, so the
  // next composition copies the cleared strip to the cursor screen.
  const uint8_t surface = SetCurrentSurface(kSurfaceScreen);
  FillSurfaceRect(rect);
  SetCurrentSurface(surface);
  AddLayerDirtyRect(CompositionBaseLayer(), int16_t(rect.left), int16_t(rect.top), int16_t(rect.right),
                    int16_t(rect.bottom));
}

void SetScreenTextPosition(SurfacePoint at) {
  const uint8_t surface = SetCurrentSurface(kSurfaceScreen);
  SetTextPosition(at);
  SetCurrentSurface(surface);
}

void PrepareDataStripText(int16_t kind, bool cursorMode, bool drawing) {
  MapCursorInfo& info = Info();
  // Outside cursor mode the shown text, the remembered text and the count stay untouched; at most
  // the scale display is redrawn.
  if (!cursorMode) {
    if (drawing) {
      StripTextStyle(SecondMapTextFont());
      ClearScaleArea();
      DrawScaleDisplay();
    }
    return;
  }
  const std::string one = Line(0), two = Line(1);
  switch (kind) {
    case 0: CopyText(info.shown, sizeof info.shown, CursorText()); break;
    case 1: CopyText(info.shown, sizeof info.shown, one.c_str()); break;
    // The strip has room for one of the two names. After kind 0 or 1 it takes the one not yet on
    // show, and after kind 2 it keeps its choice. Example: with A on show, finding A and B
    // switches to B, and B stays for as long as both are found.
    case 2: {
      const bool oneOnShow = one == info.previous;
      if (info.lastShownKind == 0 || info.lastShownKind == 1) {
        CopyText(info.shown, sizeof info.shown, (oneOnShow ? two : one).c_str());
      } else if (info.lastShownKind == 2) {
        CopyText(info.shown, sizeof info.shown, (oneOnShow ? one : two).c_str());
      }
      break;
    }
    default: break;
  }
  // Kinds below 1 leave the remembered name alone, so the next pair is still compared with the
  // last name shown.
  if (kind == 1 || kind == 2) CopyText(info.previous, sizeof info.previous, info.shown);
  info.found.count = kind;
  if (drawing) {
    // Just the style, the cleared strip and the text position are prepared here; the text itself
    // waits in info.shown.
    StripTextStyle(DefaultMapTextFont());
    DrawScaleDisplay();
    ClearStrip(kDataStripText);
    SetScreenTextPosition(kDataStripTextAt);
  }
}

void PrepareFullScreenText(int16_t kind, bool cursorMode, bool drawing) {
  MapCursorInfo& info = Info();
  if (drawing) StripTextStyle(DefaultMapTextFont());
  // Without a name the count becomes 0 and info.shown keeps its old text; the strip is redrawn as
  // a cursor strip or as a boxed scale bar.
  if (kind <= 0) {
    info.found.count = 0;
    if (!drawing) return;
    if (cursorMode) {
      DrawCursorInfoStrip();
    } else {
      ClearStrip(kFullScreenStrip);
      DrawScaleBar(kSurfaceScreen, 4, 300);
      const uint8_t surface = SetCurrentSurface(kSurfaceScreen);
      DrawStripBox(kFullScreenStrip.left, kFullScreenStrip.right, kFullScreenStrip.top, kFullScreenStrip.bottom);
      SetCurrentSurface(surface);
    }
    return;
  }
  if (kind == 1) {
    CopyText(info.shown, sizeof info.shown, Line(0).c_str());
  } else if (kind == 2) {
    // Both names fit on the full-width strip, so they are joined, as in "A / B", instead of taking
    // turns.
    CopyText(info.shown, sizeof info.shown, (Line(0) + " / " + Line(1)).c_str());
  } else {
    // A kind above 2 falls back to the cursor text and is counted as nothing found.
    CopyText(info.found.lines[0], kMapCursorLineBytes, CursorText());
    CopyText(info.shown, sizeof info.shown, CursorText());
    info.found.count = 0;
  }
  if (!drawing) return;
  ClearStrip(kFullScreenStrip);
  // A text of up to 11 bytes goes to the right of the scale bar at x 96. From 12 bytes on it
  // starts at x 3 and the bar is not drawn.
  if (std::strlen(info.shown) < kShortText) {
    DrawScaleBar(kSurfaceScreen, 2, 298);
    SetScreenTextPosition({96, 297});
  } else {
    SetScreenTextPosition({3, 297});
  }
}

}  // namespace

MapCursorInfo& GetMapCursorInfo() { return Info(); }

MapCursorInfoLines& GetMapCursorInfoLines() { return Info().found; }

void ResetMapCursorInfo() {
  MapCursorInfo& info = Info();
  // The assignment replaces the whole state, so the flag and the two texts have to be set after
  // it.
  info = MapCursorInfo{};
  info.complete = 1;
  CopyText(info.shown, sizeof info.shown, CursorText());
  CopyText(info.previous, sizeof info.previous, CursorText());
  ResetMapSelections();
  SetHitWaypoint(0, kNoWaypointHit);
  SetHighlightedObject(kNoIds, "");
}

// Works in two steps, from the screen point to a sample position and from there to metres. It
// needs the topo layer to be shown, and on 0 the elevation is left unchanged.
int GetElevationAtScreenPoint(int32_t x, int32_t y, float& elevation) {
  MapSet* set = CurrentMapSet();
  TopoLayer* topo = CurrentElevationLayer();
  if (set == nullptr || set->Transform == nullptr || topo == nullptr || IsTopoLayerShown() == 0) return 0;
  int32_t sample[2] = {};
  double metres = 0;
  if (set->Transform->ElevationAtScreenPoint(x, y, sample) == 0 || topo->ElevationAt(sample, metres) == 0) return 0;
  elevation = float(metres);
  return 1;
}

// Asks the elevation layer for a profile of a single point, without requiring the topo layer to be
// shown. Metres starts as kNoElevation, so a sample that is not filled in also gives 0.
int GetElevationAtMapPoint(double longitude, double latitude, float& elevation) {
  MapSet* set = CurrentMapSet();
  if (set == nullptr || set->HasTopoLayer() == 0 || set->ElevationLayer == nullptr) return 0;
  const double point[2] = {longitude, latitude};
  int16_t metres = kNoElevation;
  if (set->ElevationLayer->ElevationsAlongLine(point, 1, &metres, 0) == kProfileFailed || metres == kNoElevation)
    return 0;
  elevation = float(metres);
  return 1;
}

// Objects without a level range pass, as do all objects when there is no scale list. Both ends
// count: a range of 3 to 5 passes at index 3 and 5 but not at 6.
bool IsObjectInZoomRange(const ScaleList* scales, const VectorObject& object) {
  if (scales == nullptr || scales->ScaleCount == 0 || object.label.levelPresent == 0) return true;
  return scales->CurrentIndex >= object.label.levelMin && scales->CurrentIndex <= object.label.levelMax;
}

void SetCursorSelection(uint8_t type, const GeoPoint& position, int16_t nameTable, uint32_t recordId) {
  CursorSelection& s = Info().selection;
  s.selected = 1;
  s.type = type;
  s.position = position;
  s.nameTable = nameTable;
  s.recordId = recordId;
}

void ClearCursorHighlight() { Info().highlight = 0; }

void SetCursorHighlight() { Info().highlight = 1; }

// Returns the number of names, or -1 when the point was already searched, in which case found and
// the lines stay as they were. The function can clear found but does not set it, so the caller
// presets it to 1.
int FindObjectNamesAt(int32_t x, int32_t y, int mode, int32_t radius, uint8_t& found) {
  MapCursorInfo& info = Info();
  if (x == info.lastNamePoint[0] && y == info.lastNamePoint[1] && info.complete != 0) return -1;
  info.lastNamePoint[0] = x;
  info.lastNamePoint[1] = y;
  MapSet* set = CurrentMapSet();
  WalkWindows windows;
  if (set == nullptr || set->OpenStatus == 0 || !MakeWindows(*set, x, y, radius, windows)) {
    found = 0;
    return 0;
  }
  if (PollAbort()) {
    // The remembered point goes back to 0, 0, so an interrupted point elsewhere is searched again
    // at the next call.
    info.lastNamePoint[0] = info.lastNamePoint[1] = 0;
    return 0;
  }
  std::memset(info.found.lines, 0, sizeof info.found.lines);
  int names = 0;
  std::string lastTaken;
  bool highlighted = false, selected = false;
  ClearSelectionRecord();
  const bool topoShown = IsTopoLayerShown() != 0;
  const WalkResult walk = WalkObjectsAt(*set, windows, [&](const NamedObject& o) {
    // A line often comes in several pieces of the same name. With two names sought the walk ends
    // at the second, so the last name taken is the only one to compare with.
    if (names > 0 && lastTaken == o.name) return true;
    const uint8_t type = o.object->typeCode;
    if (names == 0) {
      CopyName(info.found.lines[0], o.name);
    } else if (IsPointType(type)) {
      // A point found second moves the earlier name down and takes the first line: a road "R"
      // followed by a point "P" gives P, R. A line or area found second goes to the second line.
      std::memcpy(info.found.lines[1], info.found.lines[0], kMapCursorLineBytes);
      CopyName(info.found.lines[0], o.name);
    } else {
      CopyName(info.found.lines[1], o.name);
    }
    ++names;
    lastTaken = o.name;
    const bool first = names == 1;
    // A line is highlighted if it is the first name and the topo layer is shown. A waterway sets
    // the cursor's highlight flag but does not become the highlighted object.
    if (type == kObjectLine && first && topoShown) {
      if (IsWaterwayLayer(*set, o.layerIndex) == 0) {
        const uint32_t ids[3] = {o.ref.layerId, o.ref.node, o.ref.slot};
        SetHighlightedObject(ids, o.name);
        highlighted = true;
      }
      SetHitWaypoint(0, kNoWaypointHit);
      SetCursorHighlight();
    }
    if (IsPointType(type)) {
      // A later point overwrites the record of an earlier one, just as it takes the first line, so
      // the selection belongs to the name in lines[0].
      SetCursorSelection(type, PointPosition(*o.object), int16_t(o.layer->NameTableIndex), o.recordId);
      selected = true;
      if (type == kObjectPoint) ClearCursorHighlight();
      else if (first) SetCursorHighlight();
    }
    return names < mode;
  });
  if (names == 0) {
    ClearCursorHighlight();
    // An aborted walk that found no name is not taken as done; one that had already found a name
    // is.
    if (walk.aborted) info.lastNamePoint[0] = info.lastNamePoint[1] = 0;
  }
  // Whatever the walk did not set anew is cleared, so no highlight or selection remains from the
  // previous point.
  if (!highlighted) SetHighlightedObject(kNoIds, "");
  if (!selected) ClearSelectionRecord();
  SetSelectedObject(info.selection.selected, info.selection.position);
  if (names == 0 && !walk.covered) found = 0;
  return names;
}

// Remembers its own last point, apart from the one of the name search, so that both can run for
// the same point. Returns the number of slots filled, or -1 for a point already listed.
int ListObjectsAt(int32_t x, int32_t y, int slots, int32_t radius) {
  MapCursorInfo& info = Info();
  if (x == info.lastListPoint[0] && y == info.lastListPoint[1] && info.complete != 0) return -1;
  info.lastListPoint[0] = x;
  info.lastListPoint[1] = y;
  // The old slots are emptied before the map is checked, so a search that fails does not leave the
  // objects of another point behind.
  ResetMapSelections();
  MapSet* set = CurrentMapSet();
  WalkWindows windows;
  if (set == nullptr || set->OpenStatus == 0 || !MakeWindows(*set, x, y, radius, windows)) return 0;
  const int limit = std::clamp(slots, 0, kSelectionObjectSlots);
  MapSelection& selection = GetMapSelection();
  int filled = 0;
  // The visitor fills a slot before it compares with the limit, so a limit of 0 has to stop here.
  if (limit == 0) return 0;
  WalkObjectsAt(*set, windows, [&](const NamedObject& o) {
    // Valued points each get a slot even under the same name; any other object is dropped when a
    // filled slot already has its name.
    if (o.object->typeCode != kObjectValuedPoint) {
      for (int k = 0; k < filled; ++k) {
        if (std::strcmp(selection.objects[k].name, o.name) == 0) return true;
      }
    }
    MapObjectSlot& slot = selection.objects[filled++];
    CopyText(slot.name, sizeof slot.name, o.name);
    slot.recordId = o.recordId;
    slot.ids[0] = o.ref.layerId;
    slot.ids[1] = o.ref.node;
    slot.ids[2] = o.ref.slot;
    slot.type = o.object->typeCode;
    slot.nameTable = o.layer->NameTableIndex;
    slot.layer = int16_t(o.layerIndex);
    return filled < limit;
  });
  return filled;
}

void PrepareCursorInfoText(int16_t kind) {
  MapCursorInfo& info = Info();
  // Cursor mode is judged here by the position view being held, not by the cursor view's own state
  // as in IsMapCursorMode.
  const bool cursorMode = GetMapViewRecord(kPositionViewRecord).FollowState == kViewHeld;
  // During a strip refresh, or before the canvas exists, the texts and counts are updated but
  // nothing is drawn.
  const bool drawing = info.stripRefresh == 0 && GetMapCanvas().IsCreated();
  if (ReadSetting(setting::MapDataStripShown) == 1) {
    PrepareDataStripText(kind, cursorMode, drawing);
  } else {
    PrepareFullScreenText(kind, cursorMode, drawing);
  }
  // Read after the text is prepared, since that step may have changed the count; the data strip
  // uses it next time to choose between two names.
  info.lastShownKind = info.found.count;
}

void IdentifyUnderCursor(int stripRefresh) {
  MapCursorInfo& info = Info();
  info.stripRefresh = stripRefresh != 0 ? 1 : 0;
  // A strip refresh sets complete to 0, which makes the searches run even for an unchanged point
  // and keeps them from being aborted. It goes back to 1 at the end.
  info.complete = stripRefresh != 0 ? 0 : 1;
  const bool cursorMode = IsMapCursorMode();
  int32_t x = 0, y = 0, radius = 0;
  const MapRotationState& rotation = GetMapRotationState();
  if (cursorMode) {
    const MapViewRecord& cursor = GetMapViewRecord(kCursorViewRecord);
    x = cursor.X;
    y = cursor.Y;
  } else {
    radius = kMovingRadius;
    if (rotation.slow != 0) {
      PositionFix fix{};
      FixHeader header{};
      const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
      MapImagePoint p{position.X, position.Y};
      // The current fix, converted from radians to degrees, replaces the position view's point if
      // it can be read and its mode is not 1.
      if (GetCurrentFix(fix, header) != 0 && fix.fixMode != 1) {
        p = GeoToScreen(fix.longitude * kRadToDeg, fix.latitude * kRadToDeg);
      }
      x = p.x;
      y = p.y;
    } else {
      x = rotation.lookahead.X;
      y = rotation.lookahead.Y;
    }
  }
  uint8_t found = 1;
  const int names = FindObjectNamesAt(x, y, kIdentifyNames, radius, found);
  ListObjectsAt(x, y, kSelectionObjectSlots, radius);
  // A -1 stands for an unchanged point; further down it leaves the earlier count in place.
  int16_t kind = names >= 0 ? int16_t(names) : -1;
  bool hit = false;
  const uint32_t refresh = GetMapRefresh();
  // Waypoints and extensions are asked in cursor mode, and not while a refresh is aborted or a
  // zoom is under way.
  if (cursorMode && !IsMapRefreshAborted() && refresh != kMapRefreshZoomIn && refresh != kMapRefreshZoomOut) {
    uint16_t id = kNoWaypointHit;
    char name[kWaypointNameLength + 1] = {};
    const uint8_t aborted = HitTestWaypoints(x, y, id, name);
    if (id != kNoWaypointHit && aborted == 0) {
      hit = true;
      kind = 1;
      // The waypoint's name goes in if neither a highlighted object nor a selected point claims
      // the line; the kind becomes 1 in both cases.
      if (!SelectHighlightedObject() && info.selection.selected == 0)
        CopyText(info.found.lines[0], kMapCursorLineBytes, name);
    }
    std::string typeName;
    // Asked after the waypoints, so a type name given by the extension replaces a waypoint's name.
    if (auto identify = GetMapExtensions().identifyAt; identify && identify(x, y, typeName)) {
      hit = true;
      kind = 1;
      CopyText(info.found.lines[0], kMapCursorLineBytes, typeName.c_str());
    }
  }
  float elevation = 0;
  // The elevation stands in when the search found neither a name nor cover. After a skipped search
  // found is still 1, so the earlier line stays.
  if (cursorMode && found == 0 && !hit && GetElevationAtScreenPoint(x, y, elevation) != 0) {
    char value[32] = {};
    FormatElevation(elevation, value);
    std::snprintf(info.found.lines[0], kMapCursorLineBytes, "%s %s", GetUiMessage(text::kElevation), value);
    kind = 1;
  }
  if (kind >= 0) info.found.count = kind;
  PrepareCursorInfoText(info.found.count);
  info.complete = 1;
  info.stripRefresh = 0;
}

}  // namespace ostrel
