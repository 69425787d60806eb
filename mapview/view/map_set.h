// The map set: the loaded vector maps the map view draws (the base map and
// the additional maps its configuration names) with their layer table, map
// groups, name tables, attribute database, scale list, layer control,
// transform and elevation layer; the zoom-level model that decides which
// layers show; the view navigation (fit, zoom, pan, start-up view) and the
// per-render coverage of each map.
//
// One map set is current for the whole program: CreateMapSet
// (mapview/screen/map_set_open.h) opens it from "lay_info.ini" at start-up and it lives until the program ends. A failed
// open leaves an empty, closed set (OpenStatus 0) that is still current.
// GUI thread only; what the PC link reads of the map groups is published as
// a copy of its own (map_set_links.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapdb/config/map/scale_list.h"
#include "mapview/view/map_types.h"
#include "mapview/view/map_zoom.h"

namespace ostrel {

class AttributeDatabase;
class FieldInterpreterSet;
class LayerControlList;
class MapSetConfig;
class TopoLayer;
struct ForbiddenSemTypeTable;
struct LayerRecord;
struct MapCollection;
struct MapGroup;
struct MapTransform;
struct NameTable;
struct SearchGroupList;
struct StateList;

// The factors from map units to view-scale units along x and y.
inline constexpr double kMapUnitFactorX = 35.99280143971205;
inline constexpr double kMapUnitFactorY = 38.76908165737824;
// The allowed view scales, whatever a caller asks for.
inline constexpr double kSmallestViewScale = 10.0;
inline constexpr double kLargestViewScale = 20000000.0;
// The map image the view operations work in, and its centre.
inline constexpr ImageRect kMapImageRect{0, 0, 383, 383};
inline constexpr int32_t kMapImageCentre = 191;
// The factor of one zoom step when a rectangle is fitted.
inline constexpr double kFitZoomStep = 1.1;

class MapSet : public MapSearchSetup {
 public:
  MapSet();
  virtual ~MapSet();
  MapSet(const MapSet&) = delete;
  MapSet& operator=(const MapSet&) = delete;

  // Opening and closing.
  // Opens the set from its configuration file; OpenStatus tells the outcome.
  // Any failure closes what was built (nothing is left half open). The open
  // makes the elevation layer and classifies the layers for the renderer,
  // which stand above the view: it is the map screen's
  // (mapview/screen/map_set_open.cpp).
  int16_t Open(std::string_view name);
  // Frees everything the set owns; safe on a partly built set.
  void Close();
  // One icon table per name table with POI categories; 1 when built.
  int BuildPoiIconTables();

  // 1 when the set has an elevation layer.
  int16_t HasTopoLayer() const { return ElevationLayer != nullptr ? 1 : 0; }

  // Rendering.
  // When open: the level filter and the layers of every map for the view
  // rectangle of the map image.
  void RenderView(const ImageRect& view);
  // Decides for every map whether it is out of view, touching it, or the
  // map drawn at this zoom; OnlyBaseMapInView follows.
  void UpdateCoverage(const MapRect& view);

  // Zoom model (map_zoom.cpp).
  // Chooses the layer-control sub-map for the view; 1 when one applies.
  int ApplyLayerControl();
  // The current scale-list index (low 8 bits); with sync first the index
  // nearest the view scale becomes current.
  uint8_t GetZoomIndex(int sync);

  // View navigation (map_navigation.cpp). The view scale stays within the
  // allowed range; zooms re-centre and correct for the latitude; the
  // elevation layer is told after every change.
  // Fits the map rectangle into the image rectangle: mode 1 pans and zooms
  // about the image origin keeping the rotation, any other mode sets a new
  // north-up transform. 0 without change when the set is not open, the
  // image rectangle is empty or the map rectangle is a point.
  int FitRect(double minX, double maxX, double minY, double maxY, const ImageRect& screen, int mode);
  int FitRectInImage(double minX, double maxX, double minY, double maxY);
  // Shows the view corners in the image rectangle (same modes); 0 without
  // change for degenerate corners or rectangles.
  int ShowCorners(ViewCorners corners, const ImageRect& screen, int mode);
  int ShowCornersInImage(const ViewCorners& corners);
  // Moves the view so that the point (dx, dy) away shows where the old
  // view was.
  void PanBy(double dx, double dy);
  // One step of the scale list in or out about the centre (degrees): the
  // view is re-centred on it. The map screen zooms about the position its
  // view is centred on (StepZoom, mapview/screen/map_zoom_step.h).
  void ZoomIn(const GeoPoint& centre);
  void ZoomOut(const GeoPoint& centre);
  // Zooms to a scale-list index (0 is taken as 1, beyond the list as its
  // last) and stores it in the MapZoomLevel setting.
  void ZoomToIndex(uint8_t index);
  // Shows the rectangle with a 5 % margin; a point only re-centres.
  void ShowMapRect(double minX, double maxX, double minY, double maxY);
  // Shows the configured initial view, snapped to the nearest scale.
  void ShowStartupView();
  void RefreshElevationView();

