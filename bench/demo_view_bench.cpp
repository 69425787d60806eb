// The densest view of the demonstration town: level 6 (the whole town with
// the base map around it, about 350 objects, the elevation layer's
// contours and the dynamic labels) rendered into the 384 x 384 map image
// as the map redraw renders it, beside two peers drawing the same view.
//
// The peers take the view's objects as the render's query finds them (every
// layer the zoom level shows, the object's points through the render's own
// projection to image pixels) and the labels the render placed:
//  - cairo into a 384 x 384 image: areas filled and outlined, lines stroked
//    with a casing, points as small squares, the labels with its text API;
//  - GDAL's RasterizeLayers into a 384 x 384 one-band memory raster: the
//    same areas and lines from an OGR memory layer (GDAL writes no text).
// The contours come from the elevation layer's mesh, which the peers do
// not have: the engine is timed with them (the view as shown) and without
// them (the peers' share of the work). Prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gdal.h>
#include <cpl_error.h>
#include <gdal_alg.h>
#include <ogr_api.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/demo_town_root.h"
#include "bench/ratio_reporter.h"
#include "desktop/mapimage/map_image.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/render_state.h"
#include "mapview/render/screen_projection.h"
#include "mapview/render/street_labeler.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "mapview/view/map_zoom.h"

namespace {

using namespace ostrel;

constexpr uint8_t kDensestLevel = 6;
constexpr int kSide = 384;

MapSet* OpenTown() {
  static MapSet* set = []() -> MapSet* {
    static MapSet town;
    if (!bench::OpenDemoTown(town)) return nullptr;
    town.ZoomToIndex(kDensestLevel);
    ApplyZoomLevel();
    return &town;
  }();
  return set;
}

// What the peers draw, in map image pixels.
struct Scene {
  std::vector<std::vector<std::vector<MapImagePoint>>> areas;  // rings
  std::vector<std::vector<MapImagePoint>> lines;
  std::vector<MapImagePoint> points;
  struct Label {
    std::string text;
    MapImagePoint at;
  };
  std::vector<Label> labels;
  size_t Objects() const { return areas.size() + lines.size() + points.size(); }
};

// The objects of every shown layer that meet the view, as the render's
// query finds them, and the labels of the last render.
Scene CaptureScene(MapSet& town) {
  Scene scene;
  mapimage::DrawMapSetImage(town);
  MapTransform& transform = *town.Transform;
  MapCollection& collection = *town.Collection;
  const MapRect window = transform.ScreenRectToMapRect(kMapImageRect);
  const MapWindow query{window.MinX, window.MaxX, window.MinY, window.MaxY};
  if (!collection.BeginQuery(query, kSelectByBox, 0, collection.count)) return scene;
  uint16_t layerIndex = 0;
  while (collection.NextLayer(&layerIndex)) {
    const MapLayer* layer = collection.GetLayer(layerIndex);
    if (layer == nullptr) continue;
    const LayerFileHeader& header = layer->file->header;
    const double quant[4] = {header.scaleX, header.scaleY, header.offsetX, header.offsetY};
    const double extent[4] = {header.mapExtent.minX, header.mapExtent.maxX, header.mapExtent.minY,
                              header.mapExtent.maxY};
    transform.SetQuantization(quant, extent);
    ScreenProjection project;
    project.Load(transform);
    ObjectRef ref{};
    VectorObject* object = nullptr;
    while (collection.NextObject(&ref, &object)) {
      if (object == nullptr) continue;
      if (object->typeCode == kObjectLine && object->points != nullptr) {
        auto& line = scene.lines.emplace_back();
        for (uint16_t i = 0; i < object->pointCount; ++i) line.push_back(project(object->points[i].x, object->points[i].y));
      } else if (object->typeCode == kObjectArea && object->outline != nullptr) {
        auto& area = scene.areas.emplace_back();
        for (uint16_t k = 0; k < object->ringCount; ++k) {
          auto& ring = area.emplace_back();
          for (uint32_t i = object->ringStarts[k]; i + 1 < object->ringStarts[k + 1]; ++i)
            ring.push_back(project(object->outline[i].x, object->outline[i].y));
        }
      } else {
        scene.points.push_back(project(object->position.x, object->position.y));
      }
    }
  }
  collection.EndLayerQuery();
  LabelManager& labels = GetLabelManager();
  for (const LabelList* list : {static_cast<const LabelList*>(&labels), static_cast<const LabelList*>(&labels.Lower())}) {
    for (const LabelRecord& r : *list) scene.labels.push_back({r.Text, {r.CentreX, r.CentreY}});
  }
  const StreetLabeler& streets = GetStreetLabeler();
  for (uint32_t n = 0; n < streets.NamesUsed(); ++n) {
    const StreetName& name = streets.Name(n);
    scene.labels.push_back({name.Text, {name.Segments[0].X1, name.Segments[0].Y1}});
  }
  return scene;
}

const Scene* TownScene() {
  static const Scene* scene = []() -> const Scene* {
    MapSet* town = OpenTown();
    if (town == nullptr) return nullptr;
    SetLabelsEnabled(1);
    static const Scene captured = CaptureScene(*town);
    return &captured;
  }();
  return scene;
}

void OstrelView(benchmark::State& state, bool contours) {
  MapSet* town = OpenTown();
  if (town == nullptr || TownScene() == nullptr) return state.SkipWithError("the demonstration set did not open");
  SetLabelsEnabled(1);
  const uint16_t elevation = ElevationLayerOn();
  ElevationLayerOn() = contours ? elevation : 0;
  for (auto _ : state) mapimage::DrawMapSetImage(*town);
  ElevationLayerOn() = elevation;
  state.counters["objects"] = GetRenderState().objectsDrawn;
  state.counters["labels"] =
      double(GetLabelManager().Count() + GetLabelManager().Lower().Count() + GetStreetLabeler().NamesUsed());
}

void BM_OstrelDensestView(benchmark::State& state) { OstrelView(state, true); }
BENCHMARK(BM_OstrelDensestView)->Unit(benchmark::kMillisecond);

void BM_OstrelDensestViewNoContours(benchmark::State& state) { OstrelView(state, false); }
BENCHMARK(BM_OstrelDensestViewNoContours)->Unit(benchmark::kMillisecond);

void Path(cairo_t* cr, const std::vector<MapImagePoint>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0)
      cairo_move_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    else
      cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
  }
}

