// The densest view of the demonstration town: level 6 (the whole town with
// the base map around it, about 350 objects, the elevation layer's
// contours and the dynamic labels) rendered into the 384 x 384 map image
// as the map redraw renders it, beside two peers given the same drawing.
//
// What the peers draw is what the engine's primitives drew in one render of
// the view, told by the canvas observer (mapview/canvas/canvas_observer.h):
// the background, every area's polygon in its fill colour, every line's
// polyline with its casing (a round pen of the line's width in the outer
// colour, one 2 pixels narrower in the inner colour), the area outlines as
// their parallel one-pixel lines in their colours, each contour segment in
// its width and colour, each symbol's image where it was drawn, and each
// label and contour value as its text in its colour, with its one-pixel
// halo and box. The engine does all of it from the map files at every
// render: the query of the view, decoding the objects, projecting and
// clipping them, choosing their styles, tracing the contours from the
// elevation mesh, placing the labels, drawing; the peers start from its
// result and only draw.
//  - BM_OstrelDensestView: the engine's render (DrawMapSetImage), 16-bit
//    pixels, no anti-aliasing.
//  - BM_CairoDensestView: cairo into a 384 x 384 RGB24 image (its fastest
//    format; 32-bit pixels), anti-aliasing off for shapes and text: each
//    polygon filled even-odd, each polyline stroked with round caps and
//    joins (the casing's two strokes), each one-pixel line and contour
//    segment stroked (consecutive segments of one width and colour in one
//    path, as a cairo program would), each symbol painted from an ARGB
//    image made once (white transparent), each text shown with
//    cairo_show_text in DejaVu Sans Bold at the map font's pixel height
//    (its halo shown first one pixel down and right) over its box. The
//    texts are cairo's glyphs, not the map font's bitmaps.
//  - BM_GdalDensestView: GDALRasterizeLayers into a 384 x 384 one-band MEM
//    raster (filled with the background first) from one OGR memory layer
//    of the same shapes in drawing order, each burning its colour's
//    number: the polygons, the one-pixel lines and contours as line
//    strings, and (GDAL burns no widths) every wider stroke as the polygon
//    of its buffer at half its width, made once beforehand; each symbol as
//    the square of its image. GDAL draws no text and no images.
// Each peer's time is processor time in this process, as the engine's; the
// ratios are printed at the end, with what differs. To see that they draw
// the same, OSTREL_BENCH_ENGINE_PNG and OSTREL_BENCH_PEER_PNG name PNGs for
// the engine's and cairo's last image.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/demo_town_root.h"
#include "bench/ratio_reporter.h"
#include "desktop/mapimage/map_image.h"
#include "geodesy/datums/geodesy_constants.h"
#include "mapview/canvas/canvas_observer.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/render_state.h"
#include "mapview/render/street_labeler.h"
#include "mapview/view/map_label_state.h"
#include "mapview/view/map_set.h"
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

struct Point {
  double x = 0, y = 0;
};

// The view as drawing operations, in the order the engine drew them.
struct Scene {
  uint32_t background = 0;  // 0xRRGGBB
  struct Stroke {
    std::vector<std::vector<Point>> paths;
    int width = 1;
    uint32_t colour = 0;
    bool round = false;  // round caps and joins (the casings)
  };
  struct Fill {
    std::vector<std::vector<Point>> rings;
    uint32_t colour = 0;
  };
  struct Symbol {
    size_t image = 0;  // into images
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Text {
    std::string utf8;
    int x = 0, y = 0;  // the box's top-left, or bottom-left reading upward
    int height = 0;    // the font's pixel height
    bool upward = false, halo = false, box = false;
    int boxWidth = 0;
    uint32_t colour = 0, haloColour = 0, boxColour = 0;
  };
  struct Op {
    enum Kind { kStroke, kFill, kSymbol, kText } kind;
    size_t index;
  };
  std::vector<Stroke> strokes;
  std::vector<Fill> fills;
  std::vector<Symbol> symbols;
  std::vector<Text> texts;
  std::vector<Op> ops;
  // Each symbol's pixels as ARGB, white transparent.
  struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
  };
  std::vector<Image> images;
  size_t segments = 0;  // one-pixel and contour segments
};

