/*
 * Draws the map's layers into the map image in four passes over the map groups, then places and
 * draws the labels and icons gathered on the way. Each pass asks the coverage code for a range of
 * layers, queries the objects in view and hands each to the drawing function of its type. The
 * state lives in one shared RenderState that also outlasts a render, so renders must not overlap.
 * Text style, colours and surface are saved at the start and put back at the end. Labels are
 * placed anew only after BeginLabelFrame; other renders redraw the earlier placement.
 */
#include "mapview/render/render_map_layers.h"

#include <algorithm>
#include <optional>

#include "frame/language/font_roles.h"
#include "frame/settings/settings_store.h"
#include "mapdb/config/map/colour_list.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapdb/config/map/scale_list.h"
#include "mapdb/vector/layer_file.h"
#include "mapdb/vector/map_collection.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/render/draw_styles.h"
#include "mapview/render/icon_placement.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/label_room.h"
#include "mapview/render/layer_categories.h"
#include "mapview/render/object_names.h"
#include "mapview/render/render_state.h"
#include "mapview/render/street_labeler.h"
#include "mapview/render/symbology.h"
#include "mapview/view/coverage_region.h"
#include "mapview/view/map_label_state.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/view/map_set.h"
#include "mapview/view/map_transform.h"
#include "platform/gui/text/text_codec.h"

