// Label candidates of drawn objects: the label record of an object, the
// semantic code mapping and priorities, and the candidates along a line
// (street names for the street-name labeler, segment labels for the label
// manager).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mapdb/config/map/layer_record.h"
#include "mapdb/config/mapset/map_group.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/render/draw_objects.h"
#include "mapview/render/draw_styles.h"
#include "mapdb/config/map/forbidden_sem_types.h"
#include "mapview/render/highway_shields.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/object_names.h"
#include "mapview/render/render_map_layers.h"
#include "mapview/render/render_state.h"
#include "mapview/render/screen_projection.h"
#include "mapview/render/street_labeler.h"
#include "mapview/view/map_label_state.h"

namespace ostrel {
namespace {

constexpr uint16_t kDeferredNamesVersion = 1000;
// Ten characters that stand in for a street name not read yet.
constexpr char kPlaceholder[] = "Abcdefghij";
constexpr int64_t kShortLineSquared = 625;  // lines shorter than 25 pixels get no label
// Priority of a segment label when the layer has no name table to derive one from.
constexpr uint8_t kLabelNoTablePriority = 2;

// Without a table nothing is forbidden.
bool LabelAllowed(uint8_t objectClass, uint16_t code) {
  const ForbiddenSemTypeTable* table = GetForbiddenSemTypeTable();
  return table == nullptr || IsSemTypeLabelAllowed(*table, objectClass, code);
}

// The sum is formed in 64 bits because two large coordinates could overflow 32. Halves are cut
// toward zero, so -3 and 0 give -1.
MapImagePoint Midpoint(MapImagePoint a, MapImagePoint b) {
  return {int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
}

int64_t Distance(int32_t a, int32_t b) { return std::llabs(int64_t(a) - b); }

// The record's name for a street: read now for maps before version 1.000,
// else a reference to the attribute record with a placeholder text.
bool BuildStreetName(RenderState& s, const VectorObject& object, LabelRecord& record, uint16_t code) {
  if (s.group->Version < kDeferredNamesVersion) {
    return ReadLabelName(s.labelTable, object, record.Text) != 0;
  }
  if (BuildObjectLabel(s.labelTable, object, record) == 0) return false;
  DeferredLabelText deferred;
  // The reference is kept in the bytes of the text buffer itself, so it is unpacked, changed and
  // stored back.
  LoadDeferredText(record.Text, deferred);
  deferred.Code = code;
  deferred.Length = uint16_t(std::strlen(kPlaceholder));
  // The copy takes 11 bytes, the closing NUL included, while Length counts the 10 characters.
  std::memcpy(deferred.Placeholder, kPlaceholder, sizeof kPlaceholder);
  StoreDeferredText(record.Text, deferred);
  return true;
}

// Street names along the line's segments (label points i, i + 1 for even
// i), spaced along the line and long enough for the text.
void OfferStreetSegments(RenderState& s, const LabelRecord& record) {
  StreetLabeler& streets = GetStreetLabeler();
  const int32_t viewWidth = s.view.Right - s.view.Left, viewHeight = s.view.Bottom - s.view.Top;
  // A divisor of 0 gives a spacing of 0, which no distance is below, so only the text width then
  // keeps the names apart.
  const int64_t spaceX = StreetLabeler::kColumnDivisor != 0 ? viewWidth / StreetLabeler::kColumnDivisor : 0;
  const int64_t spaceY = StreetLabeler::kRowDivisor != 0 ? viewHeight / StreetLabeler::kRowDivisor : 0;
  const int64_t textWidth = int64_t(LabelTextLength(record.Text)) * streets.CharWidth();
  // A segment whose name cannot reach into the view (its middle further
  // from it than the longest name) is not offered: it would take one of the
  // name's 16 places from a segment in view, and a long winding line at a
  // close level would lose its name in the view to its stretches beyond.
  const int64_t reach = int64_t(kLabelTextSize) * streets.CharWidth() + streets.CharHeight();
  bool accepted = false;
  MapImagePoint last{};
  // Writing the test as i + 1 < count avoids an unsigned wrap for an empty line. Five points give
  // the segments 0-1 and 2-3.
  for (uint32_t i = 0; i + 1 < s.labelPointCount && streets.HasRoom(); i += 2) {
    MapImagePoint a = s.labelPoints[i], b = s.labelPoints[i + 1];
    const MapImagePoint mid = Midpoint(a, b);
    if (mid.x < s.view.Left - reach || mid.x > s.view.Right + reach || mid.y < s.view.Top - reach ||
        mid.y > s.view.Bottom + reach) {
      continue;
    }
    if (accepted) {
      const int64_t dx = Distance(mid.x, last.x), dy = Distance(mid.y, last.y);
      // A segment is skipped when its middle is inside the spacing in both directions, or closer
      // to the last accepted one than the text is wide. With a text width of 60, offsets of 30 and
      // 50 give 900 + 2500 = 3400, below 3600, so it is skipped.
      if ((dx < spaceX && dy < spaceY) || dx * dx + dy * dy < textWidth * textWidth) continue;
    }
    const int64_t adx = Distance(a.x, b.x), ady = Distance(a.y, b.y);
    // A segment counts as steep when it is at least twice as high as wide: 10 by 19 divides to 1
    // and is not, 10 by 20 is. The test for zero width must come before the division.
    const bool topToBottom = adx == 0 || ady / adx >= 2;
    // The ends are ordered so that a steep name runs downward and any other from left to right.
    if (topToBottom ? a.y > b.y : a.x > b.x) std::swap(a, b);
    if ((adx + ady) * StreetLabeler::kLengthFactor <= textWidth * StreetLabeler::kTextFactor) continue;
    streets.AddSegment(a, b, record.Text);
    accepted = true;
    // The reference middle moves only when a segment is accepted, so one that was too short does
    // not push away the next.
    last = mid;
  }
}

// Segment labels: the midpoints of segments spaced a fifth of the view
// apart, or else the middle segment.
void PlaceSegmentLabels(RenderState& s, const VectorObject& object, LabelRecord& record) {
  // Fewer than two points make no segment, and the subtraction below would wrap for zero points.
  if (s.labelPointCount < 2) return;
  const uint16_t count = uint16_t(s.labelPointCount - 1);
  const ImageRect box = ObjectScreenBox(object);
  // The object has to be larger than two label cells in at least one direction; a smaller one gets
  // no label.
  if (!(int64_t(box.Bottom) - box.Top > 2 * int64_t(s.labelCellHeight) ||
        int64_t(box.Right) - box.Left > 2 * int64_t(s.labelCellWidth))) {
    return;
  }
  LabelManager& labels = GetLabelManager();
  const uint8_t priority = s.nameTable != nullptr ? LabelPriorityForCode(s.nameTable, object.semanticCode)
                                                  : kLabelNoTablePriority;
  const int64_t spaceX = s.labelRepeatDivisorX != 0 ? (s.view.Right - s.view.Left) / s.labelRepeatDivisorX : 0;
  const int64_t spaceY = s.labelRepeatDivisorY != 0 ? (s.view.Bottom - s.view.Top) / s.labelRepeatDivisorY : 0;
  bool built = false, used = false;
  // Offers the label of segment i and returns false only when the object has no label to build,
  // which ends the search. A middle outside the label area is passed over with true. The record is
  // built at the first middle inside and then reused, with just its position changed.
  auto use = [&](uint16_t i) {
    const MapImagePoint mid = Midpoint(s.labelPoints[i], s.labelPoints[i + 1]);
    if (!labels.Contains(mid.x, mid.y)) return true;
    if (!built) {
      if (BuildObjectLabel(s.labelTable, object, record) == 0) return false;
      built = true;
    }
    record.Priority = priority;
    record.AnchorKind = kSegmentLabel;
    record.AnchorX = record.CentreX = mid.x;
    record.AnchorY = record.CentreY = mid.y;
    record.Constraint[0] = s.labelPoints[i].x;
    record.Constraint[1] = s.labelPoints[i].y;
    record.Constraint[2] = s.labelPoints[i + 1].x;
    record.Constraint[3] = s.labelPoints[i + 1].y;
    labels.Add(record);
    used = true;
    return true;
  };
  MapImagePoint previous = s.labelPoints[0];
  for (uint16_t i = 0; i < count; i += 2) {
    const MapImagePoint mid = Midpoint(s.labelPoints[i], s.labelPoints[i + 1]);
    if (Distance(mid.x, previous.x) < spaceX && Distance(mid.y, previous.y) < spaceY) continue;
    // This moves on even when the middle turns out to lie outside the label area, so the spacing
    // follows the line itself and not the part in view.
    previous = mid;
    if (!use(i)) return;
  }
  if (!used) {
    // Rounds to an even segment near the middle: 1 segment gives 0, 4 give 2 and 6 give 4. The
    // test below keeps the end point within the line.
    const uint16_t middle = uint16_t((count / 2 + 1) & ~1);
    if (middle + 1 < s.labelPointCount) use(middle);
  }
}

}  // namespace

// Without a name table the result is 0, whereas a code past the end of the table is returned as it
// is.
uint16_t MapLabelSemCode(uint32_t code) {
  const NameTable* table = GetRenderState().nameTable;
  if (table == nullptr) return 0;
  return code < table->Categories.size() ? table->Categories[code].Category : uint16_t(code);
}

uint8_t LabelPriorityForCode(const NameTable* table, uint32_t code) {
  uint32_t mapped = code;
  if (table != nullptr && code < table->Categories.size()) mapped = table->Categories[code].Category;
  // Larger values are held at 255; a plain cast would turn 300 into 44.
  return uint8_t(std::min<uint32_t>(mapped, 255));
}

// Stores a reference to the attribute record rather than its name, so the name can be read later.
// A record that already has text goes to CompleteLabelText instead, so callers must clear a fresh
// record first.
int BuildObjectLabel(AttributeTable* table, const VectorObject& object, LabelRecord& record) {
  if (table == nullptr) return 0;
  if (record.Text[0] != '\0') return CompleteLabelText(table, &object, record);
  record.Text[kLabelTextSize - 1] = '\0';
  uint16_t hasId = 0;
  const int32_t id = object.GetRecordId(&hasId);
  if (hasId == 0 || id == -1) return 0;
  DeferredLabelText deferred;
  deferred.Table = table;
  deferred.RecordId = uint32_t(id);
  deferred.ObjectType = object.typeCode;
  deferred.Group = CurrentMapGroupIndex();
  // Only lines carry a semantic code in the reference; other types get 0.
  deferred.Code = object.typeCode == kObjectLine ? MapLabelSemCode(object.semanticCode) : 0;
  StoreDeferredText(record.Text, deferred);
  return 1;
}

ImageRect ObjectScreenBox(const VectorObject& object) {
  const RenderState& s = GetRenderState();
  ScreenProjection project;
  project.Load(*s.transform);
  // On a rotated map any corner can be the outermost one, so all four are projected.
  const MapImagePoint corners[4] = {project(object.box.minX, object.box.minY), project(object.box.maxX, object.box.minY),
                                    project(object.box.minX, object.box.maxY), project(object.box.maxX, object.box.maxY)};
  ImageRect box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const MapImagePoint& p : corners) {
    box.Left = std::min(box.Left, p.x);
    box.Right = std::max(box.Right, p.x);
    box.Top = std::min(box.Top, p.y);
    box.Bottom = std::max(box.Bottom, p.y);
  }
  return box;
}

// Works from the label points and line bounds in the render state, so these must already describe
// this object's line. A line becomes either a street name or segment labels.
void PlaceLineLabels(VectorObject& object, const MapTransform&) {
  RenderState& s = GetRenderState();
  LabelRecord record;
  ClearLabelRecord(record);
  record.Repeatable = uint8_t(s.repeatableLabels);
  record.Drawer = &LabelTextDrawer();
  bool street = AreLabelsEnabled() && s.labelPointCount >= 2 && s.lineLabels != 0;
  bool segment = AreLabelsEnabled() && s.pointLabels != 0 && s.lineLabels == 0;
  const uint16_t code = s.nameTable != nullptr ? MapLabelSemCode(object.semanticCode) : 0;
  // Codes of this kind get segment labels even though the layer asks for names along its lines.
  if (street && IsSegmentLabelCode(code)) {
    street = false;
    segment = AreLabelsEnabled();
  }
  // Measures the diagonal of the line's bounds. A line of 20 by 15 gives 400 + 225 = 625 and still
  // passes.
  const int64_t w = int64_t(s.lineBounds.Right) - s.lineBounds.Left, h = int64_t(s.lineBounds.Bottom) - s.lineBounds.Top;
  if (!LabelAllowed(kObjectLine, object.semanticCode) || w * w + h * h < kShortLineSquared) return;
  if (street && GetStreetLabeler().HasRoom()) {
    if (!BuildStreetName(s, object, record, code)) return;
    if (ApplyHighwayShield(record, code) != 0) {
      // A street that got a shield is placed at points like a segment label, not written along the
      // line.
      segment = true;
    } else {
      OfferStreetSegments(s, record);
      return;
    }
  }
  if (segment) PlaceSegmentLabels(s, object, record);
}

}  // namespace ostrel
