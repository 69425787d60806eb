// Point symbols (type 11) and valued points (type 16).
#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/icons/poi_icon_tables.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/render/draw_objects.h"
#include "mapview/render/icon_placement.h"
#include "mapdb/config/map/forbidden_sem_types.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/object_names.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/render/render_state.h"
#include "mapview/render/screen_projection.h"
#include "mapview/render/symbology.h"
#include "mapview/view/map_label_state.h"

namespace ostrel {
namespace {

// Every point label gets this same priority when the render state has no name table to rank
// semantic codes by.
constexpr uint8_t kPointNoTablePriority = 1;

MapImagePoint PositionOf(const VectorObject& object, const MapTransform& transform) {
  ScreenProjection project;
  project.Load(transform);
  return project(object.position.x, object.position.y);
}

// A point label beside the symbol.
void OfferPointLabel(RenderState& s, const VectorObject& object, MapImagePoint at) {
  const ForbiddenSemTypeTable* forbidden = GetForbiddenSemTypeTable();
  if (!AreLabelsEnabled() || s.pointLabels == 0) return;
  // A missing table forbids nothing, so the check applies only when one is loaded.
  if (forbidden != nullptr && !IsSemTypeLabelAllowed(*forbidden, kObjectPoint, object.semanticCode)) return;
  LabelRecord record;
  ClearLabelRecord(record);
  record.Drawer = &LabelTextDrawer();
  record.Repeatable = uint8_t(s.repeatableLabels);
  record.AnchorX = at.x;
  record.AnchorY = at.y;
  LabelManager& labels = GetLabelManager();
  // The position is tested first, so no text is built for a point the label manager does not
  // contain. A result of 0 from the builder drops the label before it reaches the manager.
  if (!labels.Contains(at.x, at.y) || BuildObjectLabel(s.labelTable, object, record) == 0) return;
  record.Priority =
      s.nameTable != nullptr ? LabelPriorityForCode(s.nameTable, object.semanticCode) : kPointNoTablePriority;
  record.AnchorKind = kPointLabel;
  labels.Add(record);
}

}  // namespace

// The label is offered before the style is looked at, so a style entry without a draw function
// still gets its label and only the symbol is left out.
void DrawPointObject(VectorObject& object, const MapTransform& transform) {
  RenderState& s = GetRenderState();
  const MapImagePoint at = PositionOf(object, transform);
  OfferPointLabel(s, object, at);
  const PointStyle& style = PointStyleEntry(s.pointSymbol);
  if (style.Draw != nullptr) style.Draw(object.semanticCode, style.Symbol, at, style.TextStyle, nullptr, at, &object);
}

// Nothing is painted here: the icon only joins the placer's queue. The value byte does three jobs,
// as a key of the visibility test, as the number of the icon record and its rank, and as the style
// index the icon is later drawn with.
void DrawValuedPoint(VectorObject& object, const MapTransform& transform) {
  RenderState& s = GetRenderState();
  if (!IsValuedPointShown(s.labelTable, object.valueByte, object.semanticCode)) return;
  const MapImagePoint at = PositionOf(object, transform);
  // Without an icon table the symbol stays null, and the placer's Add turns a null symbol away, so
  // no separate check is needed here.
  const MapSymbol* icon = s.poiIcons != nullptr ? s.poiIcons->Record(object.valueByte) : nullptr;
  const uint8_t rank = s.poiIcons != nullptr ? s.poiIcons->Rank(object.valueByte) : 0;
  // Drawn after the labels are placed, where it covers none of them and no
  // icon of a higher rank (icon_placement.h).
  GetIconPlacer().Add(icon, at, object.valueByte, rank);
}

}  // namespace ostrel