  // The scale of a scale-list index; the last scale for any index outside
  // the list.
  double ScaleOf(int32_t index) const;

  ForbiddenSemTypeTable* ForbiddenTypes = nullptr;  // owned
  TopoLayer* ElevationLayer = nullptr;              // owned; null without elevation data
  int32_t PoiIconsLoaded = 0;
  int32_t OpenStatus = 0;
  int32_t LayersReady = 0;  // 1 from the moment the layer bounds are known
  MapRect Bounds{-180, 180, -90, 90};
  MapTransform* Transform = nullptr;  // owned
  MapCollection* Collection = nullptr;  // owned
  LayerRecord* Layers = nullptr;        // owned, engine allocation
  uint16_t LayerCount = 0;
  std::unique_ptr<MapSetConfig> Config;  // only while Open runs
  std::unique_ptr<NameTable[]> NameTables;  // one slot per layer
  uint16_t NameTableCount = 0;
  std::unique_ptr<MapGroup[]> Groups;  // base map first
  uint16_t GroupCount = 0;
  LayerControlList* LayerControls = nullptr;  // owned
  ScaleList Scales;
  uint16_t LayerControlSelection = 0;
  AttributeDatabase* AttributeDb = nullptr;  // owned; null when no map names one
  std::unique_ptr<uint16_t[]> InspectionOrder;
  uint16_t InspectionCount = 0;
  // 1 unless an additional map is in view at its own level.
  uint16_t OnlyBaseMapInView = 1;
  PoiIconTables PoiIcons{0, nullptr};  // owned maps
  FieldInterpreterSet* Interpreters = nullptr;  // owned; the current set while open
  // The allowed view scales and the transform's factors once open.
  double LargestViewScale = kLargestViewScale;
  double SmallestViewScale = kSmallestViewScale;
  double MetricFactor = 1.0;
  double UnitFactorX = 1.0, UnitFactorY = 1.0;
  // The base map's search groups, the search group of its cities and the
  // state abbreviations of its addresses are the MapSearchSetup base's.

 private:
  bool OpenLayers();
  bool OpenLayerFiles(const uint8_t* enabled, uint16_t* order, const int32_t* cacheLimits);
  void ComputeBounds();
  void FinishOpen();
  void FreePoiIconTables();
  void FreeLayerTable();
  bool linksPublished_ = false;
};

// The current map set, or null before one is made current.
MapSet* CurrentMapSet();
void SetCurrentMapSet(MapSet* set);
// The map set constructed last and not yet destroyed, or null.
MapSet* LastConstructedMapSet();

// Makes a new, closed map set current, replacing and destroying one made
// here before; null without memory. The map screen opens it (CreateMapSet
// and EnsureMapSet, mapview/screen/map_set_open.h).
MapSet* NewCurrentMapSet();
// Destroys the set made by NewCurrentMapSet (shutdown).
void DestroyMapSet();

// The group accessors on the last constructed set: 0 and null without one,
// null for a group beyond the count.
uint16_t GetMapGroupCount();
const char* GetMapGroupName(int group);
const char* GetMapGroupVersion(int group);
AttributeDatabase* GetMapAttributeDatabase();

// Set to 1 when a map set opens; the elevation layer is drawn only while
// it is set.
uint16_t& ElevationLayerOn();
// The elevation layer of the open set, or null.
TopoLayer*& CurrentElevationLayer();

// Always 0.
int16_t PollDrawAbort();
// The map's poll while it renders: at most every 5 ms it takes in pending
// key-downs, and one other than ENTER stops the render
// (MapRenderAborted). GUI thread only.
void MapIdleHook(int argument = 0);
// Runs the map idle hook and answers the renderer's aborted flag.
int16_t IsMapRenderAborted();
// The renderer's aborted flag.
int16_t& MapRenderAborted();

}  // namespace ostrel