uint32_t Rgb(gdi::Pixel p) { return gdi::Rgb555ToRgb888(p); }

// The map texts are in the Windows code page; cairo takes UTF-8 (the
// Latin-1 range is all the town's names use).
std::string Utf8(const char* text, int n) {
  std::string out;
  for (int i = 0; i < n && text[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += char(c);
    } else {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class SceneRecorder : public CanvasObserver {
 public:
  explicit SceneRecorder(Scene& scene) : scene_(scene) {}

  void Fill(uint8_t surface, gdi::Pixel colour) override {
    if (surface == kSurfaceMapImage) scene_.background = Rgb(colour);
  }
  void CasedPolyline(uint8_t surface, const CanvasPoint* points, int count, int width, gdi::Pixel outer,
                     gdi::Pixel inner) override {
    if (surface != kSurfaceMapImage) return;
    std::vector<Point> path;
    for (int i = 0; i < count; ++i) path.push_back({points[i].x + 0.5, points[i].y + 0.5});
    AddStroke({{path}, width, Rgb(outer), true});
    if (width >= 3) AddStroke({{path}, width - 2, Rgb(inner), true});
  }
  void ParallelLines(uint8_t surface, SurfacePoint from, SurfacePoint to, int width,
                     const gdi::Pixel* colours) override {
    if (surface != kSurfaceMapImage) return;
    const bool steep = std::abs(to.x - from.x) <= std::abs(to.y - from.y);
    const int half = width / 2, even = width > 1 && width % 2 == 0 ? 1 : 0;
    for (int i = 0; i < width; ++i) {
      const int shift = width == 1 ? 0 : i - half + even;
      const double dx = steep ? shift : 0, dy = steep ? 0 : shift;
      AddSegment({from.x + 0.5 + dx, from.y + 0.5 + dy}, {to.x + 0.5 + dx, to.y + 0.5 + dy}, 1, Rgb(colours[i]));
    }
  }
  void Line(uint8_t surface, SurfacePoint from, SurfacePoint to, int width, gdi::Pixel colour) override {
    if (surface != kSurfaceMapImage) return;
    AddSegment({from.x + 0.5, from.y + 0.5}, {to.x + 0.5, to.y + 0.5}, std::max(width, 1), Rgb(colour));
  }
  void Polygon(uint8_t surface, const MapPolygon& polygon, gdi::Pixel colour) override {
    if (surface != kSurfaceMapImage) return;
    Scene::Fill fill;
    fill.colour = Rgb(colour);
    fill.rings.emplace_back();
    for (int i = 0; i < polygon.count; ++i) {
      const SurfacePoint p = polygon.vertices[i];
      if (p.x == kRingBreak) {
        fill.rings.emplace_back();
        continue;
      }
      fill.rings.back().push_back({p.x + 0.5, p.y + 0.5});
    }
    scene_.ops.push_back({Scene::Op::kFill, scene_.fills.size()});
    scene_.fills.push_back(std::move(fill));
  }
  void Symbol(const MapSymbol* symbol, MapImagePoint topLeft) override {
    auto [found, added] = imageOf_.try_emplace(symbol, scene_.images.size());
    if (added) scene_.images.push_back(ImageOf(*symbol));
    const Scene::Image& image = scene_.images[found->second];
    scene_.ops.push_back({Scene::Op::kSymbol, scene_.symbols.size()});
    scene_.symbols.push_back({found->second, topLeft.x, topLeft.y, image.width, image.height});
  }
  void Text(uint8_t surface, SurfacePoint at, const char* text, int n, const TextLook& look) override {
    if (surface != kSurfaceMapImage || look.font == nullptr) return;
    Scene::Text t;
    t.utf8 = Utf8(text, n);
    t.x = at.x;
    t.y = at.y;
    t.height = look.font->height;
    t.upward = look.upward;
    t.halo = look.halo;
    t.box = look.box;
    t.boxWidth = MeasureTextWidth(text, n);
    t.colour = Rgb(look.colour);
    t.haloColour = Rgb(look.haloColour);
    t.boxColour = Rgb(look.boxColour);
    scene_.ops.push_back({Scene::Op::kText, scene_.texts.size()});
    scene_.texts.push_back(std::move(t));
  }

 private:
  void AddStroke(Scene::Stroke stroke) {
    scene_.ops.push_back({Scene::Op::kStroke, scene_.strokes.size()});
    scene_.strokes.push_back(std::move(stroke));
  }
  // A one-pixel or contour segment: joined to the stroke before it when
  // that one has the same width and colour (one path for a run of them).
  void AddSegment(Point from, Point to, int width, uint32_t colour) {
    ++scene_.segments;
    if (!scene_.ops.empty() && scene_.ops.back().kind == Scene::Op::kStroke) {
      Scene::Stroke& last = scene_.strokes.back();
      if (!last.round && last.width == width && last.colour == colour) {
        last.paths.push_back({from, to});
        return;
      }
    }
    AddStroke({{{from, to}}, width, colour, false});
  }
  // The symbol's image as the canvas keeps it in its sprite slot.
  static Scene::Image ImageOf(const MapSymbol& symbol) {
    SetCurrentSymbol(&symbol);
    CanvasPoint slot, mask;
    GetSymbolSpriteSlots(slot, mask);
    Scene::Image image;
    image.width = symbol.image->width;
    image.height = symbol.image->height;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const gdi::Pixel p = GetMapCanvas().PixelAt(slot.x + x, slot.y + y);
        image.argb.push_back(p == gdi::kWhitePixel ? 0u : 0xFF000000u | Rgb(p));
      }
    }
    ForgetCachedSymbol();
    return image;
  }

  Scene& scene_;
  std::map<const MapSymbol*, size_t> imageOf_;
};

const Scene* TownScene() {
  static const Scene* scene = []() -> const Scene* {
    MapSet* town = OpenTown();
    if (town == nullptr) return nullptr;
    SetLabelsEnabled(1);
    mapimage::DrawMapSetImage(*town);  // as the timed renders find the engine
    static Scene captured;
    SceneRecorder recorder(captured);
    CanvasObserverSlot() = &recorder;
    mapimage::DrawMapSetImage(*town);
    CanvasObserverSlot() = nullptr;
    return &captured;
  }();
  return scene;
}

void CountScene(benchmark::State& state, const Scene& scene) {
  state.counters["strokes"] = double(scene.strokes.size());
  state.counters["segments"] = double(scene.segments);
  state.counters["fills"] = double(scene.fills.size());
  state.counters["symbols"] = double(scene.symbols.size());
  state.counters["texts"] = double(scene.texts.size());
}

void OstrelView(benchmark::State& state, bool contours) {
  MapSet* town = OpenTown();
  const Scene* scene = TownScene();
  if (town == nullptr || scene == nullptr) return state.SkipWithError("the demonstration set did not open");
  SetLabelsEnabled(1);
  const uint16_t elevation = ElevationLayerOn();
  ElevationLayerOn() = contours ? elevation : 0;
  for (auto _ : state) mapimage::DrawMapSetImage(*town);
  if (const char* png = std::getenv("OSTREL_BENCH_ENGINE_PNG"); png != nullptr && contours)
    mapimage::WriteMapImagePng(png, nullptr);
  ElevationLayerOn() = elevation;
  state.counters["objects"] = GetRenderState().objectsDrawn;
  state.counters["labels"] =
      double(GetLabelManager().Count() + GetLabelManager().Lower().Count() + GetStreetLabeler().NamesUsed());
  if (contours) CountScene(state, *scene);
}

void BM_OstrelDensestView(benchmark::State& state) { OstrelView(state, true); }
BENCHMARK(BM_OstrelDensestView)->Unit(benchmark::kMillisecond);

// The same view without the contours (and their values): what they cost.
void BM_OstrelDensestViewNoContours(benchmark::State& state) { OstrelView(state, false); }
BENCHMARK(BM_OstrelDensestViewNoContours)->Unit(benchmark::kMillisecond);

void SetSource(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void AddPath(cairo_t* cr, const std::vector<Point>& points) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0)
      cairo_move_to(cr, points[i].x, points[i].y);
    else
      cairo_line_to(cr, points[i].x, points[i].y);
  }
}