namespace ostrel {
namespace {

constexpr int kPassCount = 4;
constexpr int32_t kMarineUsage = 1;
constexpr int32_t kMapImagePixels = 383;
constexpr uint16_t kDefaultAreaValue = 8, kAreaValueLimit = 21;
constexpr uint16_t kDefaultLineValue = 19, kLineValueLimit = 38;
constexpr uint16_t kDefaultPointValue = 25, kLastPointStyle = 33, kFirstIconCode = 256;
constexpr uint16_t kPerObjectStyle = 1, kParkFillStyle = 127, kNoFontStyle = 127;
constexpr uint8_t kDefaultColourKind = 3;
constexpr uint8_t kFirstCustomColour = 9;
constexpr uint8_t kTextColour = 3;

// The filter is borrowed, not owned. RenderView sets it and EndMapRender clears it.
struct RenderSettings {
  const ScaleList* levelFilter = nullptr;
};

RenderSettings& Settings() {
  static RenderSettings settings;
  return settings;
}

// The objects counted in a render, kept within 16 bits.
void CountObject(RenderState& s) {
  // The count stops at 32767, so the progress hook's 16-bit signed value cannot turn negative.
  if (s.objectsDrawn < INT16_MAX) ++s.objectsDrawn;
}

// Polls for a key; on a stop the render is marked aborted.
bool StopRequested(RenderState& s) {
  if (IsMapRenderAborted() == 0 && MapRenderStopFlag() == 0) return false;
  // The stop flag makes later polls succeed at once, and s.aborted ends the pass and group loops.
  MapRenderStopFlag() = 1;
  s.aborted = 1;
  return true;
}

// A semantic code through the layer's name table: the category of pair
// (code) when there is such a pair, else the code.
uint16_t CategoryOf(const NameTable* table, uint16_t code) {
  if (table != nullptr && code < table->Categories.size()) return table->Categories[code].Category;
  return code;
}

// The style code of the object: the layer's style value, or with per-object
// styles the value of its mapped semantic code in the group's colour list
// (values at or above the limit give the default), whose colour becomes the
// foreground; an unchanged code keeps the current one.
uint16_t SelectStyleCode(RenderState& s, const VectorObject& object, const ColourList& list, uint16_t current,
                         uint16_t fallback, uint16_t limit) {
  // A negative layer style becomes a large unsigned number, -1 for instance 65535, so the one
  // comparison sends it to the fallback too.
  if (s.perObjectStyle == 0) return uint16_t(s.layerStyle) < limit ? uint16_t(s.layerStyle) : fallback;
  // BeginLayerDraw resets the last code, so the first object of a layer does a real lookup. After
  // that a repeated code keeps both its style and the foreground already set.
  if (object.semanticCode == s.lastStyleCode) return current;
  s.lastStyleCode = object.semanticCode;
  uint8_t kind = kDefaultColourKind;
  const uint16_t value = MapCodeLookup(list, CategoryOf(s.nameTable, object.semanticCode), fallback, kind);
  // The colour of the entry is used even when its style value is past the limit and the fallback
  // style is taken.
  SetForegroundColor(kind);
  return value < limit ? value : fallback;
}

void SelectAreaStyle(RenderState& s, const VectorObject& object) {
  uint16_t fill = SelectStyleCode(s, object, s.group->AreaColours, s.fillCode, kDefaultAreaValue, kAreaValueLimit);
  // The park test takes precedence over the layer style. Style 127 is above the area limit of 21,
  // so SelectStyleCode has returned the fallback 8 for it and the solid fill has to be set here.
  if (s.set != nullptr && IsUnfilledParkLayer(*s.set, s.layerIndex) != 0) {
    fill = kOutlineOnlyFill;
  } else if (uint16_t(s.layerStyle) == kParkFillStyle) {
    fill = kSolidFill;
  }
  // This must come after SelectStyleCode, which may itself set the foreground and would undo the
  // change.
  if (s.colorModeWord == 0 && s.usage == kMarineUsage && s.group->Type == kMapTypeNone &&
      (s.layer->Color == 1 || s.layer->Color == 2)) {
    SetForegroundColor(0);
  }
  s.fillCode = uint8_t(fill);
  SetAreaStyleCode(s.fillCode);
}

void SelectLineStyle(RenderState& s, const VectorObject& object) {
  s.lineCode = uint8_t(SelectStyleCode(s, object, s.group->LineColours, s.lineCode, kDefaultLineValue, kLineValueLimit));
  SetLineStyleCode(s.lineCode);
}

void SelectTextStyle(RenderState& s) {
  const uint16_t style = uint16_t(s.layerStyle);
  // A style past the font list, the value 127 and a missing font all end at the default font.
  const MapFont* font = style < kMapLabelFontCount && style != kNoFontStyle ? MapLabelFont(style) : nullptr;
  if (font == nullptr) font = DefaultMapTextFont();
  SetTextFont(font);
  SetMapTextColor(kTextColour);
  SetTextLayout(1, 0, 0);
}

// Uses the map set without a test, since BeginLayerDraw has already refused a layer when there is
// none. A style past the tables leaves no icons selected.
void SelectPoiIcons(RenderState& s) {
  const uint16_t style = uint16_t(s.layerStyle);
  const PoiIconTables& tables = s.set->PoiIcons;
  s.poiIcons = tables.Maps != nullptr && style < tables.Count ? &tables.Maps[style] : nullptr;
}

// Chooses the object's style when the object stream changes layer, type or
// code; false when the object is not drawn.
bool SelectObjectStyle(RenderState& s, const VectorObject& object, int32_t locator) {
  if (object.typeCode > kObjectValuedPoint) {
    // Forgetting the locator makes the next object choose its style afresh.
    s.lastLocator = kNoLocator;
    return false;
  }
  // Neighbouring objects of one layer and type share a style, so the choice is skipped. With
  // per-object styles the semantic code can differ from object to object, so it is not.
  if (locator == s.lastLocator && object.typeCode == s.lastType && s.perObjectStyle == 0) return true;
  s.lastLocator = locator;
  s.lastType = object.typeCode;
  switch (object.typeCode) {
    case kObjectPoint: SelectPointSymbol(); break;
    case kObjectArea: SelectAreaStyle(s, object); break;
    case kObjectLine: SelectLineStyle(s, object); break;
    case kObjectBoxedPoint: SelectTextStyle(s); break;
    case kObjectValuedPoint: SelectPoiIcons(s); break;
    default: break;
  }
  return true;
}

// Both ends of the level range are included: levels 2 to 4 pass at scale index 2, 3 and 4. An
// object without a range passes at any index.
bool PassesLevelFilter(const VectorObject& object) {
  const ScaleList* filter = Settings().levelFilter;
  if (filter == nullptr || object.label.levelPresent == 0) return true;
  return filter->CurrentIndex >= object.label.levelMin && filter->CurrentIndex <= object.label.levelMax;
}

void ApplyCustomColours(const MapGroup& group) {
  for (int k = 0; k < kCustomColourSlots; ++k) {
    const uint8_t colour = uint8_t(kFirstCustomColour + k);
    const uint16_t value = group.CustomColours[k];
    // A slot without its own colour is set back to the default, so no colour of an earlier map
    // group remains in it.
    SetLogicalColorValue(colour, value == kUnsetCustomColour ? GetDefaultColorValue(colour) : value);
  }
}

// With several groups in view the second one gives the marine background, with the base map alone
// the first. In other cases the background is colour 0.
uint8_t BackgroundColour(const RenderState& s) {
  const bool marine = s.usage == kMarineUsage;
  if (s.set != nullptr && s.set->OnlyBaseMapInView == 0 && s.groupCount > 1) return marine ? s.groups[1].MarineBackground : 0;
  if (s.set != nullptr && s.set->OnlyBaseMapInView != 0 && s.groupCount > 0 && marine) return s.groups[0].MarineBackground;
  return 0;
}

RenderProgressHook& ProgressHook() {
  static RenderProgressHook hook = nullptr;
  return hook;
}

ContourDrawHook& ContourHook() {
  static ContourDrawHook hook = nullptr;
  return hook;
}

void DrawElevationContours(RenderState& s) {
  TopoLayer* topo = s.set != nullptr ? s.set->ElevationLayer : nullptr;
  if (s.topoPending == 0 || topo == nullptr || ElevationLayerOn() == 0) return;
  // Cleared before drawing, so the contours appear once in a render, at the first group and pass
  // that gets this far.
  s.topoPending = 0;
  if (ContourHook() != nullptr) ContourHook()(*topo, AreLabelsEnabled() ? &GetStreetLabeler() : nullptr, s.view);
  StopRequested(s);
}

}  // namespace

void SetRenderProgressHook(RenderProgressHook hook) { ProgressHook() = hook; }

void SetContourDrawHook(ContourDrawHook hook) { ContourHook() = hook; }

// The state persists between renders: label metrics and the request for placement are set by
// BeginLabelFrame and read in the render that follows.
RenderState& GetRenderState() {
  static RenderState state;
  return state;
}

// Returned by reference so that other code can raise it during a render; BeginMapRender lowers it
// again.
uint8_t& MapRenderStopFlag() {
  static uint8_t stop = 0;
  return stop;
}

// BuildObjectLabel stores this index in its references, so it has to be set before a group's
// objects are drawn.
uint16_t& CurrentMapGroupIndex() {
  static uint16_t group = 0;
  return group;
}

uint16_t MapCodeLookup(const ColourList& table, uint32_t code, uint16_t fallback, uint8_t& kind) {
  // Set first, so that kind has a usable value on the fallback returns as well.
  kind = kDefaultColourKind;
  if (table.Empty() || code < table.First || code > table.Last) return fallback;
  const ColourEntry* entry = table.Entry(code);
  if (entry == nullptr || entry->Style == kUnsetColourStyle) return fallback;
  kind = entry->Colour;
  return entry->Style;
}

void SetLevelFilter(const ScaleList* scales) { Settings().levelFilter = scales; }

const ScaleList* GetLevelFilter() { return Settings().levelFilter; }

void BeginLabelFrame(const ImageRect& view) { BeginLabelFrame(view, StreetLabeler::kShownEverywhere); }

// Prepares the label manager and street labeler for a new view and asks the next render to place
// labels. It must run before that render; without it the earlier placement is kept.
void BeginLabelFrame(const ImageRect& view, const ImageRect& shown) {
  RenderState& s = GetRenderState();
  TextStyle saved;
  GetTextStyle(saved);
  // The label font itself, not whatever the screens left in the drawing
  // state: the metrics of one view are the same from its first frame on.
  const MapFont* font = MapLabelTextFont();
  SetTextFont(font);
  // The widths are measured from the current font, so the label font has to be selected first. The
  // caller's text style is put back below.
  s.labelCellWidth = GetAverageCharWidth();
  s.labelCellHeight = font != nullptr ? font->height : 0;
  LabelManager& labels = GetLabelManager();
  labels.SetRect(view);
  labels.SetInnerRect(view);
  labels.Reset();
  if (AreLabelsEnabled()) {
    StreetLabeler& streets = GetStreetLabeler();
    streets.Reset();
    streets.SetRect(view);
    streets.SetShownRect(shown);
    streets.SetMetrics();
  }
  GetDrawingState().textStyle = saved;
  s.placementRequested = 1;
  s.streetNamesPlaced = 0;
  ClearKeptRoom();
}

// Resets what belongs to a single render, saves the drawing state for EndMapRender and prepares
// the query. RenderMapLayers must have filled in the view, collection, transform and groups
// before.
void BeginMapRender() {
  RenderState& s = GetRenderState();
  s.set = CurrentMapSet();
  s.topoPending = 1;
  ClearPendingLabels();
  GetIconPlacer().Clear();
  s.coverMask = 0;
  s.objectsDrawn = 0;
  s.paletteApplied = 0;
  s.aborted = 0;
  // With no last locator, and 255 as the last type below, the first object cannot match and gets
  // its style chosen.
  s.lastLocator = kNoLocator;
  s.multiGroup = 0;
  s.labelTable = nullptr;
  GetStreetLabeler().ClearDeferredWidth();
  s.lastType = 255;
  s.labelPointCount = 0;
  SetLabelBoxMargins(3, 3);
  (void)GetMapRefresh();
  // A stop left over from the previous render would otherwise end this one at its first object.
  MapRenderStopFlag() = 0;
  MapRenderAborted() = 0;
  s.skipFill = 0;
  s.usage = ReadSetting(setting::PrimaryUsage);

  GetLineStyle(s.savedLine);
  GetFillStyle(s.savedFill);
  GetTextStyle(s.savedText);
  s.savedForeground = GetForegroundColor();
  s.savedSurface = GetCurrentSurface();
  // Label texts collected while drawing are measured in the label font.
  SetTextFont(MapLabelTextFont());

  // The null tests stand before the uses of the same pointers. When the query is blocked no layers
  // are drawn, but EndMapRender still runs and restores the state.
  s.queryBlocked = s.collection == nullptr || s.transform == nullptr || s.transform->Valid == 0 ||
                           s.collection->IsQueryActive() || s.set == nullptr || s.groups == nullptr
                       ? 1
                       : 0;
  if (s.queryBlocked == 0) {
    const MapRect window = s.transform->ScreenRectToMapRect(s.view);
    s.queryWindow = MapWindow{window.MinX, window.MaxX, window.MinY, window.MaxY};
    MapRect bound, inner;
    uint16_t axisAligned = 1;
    s.transform->GetVisibleMapRect(s.transform->Viewport, &bound, &inner, &axisAligned);
    s.queryState = QueryState{MapWindow{inner.MinX, inner.MaxX, inner.MinY, inner.MaxY}, CellRect{}, MapWindow{},
                              kRelationInside, nullptr};
  }
  s.database = s.set != nullptr ? s.set->AttributeDb : nullptr;

  s.savedLabelsEnabled = AreLabelsEnabled() ? 1 : 0;
  // Without a new label frame, labels are switched off while objects are drawn, so no second set
  // of candidates is gathered. EndMapRender switches them back on and draws those placed before.
  if (AreLabelsEnabled() && s.placementRequested == 0) {
    SetLabelsEnabled(0);
  } else {
    GetLabelManager().BeginRender();
  }
  if (s.queryBlocked == 0) {
    s.set->UpdateCoverage(MapRect{s.queryWindow.minX, s.queryWindow.maxX, s.queryWindow.minY, s.queryWindow.maxY});
  }
  s.multiGroup = s.set != nullptr && s.set->OnlyBaseMapInView == 0 && s.groupCount > 1 ? 1 : 0;
  const uint8_t background = BackgroundColour(s);
  FillSurface(background);
  SetCurrentSurface(kSurfaceMapImage);
  SetForegroundColor(background);
  SetBackgroundColor(background);
}

// The base map is group 0. With other maps in view it takes part in pass 1 alone, and only when it
// has layers in that range; the other passes start at group 1.
uint16_t FirstGroupOfPass(int pass) {
  const RenderState& s = GetRenderState();
  if (s.set == nullptr || s.set->OnlyBaseMapInView != 0) return 0;
  if (pass == 1) return s.groupCount > 0 && s.groups[0].Ranges[1].Count != 0 ? 0 : 1;
  return 1;
}

// Makes a layer current and returns 0 when it is not to be drawn. It runs before the layer's first
// object, because style selection, names and projection all read what is set here.
int BeginLayerDraw() {
  RenderState& s = GetRenderState();
  if (s.set == nullptr || s.layerIndex >= s.set->LayerCount || s.layerObject == nullptr) return 0;
  LayerRecord& layer = s.set->Layers[s.layerIndex];
  s.labelTable = LabelTableForLayer(s.database, layer.LayerId);
  const LayerFileHeader& header = s.layerObject->file->header;
  const double quant[4] = {header.scaleX, header.scaleY, header.offsetX, header.offsetY};
  const double extent[4] = {header.mapExtent.minX, header.mapExtent.maxX, header.mapExtent.minY,
                            header.mapExtent.maxY};
  // The scale and offset come from the layer's own file, so the transform has to be set again for
  // each layer.
  s.transform->SetQuantization(quant, extent);

  s.layer = &layer;
  s.layerStyle = int16_t(layer.Style);
  s.perObjectStyle = layer.Style == kPerObjectStyle ? 1 : 0;
  s.pointLabels = layer.LabelsShown;
  s.lineLabels = layer.LineLabelsShown;
  s.nameTable = s.set->NameTables != nullptr && layer.NameTableIndex < s.set->NameTableCount
                    ? &s.set->NameTables[layer.NameTableIndex]
                    : nullptr;
  s.repeatableLabels = layer.RedundantLabels;
  // Once a group drawn so far has set a bit in the cover mask, searchable layers are left out,
  // except those of valued points.
  if (layer.Searchable != 0 && s.coverMask != 0 && layer.ObjectType != kObjectValuedPoint) return 0;

  const QuantWindow& window = QuantViewWindow();
  // The window includes both ends, hence the + 1: 0 to 3829 over 383 pixels gives 10 units a
  // pixel. The span is taken in 64 bits as it may exceed 32.
  s.unitsPerPixelX = int32_t((int64_t(window.Right) - window.Left + 1) / kMapImagePixels);
  s.unitsPerPixelY = int32_t((int64_t(window.Bottom) - window.Top + 1) / kMapImagePixels);
  s.unitsPerPixelX4 = s.unitsPerPixelX * 4;
  s.unitsPerPixelY4 = s.unitsPerPixelY * 4;
  s.lastStyleCode = kNoStyleCode;
  // The logical colours end at 15; a larger number falls back to 3.
  SetForegroundColor(layer.Color > 15 ? 3 : layer.Color);
  // The custom colours are applied once a render, from the group whose layer is the first to get
  // here.
  if (s.paletteApplied == 0) {
    s.paletteApplied = 1;
    ApplyCustomColours(*s.group);
  }
  return 1;
}

void SelectPointSymbol() {
  RenderState& s = GetRenderState();
  uint16_t code = uint16_t(s.layerStyle);
  if (s.perObjectStyle != 0 && s.object != nullptr) {
    uint8_t kind = kDefaultColourKind;
    code = MapCodeLookup(s.group->PointColours, CategoryOf(s.nameTable, s.object->semanticCode), kDefaultPointValue,
                         kind);
  }
  // Here the last code is the point style itself, not the semantic code as for areas and lines. An
  // unchanged style keeps the symbol already loaded.
  if (code == s.lastStyleCode) return;
  ResetPointBuffer();
  s.lastStyleCode = code;
  // Codes from 256 name icons of the group, so 260 is icon 4. When the icon cannot be loaded, the
  // code is above 33 and the last line gives the default symbol 25.
  if (code >= kFirstIconCode && s.group->Icons != nullptr &&
      LoadPointStyleIcon(s.group->Icons->kind, int32_t(code - kFirstIconCode)) != 0) {
    s.pointSymbol = kLoadedIconStyle;
    return;
  }
  s.pointSymbol = code > kLastPointStyle ? kDefaultPointValue : code;
}

void DrawLayerObjects() {
  RenderState& s = GetRenderState();
  if (s.queryBlocked != 0 || s.passRange.Count == 0) return;
  // A query that did not begin is not ended either.
  if (!s.collection->BeginQuery(s.queryWindow, kSelectByBox, s.passRange.First, s.passRange.Count)) return;
  s.collection->SetQueryState(s.queryState);
  const ObjectDrawOp* row = s.rotated != 0 ? kDrawKinds.Rotated : kDrawKinds.AxisAligned;
  uint16_t layerIndex = 0;
  while (s.collection->NextLayer(&layerIndex)) {
    s.layerIndex = layerIndex;
    bool started = false;
    ObjectRef ref{};
    VectorObject* object = nullptr;
    while (s.collection->NextObject(&ref, &object)) {
      // This leaves the current layer only; the outer loop still steps through the remaining
      // layers, each of which stops here at its first object.
      if (s.aborted != 0) break;
      if (!started) {
        s.layerObject = s.collection->GetLayer(layerIndex);
        if (s.layerObject == nullptr) continue;
        // The layer is set up when its first object arrives, so a layer with nothing in view costs
        // no setup.
        started = true;
        if (BeginLayerDraw() == 0) break;
      }
      if (StopRequested(s)) break;
      if (object == nullptr || !PassesLevelFilter(*object)) continue;
      // Set before the style is chosen, because SelectPointSymbol reads the object from the state.
      s.object = object;
      if (!SelectObjectStyle(s, *object, int32_t(ref.layerId & 0xFFFF))) continue;
      // A type without a drawing function is skipped here but still counted.
      if (object->typeCode < kDrawKindCount && row[object->typeCode] != nullptr) row[object->typeCode](*object, *s.transform);
      CountObject(s);
      // Polled again because drawing the object may have taken some time.
      if (StopRequested(s)) break;
    }
  }
  s.collection->EndLayerQuery();
  s.object = nullptr;
}

void EndMapRender() {
  RenderState& s = GetRenderState();
  SetLineStyle(s.savedLine);
  SetFillStyle(s.savedFill);
  GetDrawingState().textStyle = s.savedText;
  SetForegroundColor(s.savedForeground);
  // BeginMapRender may have switched labels off, so the setting is restored before the branches
  // below ask for it.
  SetLabelsEnabled(s.savedLabelsEnabled);

  LabelManager& labels = GetLabelManager();
  StreetLabeler& streets = GetStreetLabeler();
  SetTextFont(MapLabelTextFont());
  {
    // The labels are the map's names, single-byte in every language.
    const gui::SingleByteTextScope singleByte;
    // The points of interest's icons go where no label is (and none lies
    // on another), under the labels.
    IconPlacer& icons = GetIconPlacer();
    s.streetNamesPlaced = AreLabelsEnabled() ? 1 : 0;
    // With labels off the icons need not avoid any names.
    if (!AreLabelsEnabled()) {
      icons.PlaceAlone();
      icons.Draw();
      labels.Draw(s.view);
    } else if (s.placementRequested == 0) {
      // No new placement was asked for: the labels and street names stay where they are and only
      // the icons of this render are fitted around them.
      icons.Place(labels, streets);
      icons.Draw();
      labels.Draw(s.view);
      streets.Draw(s.view);
    } else {
      // The map's names leave the room the overlay keeps (label_room.h):
      // a street's other pieces may carry its name instead.
      streets.DropAtBoxes(KeptRoom(), KeptRoomCount());
      // The order sets the precedence: labels first, street names around them, then icons in what
      // is left. Street pieces are dropped from the kept room once before placing, and again for
      // what still lies there afterwards.
      labels.Place();
      MoveLabelsOutOfKeptRoom(labels, kKeptRoomClearance);
      streets.Place(labels);
      streets.DropAtBoxes(KeptRoom(), KeptRoomCount());
      streets.Compact();
      icons.Place(labels, streets);
      icons.Draw();
      labels.Draw(s.view);
      streets.Draw(s.view);
    }
  }
  GetDrawingState().textStyle = s.savedText;

  // The request is used up; the next render redraws this placement unless BeginLabelFrame is
  // called.
  s.placementRequested = 0;
  if (ProgressHook() != nullptr)
    ProgressHook()(int16_t(s.objectsDrawn < INT16_MAX ? s.objectsDrawn + 1 : INT16_MAX));
  SetCurrentSurface(s.savedSurface);
  if (s.collection != nullptr) s.collection->ResetLayerCaches();
  s.poiIcons = nullptr;
  s.labelTable = nullptr;
  // The filter lasts for one render, so a direct caller of RenderMapLayers has to set it each
  // time.
  SetLevelFilter(nullptr);
  s.repeatableLabels = 0;
}

void RenderMapLayers(const ImageRect& view, MapCollection* collection, MapTransform* transform, MapGroup* groups,
                     uint16_t groupCount) {
  RenderState& s = GetRenderState();
  s.view = view;
  s.collection = collection;
  s.transform = transform;
  s.groups = groups;
  // Null groups count as none, so the loops over the groups do not touch the pointer.
  s.groupCount = groups != nullptr ? groupCount : 0;
  s.colorModeWord = GetDrawingState().colorModeWord;
  BeginMapRender();
  SetMapClipRegion();
  const uint16_t positions = collection != nullptr ? collection->count : 0;
  // The objects' names and text layers, measured and written while they are
  // drawn, are the map's single-byte text in every language.
  std::optional<gui::SingleByteTextScope> singleByte(std::in_place);
  // An unblocked query means that the set, collection, transform and groups are present, which is
  // why they are used below without tests.
  for (int pass = 0; pass < kPassCount && s.aborted == 0 && s.queryBlocked == 0; ++pass) {
    s.pass = pass;
    // When other maps are in view, pass 0 is begun for each of them ahead of the drawing and its
    // range is discarded. The later calls are told so through skipFill.
    if (pass == 0 && s.set->OnlyBaseMapInView == 0) {
      for (uint16_t g = 1; g < s.groupCount; ++g) {
        DrawOrderRange unused;
        CoverageRegion::BeginPass(s.groups[g], 0, unused, 0, positions);
      }
      s.skipFill = 1;
    }
    for (uint16_t g = FirstGroupOfPass(pass); g < s.groupCount && s.aborted == 0; ++g) {
      s.groupIndex = g;
      s.group = &s.groups[g];
      CurrentMapGroupIndex() = g;
      s.rotated = transform->AxisAligned == 0 ? 1 : 0;
      // The mask gathers bits from group to group and pass to pass and is cleared only by the next
      // render, so the order of the groups matters to BeginLayerDraw.
      if (s.multiGroup != 0) s.coverMask = uint16_t(s.coverMask | s.group->SuperlayerOff);
      // Stands before the range test, so the box is drawn even when the group has no layers in the
      // last pass.
      if (pass == 3) DrawLayerControlBox(*s.group, *transform);
      if (CoverageRegion::BeginPass(*s.group, pass, s.passRange, s.skipFill, positions) == 0) continue;
      DrawElevationContours(s);
      if (s.aborted != 0) break;
      DrawLayerObjects();
    }
  }
  // Ended here because EndMapRender opens a text scope of its own.
  singleByte.reset();
  ClearMapClipRegion();
  EndMapRender();
}

// Does nothing for a set that is not open. The level filter must be set before the render, which
// clears it at its end.
void MapSet::RenderView(const ImageRect& view) {
  if (OpenStatus == 0) return;
  SetLevelFilter(&Scales);
  RenderMapLayers(view, Collection, Transform, Groups.get(), GroupCount);
}

}  // namespace ostrel
