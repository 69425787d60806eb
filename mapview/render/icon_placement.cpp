#include "mapview/render/icon_placement.h"

#include <algorithm>
#include <cstring>

#include "mapdb/config/icons/map_bitmap.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/label_room.h"
#include "mapview/render/street_labeler.h"
#include "mapview/render/symbology.h"

namespace ostrel {

bool IconPlacer::Add(const MapSymbol* symbol, MapImagePoint at, uint16_t index) {
  if (count_ >= kCapacity || symbol == nullptr || symbol->image == nullptr) return false;
  icons_[count_++] = {at, symbol, index, SymbolBoxAt(symbol, at), false};
  return true;
}

bool IconPlacer::HitsKeptIcon(size_t n) const {
  for (size_t i = 0; i < n; ++i)
    if (icons_[i].kept && BoxesWithin(icons_[i].box, icons_[n].box, kIconClearance)) return true;
  return false;
}

bool IconPlacer::MeetsKeptIcon(const ImageRect& box, int32_t gap) const {
  for (size_t i = 0; i < count_; ++i)
    if (icons_[i].kept && BoxesWithin(icons_[i].box, box, gap)) return true;
  return false;
}

void IconPlacer::Place(const LabelManager& labels, const StreetLabeler& streets) {
  for (size_t n = 0; n < count_; ++n) {
    QueuedIcon& icon = icons_[n];
    icon.kept = !MeetsKeptRoom(icon.box, kLabelClearance) && !MeetsPlacedLabels(icon.box, labels, kLabelClearance) &&
                !MeetsStreetNames(icon.box, streets, kLabelClearance) && !HitsKeptIcon(n);
  }
}

void IconPlacer::PlaceAlone() {
  for (size_t n = 0; n < count_; ++n) icons_[n].kept = !MeetsKeptRoom(icons_[n].box, kLabelClearance) && !HitsKeptIcon(n);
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
