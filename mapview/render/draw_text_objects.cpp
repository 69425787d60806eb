// Boxed texts (type 15): the name of the text object, placed in its box by
// the alignment byte and drawn with the label text drawer (or on a highway
// shield).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mapdb/config/map/layer_record.h"
#include "mapdb/vector/vector_object.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/render/draw_objects.h"
#include "mapview/render/highway_shields.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/object_names.h"
#include "mapview/render/render_state.h"
#include "mapview/render/symbology.h"

namespace ostrel {
namespace {

constexpr int32_t kMarginX = 8, kMarginY = 5;
constexpr int32_t kSeventeenths = 17;
constexpr int32_t kCentredFraction = 2;

}  // namespace

// The alignment byte holds three things: bits 0 to 2 choose the position, bit 3 set turns the
// margins off, and the high four bits plus one give f, from 1 to 16. For a box from 0,0 to 100,40
// and a text of 40 by 10, 0x81 means position 1 with f = 9: x = 52 - 21 = 31 and y = 5, the top
// margin.
MapImagePoint PlaceTextInBox(const ImageRect& box, int32_t textWidth, int32_t textHeight, uint8_t alignment) {
  const int position = alignment & 0x07;
  const bool margins = (alignment & 0x08) == 0;
  const int64_t f = (alignment >> 4) + 1;
  const int64_t mx = margins ? kMarginX : 0, my = margins ? kMarginY : 0;
  const int64_t width = int64_t(box.Right) - box.Left, height = int64_t(box.Bottom) - box.Top;
  const int64_t left = box.Left + mx, right = box.Right - mx - textWidth;
  const int64_t top = box.Top + my, bottom = box.Bottom - my - textHeight;
  // Along the width at f/17, kept inside the box; down to f/17 of the height.
  int64_t alongX = box.Left + f * width / kSeventeenths - f * textWidth / kSeventeenths;
  // The right limit is applied before the left one, so a text wider than the box starts at its
  // left edge and runs out on the right.
  alongX = std::min<int64_t>(alongX, int64_t(box.Right) - textWidth);
  alongX = std::max<int64_t>(alongX, box.Left);
  // Here f/17 of the height marks the lower edge of the text, so its height is taken off: with
  // height 40, f = 9 and a text 10 high, 21 - 10 = 11.
  int64_t alongY = box.Top + f * height / kSeventeenths - textHeight;
  alongY = std::max<int64_t>(alongY, box.Top);
  int64_t x = left, y = top;
  switch (position) {
    case 0:
      // Position 0 is centred only when f is 2, and the margins then play no part; with another f
      // the text stays at the top left, inside the margins.
      if (f == kCentredFraction) {
        x = box.Left + (width - textWidth) / 2;
        y = box.Top + (height - textHeight) / 2;
      }
      break;
    case 1: x = alongX; break;
    case 2: x = right; break;
    case 3: y = alongY; break;
    case 4: x = right; y = alongY; break;
    case 5: y = bottom; break;
    case 6: x = alongX; y = bottom; break;
    default: x = right; y = bottom; break;
  }
  return {int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
}

void DrawTextObject(VectorObject& object, const MapTransform&) {
  RenderState& s = GetRenderState();
  if (object.nameId == -1) return;
  LabelRecord record;
  ClearLabelRecord(record);
  uint16_t style = 0;
  uint8_t kind = kNameLayerUnknown;
  if (GetObjectNameText(s.database, object.nameId, object.boxValue, record.Text, style, kind) == 0 ||
      record.Text[0] == '\0') {
    return;
  }
  // The terminator is forced before strlen measures the text below.
  record.Text[kLabelTextSize - 1] = '\0';
  record.Drawer = &LabelTextDrawer();
  // This must come before measuring, since a shield can both replace the drawer and shorten the
  // text.
  if (kind == kObjectLine) ApplyHighwayShield(record, style);
  const PointStyle& drawer = record.Drawer != nullptr ? *record.Drawer : LabelTextDrawer();

  TextStyle text;
  GetTextStyle(text);
  const int32_t width = MeasureTextWidth(record.Text, int(std::strlen(record.Text)));
  const int32_t height = text.font != nullptr ? text.font->height : 0;
  const MapImagePoint at = PlaceTextInBox(ObjectScreenBox(object), width, height, object.alignment);
  const MapSymbol* shield = drawer.Symbol;
  // The shield is centred on the place the text would have had, and the text is then set back from
  // that centre. With at.x = 10, a text 20 wide and a shield 30 wide, the centre is 5 + 15 = 20
  // and the text starts at 20 - 10 = 10 again.
  if (shield != nullptr && shield->image != nullptr) {
    const int32_t bw = shield->image->width, bh = shield->image->height;
    const MapImagePoint centre{(at.x + width - bw + at.x + 1) / 2 + bw / 2, (at.y + height - bh + at.y + 1) / 2 + bh / 2};
    const MapImagePoint textAt{centre.x - (1 + width) / 2, centre.y - (height + 1) / 3 - 1};
    if (drawer.Draw != nullptr) drawer.Draw(0, shield, centre, drawer.TextStyle, record.Text, textAt, &object);
    return;
  }
  if (drawer.Draw != nullptr) drawer.Draw(0, nullptr, at, drawer.TextStyle, record.Text, at, &object);
}

}  // namespace ostrel