void BM_CairoDensestView(benchmark::State& state) {
  const Scene* scene = TownScene();
  if (scene == nullptr) return state.SkipWithError("the demonstration set did not open");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  // The font size whose ascent and descent fill the map font's height.
  cairo_set_font_size(cr, 1.0);
  cairo_font_extents_t unit;
  cairo_font_extents(cr, &unit);
  const double perPixel = 1.0 / (unit.ascent + unit.descent);
  std::vector<cairo_surface_t*> images;
  for (const Scene::Image& image : scene->images) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y)
      std::memcpy(data + y * stride, &image.argb[size_t(y) * image.width], size_t(image.width) * 4);
    cairo_surface_mark_dirty(s);
    images.push_back(s);
  }
  int fontHeight = 0;  // the size is set when it changes, as a cairo program would
  auto showText = [&](const Scene::Text& t) {
    if (t.height != fontHeight) {
      fontHeight = t.height;
      cairo_set_font_size(cr, t.height * perPixel);
    }
    const double ascent = unit.ascent * t.height * perPixel;
    if (t.box) {
      SetSource(cr, t.boxColour);
      if (t.upward)
        cairo_rectangle(cr, t.x, t.y - t.boxWidth + 1, t.height, t.boxWidth);
      else
        cairo_rectangle(cr, t.x, t.y, t.boxWidth, t.height);
      cairo_fill(cr);
    }
    for (int pass = t.halo ? 0 : 1; pass < 2; ++pass) {
      const int shift = pass == 0 ? 1 : 0;
      SetSource(cr, pass == 0 ? t.haloColour : t.colour);
      if (t.upward) {
        cairo_save(cr);
        cairo_translate(cr, t.x + ascent + shift, t.y + 1 - shift);
        cairo_rotate(cr, -ostrel::kHalfPi);
        cairo_move_to(cr, 0, 0);
        cairo_show_text(cr, t.utf8.c_str());
        cairo_restore(cr);
      } else {
        cairo_move_to(cr, t.x + shift, t.y + ascent + shift);
        cairo_show_text(cr, t.utf8.c_str());
      }
    }
  };
  for (auto _ : state) {
    SetSource(cr, scene->background);
    cairo_paint(cr);
    for (const Scene::Op& op : scene->ops) {
      switch (op.kind) {
        case Scene::Op::kFill: {
          const Scene::Fill& f = scene->fills[op.index];
          for (const auto& ring : f.rings) {
            AddPath(cr, ring);
            cairo_close_path(cr);
          }
          cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
          SetSource(cr, f.colour);
          cairo_fill(cr);
          break;
        }
        case Scene::Op::kStroke: {
          const Scene::Stroke& s = scene->strokes[op.index];
          for (const auto& path : s.paths) AddPath(cr, path);
          cairo_set_line_width(cr, s.width);
          cairo_set_line_cap(cr, s.round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
          cairo_set_line_join(cr, s.round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
          SetSource(cr, s.colour);
          cairo_stroke(cr);
          break;
        }
        case Scene::Op::kSymbol: {
          const Scene::Symbol& s = scene->symbols[op.index];
          cairo_set_source_surface(cr, images[s.image], s.x, s.y);
          cairo_rectangle(cr, s.x, s.y, s.width, s.height);
          cairo_fill(cr);
          break;
        }
        case Scene::Op::kText: showText(scene->texts[op.index]); break;
      }
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  if (const char* png = std::getenv("OSTREL_BENCH_PEER_PNG")) cairo_surface_write_to_png(surface, png);
  for (cairo_surface_t* s : images) cairo_surface_destroy(s);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  CountScene(state, *scene);
}
BENCHMARK(BM_CairoDensestView)->Unit(benchmark::kMillisecond);

OGRGeometryH LineString(const std::vector<Point>& points) {
  OGRGeometryH line = OGR_G_CreateGeometry(wkbLineString);
  for (const Point& p : points) OGR_G_AddPoint_2D(line, p.x, p.y);
  return line;
}

OGRGeometryH Square(double x, double y, double width, double height) {
  OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
  OGR_G_AddPoint_2D(ring, x, y);
  OGR_G_AddPoint_2D(ring, x + width, y);
  OGR_G_AddPoint_2D(ring, x + width, y + height);
  OGR_G_AddPoint_2D(ring, x, y + height);
  OGR_G_AddPoint_2D(ring, x, y);
  OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
  OGR_G_AddGeometryDirectly(polygon, ring);
  return polygon;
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
  // Each colour a number of the one band.
  std::map<uint32_t, int> numbers;
  auto number = [&](uint32_t colour) { return numbers.try_emplace(colour, int(numbers.size() + 1)).first->second; };
  bool stored = true;
  int features = 0;
  auto add = [&](OGRGeometryH geometry, uint32_t colour) {
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldInteger(feature, 0, number(colour));
    OGR_F_SetGeometryDirectly(feature, geometry);
    stored = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE && stored;
    OGR_F_Destroy(feature);
    ++features;
  };
  constexpr int kQuarterCircleSegments = 2;
  for (const Scene::Op& op : scene->ops) {
    if (op.kind == Scene::Op::kFill) {
      OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
      for (const auto& ring : scene->fills[op.index].rings) {
        if (ring.size() < 3) continue;
        OGRGeometryH r = OGR_G_CreateGeometry(wkbLinearRing);
        for (const Point& p : ring) OGR_G_AddPoint_2D(r, p.x, p.y);
        OGR_G_AddPoint_2D(r, ring[0].x, ring[0].y);
        OGR_G_AddGeometryDirectly(polygon, r);
      }
      add(polygon, scene->fills[op.index].colour);
    } else if (op.kind == Scene::Op::kStroke) {
      const Scene::Stroke& s = scene->strokes[op.index];
      OGRGeometryH lines = OGR_G_CreateGeometry(wkbMultiLineString);
      for (const auto& path : s.paths) OGR_G_AddGeometryDirectly(lines, LineString(path));
      if (s.width <= 1) {
        add(lines, s.colour);
      } else {
        add(OGR_G_Buffer(lines, s.width / 2.0, kQuarterCircleSegments), s.colour);
        OGR_G_DestroyGeometry(lines);
      }
    } else if (op.kind == Scene::Op::kSymbol) {
      const Scene::Symbol& s = scene->symbols[op.index];
      add(Square(s.x, s.y, s.width, s.height), 0xFF000000u);
    }
  }
  const int background = number(scene->background);
  int band = 1;
  char* options[] = {const_cast<char*>("ATTRIBUTE=burn"), nullptr};
  // The layer's pixel coordinates have no spatial reference, which GDAL
  // warns of on every call.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  CPLErr result = stored ? CE_None : CE_Failure;
  GDALRasterBandH pixels = GDALGetRasterBand(raster, 1);
  for (auto _ : state) {
    if (result == CE_None) result = GDALFillRaster(pixels, background, 0);
    if (result == CE_None)
      result = GDALRasterizeLayers(raster, 1, &band, 1, &layer, nullptr, nullptr, nullptr, options, nullptr, nullptr);
  }
  CPLPopErrorHandler();
  GDALClose(vector);
  GDALClose(raster);
  if (result != CE_None) state.SkipWithError("GDAL did not take or rasterize the layer");
  state.counters["features"] = double(features);
}
BENCHMARK(BM_GdalDensestView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ostrel::bench::RunWithRatios(
      argc, argv, ostrel::bench::TimeKind::kCpu,
      {{"BM_OstrelDensestView", "BM_CairoDensestView"}, {"BM_OstrelDensestView", "BM_GdalDensestView"}},
      {"Same drawing on all three: the shapes, pens, colours, symbols and texts the engine's primitives drew "
       "in one render of the view (strokes, fills, symbols, texts give their counts), no anti-aliasing.",
       "What differs: the engine also queries, decodes, projects, clips and styles the objects, traces the "
       "contours and places the labels at every render; the peers are handed the result. cairo draws 32-bit "
       "pixels and its own glyphs of DejaVu Sans Bold, the engine 16-bit pixels and the map font's bitmaps. "
       "GDAL burns wide strokes as buffer polygons made beforehand, symbols as their squares, and no text."});
}
