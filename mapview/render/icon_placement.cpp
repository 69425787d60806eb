#include "mapview/render/icon_placement.h"

#include <algorithm>
#include <cstring>

#include "mapdb/config/icons/map_bitmap.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/street_labeler.h"
#include "mapview/render/symbology.h"

namespace ostrel {
namespace {

// Whether the box of a placed label (its centre and size) comes within the
// clearance of the icon's.
bool HitsLabels(const ImageRect& icon, const LabelList& labels) {
  for (const LabelRecord& r : labels) {
    const int32_t left = r.CentreX - r.BoxWidth / 2, top = r.CentreY - r.BoxHeight / 2;
    if (BoxesWithin(icon, {left, top, left + r.BoxWidth, top + r.BoxHeight}, IconPlacer::kLabelClearance)) return true;
  }
  return false;
}

// Whether a kept street name (or contour value) runs through the icon: its
// text lies along its segment, half a character height to either side.
bool HitsStreetNames(const ImageRect& icon, const StreetLabeler& streets) {
  const int32_t half = streets.CharHeight() / 2 + IconPlacer::kLabelClearance;
  const ImageRect grown{icon.Left - half, icon.Top - half, icon.Right + half, icon.Bottom + half};
  for (uint32_t k = 0; k < streets.NamesUsed(); ++k) {
    const StreetName& name = streets.Name(k);
    for (uint32_t i = 0; i < name.SegmentCount; ++i) {
      const LabelSegment& s = name.Segments[i];
      if (s.State == kSegmentDropped || s.State == kSegmentEmpty) continue;
      if (SegmentHitsRect({s.X1, s.Y1}, {s.X2, s.Y2}, grown, 0)) return true;
    }
  }
  return false;
}

}  // namespace

bool BoxesWithin(const ImageRect& a, const ImageRect& b, int32_t gap) {
  return a.Left < b.Right + gap && b.Left < a.Right + gap && a.Top < b.Bottom + gap && b.Top < a.Bottom + gap;
}

bool IconPlacer::Add(const MapSymbol* symbol, MapImagePoint at, uint16_t index) {
  if (count_ >= kCapacity || symbol == nullptr || symbol->image == nullptr) return false;
  const int32_t w = symbol->image->width, h = symbol->image->height;
  // As the symbol primitive draws it: centred, on an even column.
  const int32_t left = (at.x - (w + 1) / 2) & ~1, top = at.y - (h + 1) / 2;
  icons_[count_++] = {at, symbol, index, {left, top, left + w, top + h}, false};
  return true;
}

bool IconPlacer::HitsKeptIcon(size_t n) const {
  for (size_t i = 0; i < n; ++i)
    if (icons_[i].kept && BoxesWithin(icons_[i].box, icons_[n].box, kIconClearance)) return true;
  return false;
}

void IconPlacer::Place(const LabelManager& labels, const StreetLabeler& streets) {
  for (size_t n = 0; n < count_; ++n) {
    QueuedIcon& icon = icons_[n];
    icon.kept = !HitsLabels(icon.box, labels.Upper()) && !HitsLabels(icon.box, labels.Lower()) &&
                !HitsStreetNames(icon.box, streets) && !HitsKeptIcon(n);
  }
}

void IconPlacer::PlaceAlone() {
  for (size_t n = 0; n < count_; ++n) icons_[n].kept = !HitsKeptIcon(n);
}

void IconPlacer::Draw() const {
  // By symbol: each change of symbol draws it into the sprite slot again.
  const MapSymbol* drawn[kCapacity];
  size_t symbols = 0;
  const PointStyle& style = PointStyleEntry(kSymbolOnlyStyle);
  for (size_t n = 0; n < count_; ++n) {
    const MapSymbol* symbol = icons_[n].symbol;
    if (!icons_[n].kept || std::find(drawn, drawn + symbols, symbol) != drawn + symbols) continue;
    drawn[symbols++] = symbol;
    for (size_t m = n; m < count_; ++m) {
      const QueuedIcon& icon = icons_[m];
      if (!icon.kept || icon.symbol != symbol) continue;
      if (LabelStopRequested(false)) return;
      style.Draw(icon.index, icon.symbol, icon.at, style.TextStyle, nullptr, icon.at, nullptr);
    }
  }
}

IconPlacer& GetIconPlacer() {
  static IconPlacer placer;
  return placer;
}

}  // namespace ostrel