void BM_CairoDensestView(benchmark::State& state) {
  const Scene* scene = TownScene();
  if (scene == nullptr) return state.SkipWithError("the demonstration set did not open");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1, 1, 0.95);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    for (const auto& area : scene->areas) {
      for (const auto& ring : area) {
        Path(cr, ring);
        cairo_close_path(cr);
      }
      cairo_set_source_rgb(cr, 0.8, 0.9, 0.7);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.3, 0.4, 0.3);
      cairo_stroke(cr);
    }
    for (const auto& line : scene->lines) {
      Path(cr, line);
      cairo_set_line_width(cr, 4);
      cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
      cairo_stroke_preserve(cr);
      cairo_set_line_width(cr, 2);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.6, 0.1, 0.1);
    for (const MapImagePoint& p : scene->points) cairo_rectangle(cr, p.x - 3, p.y - 3, 7, 7);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Scene::Label& label : scene->labels) {
      cairo_move_to(cr, label.at.x, label.at.y);
      cairo_show_text(cr, label.text.c_str());
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.counters["objects"] = double(scene->Objects());
  state.counters["labels"] = double(scene->labels.size());
}
BENCHMARK(BM_CairoDensestView)->Unit(benchmark::kMillisecond);

OGRGeometryH Ring(const std::vector<MapImagePoint>& points, bool close) {
  OGRGeometryH ring = OGR_G_CreateGeometry(close ? wkbLinearRing : wkbLineString);
  for (const MapImagePoint& p : points) OGR_G_AddPoint_2D(ring, p.x + 0.5, p.y + 0.5);
  if (close && !points.empty()) OGR_G_AddPoint_2D(ring, points[0].x + 0.5, points[0].y + 0.5);
  return ring;
}

void BM_GdalDensestView(benchmark::State& state) {
  const Scene* scene = TownScene();
  if (scene == nullptr) return state.SkipWithError("the demonstration set did not open");
  GDALAllRegister();
  GDALDatasetH raster = GDALCreate(GDALGetDriverByName("MEM"), "", kSide, kSide, 1, GDT_Byte, nullptr);
  double identity[6] = {0, 1, 0, 0, 0, 1};
  GDALSetGeoTransform(raster, identity);
  GDALDatasetH vector = GDALCreate(GDALGetDriverByName("Memory"), "", 0, 0, 0, GDT_Unknown, nullptr);
  OGRLayerH layer = GDALDatasetCreateLayer(vector, "view", nullptr, wkbUnknown, nullptr);
  OGRFieldDefnH field = OGR_Fld_Create("burn", OFTInteger);
  OGR_L_CreateField(layer, field, 1);
  OGR_Fld_Destroy(field);
  bool stored = true;
  auto add = [&](OGRGeometryH geometry, int burn) {
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldInteger(feature, 0, burn);
    OGR_F_SetGeometryDirectly(feature, geometry);
    stored = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE && stored;
    OGR_F_Destroy(feature);
  };
  for (const auto& area : scene->areas) {
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    for (const auto& ring : area) OGR_G_AddGeometryDirectly(polygon, Ring(ring, true));
    add(polygon, 60);
    for (const auto& ring : area) add(Ring(ring, true), 20);
  }
  for (const auto& line : scene->lines) add(Ring(line, false), 200);
  int band = 1;
  char* options[] = {const_cast<char*>("ATTRIBUTE=burn"), nullptr};
  // The layer's pixel coordinates have no spatial reference, which GDAL
  // warns of on every call.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  CPLErr result = stored ? CE_None : CE_Failure;
  for (auto _ : state) {
    if (result == CE_None)
      result = GDALRasterizeLayers(raster, 1, &band, 1, &layer, nullptr, nullptr, nullptr, options, nullptr, nullptr);
  }
  CPLPopErrorHandler();
  GDALClose(vector);
  GDALClose(raster);
  if (result != CE_None) state.SkipWithError("GDAL did not take or rasterize the layer");
  state.counters["objects"] = double(scene->areas.size() + scene->lines.size());
}
BENCHMARK(BM_GdalDensestView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ostrel::bench::RunWithRatios(argc, argv, ostrel::bench::TimeKind::kCpu,
                                      {{"BM_OstrelDensestView", "BM_CairoDensestView"},
                                       {"BM_OstrelDensestView", "BM_GdalDensestView"},
                                       {"BM_OstrelDensestViewNoContours", "BM_CairoDensestView"},
                                       {"BM_OstrelDensestViewNoContours", "BM_GdalDensestView"}});
}
