/*
 * Collects icons during a render, decides which of them have room and draws those. Add fills a
 * fixed array, Place or PlaceAlone then sets each icon's kept flag, and Draw paints only flagged
 * icons, so the calls must come in that order. Icons are judged from the highest rank down, each
 * against those already kept, through a separate index array that leaves the collected order
 * untouched.
 */
#include "mapview/render/icon_placement.h"

#include <algorithm>
#include <cstring>

#include "mapdb/config/icons/map_bitmap.h"
#include "mapview/render/label_manager.h"
#include "mapview/render/label_room.h"
#include "mapview/render/street_labeler.h"
#include "mapview/render/symbology.h"

namespace ostrel {

bool IconPlacer::Add(const MapSymbol* symbol, MapImagePoint at, uint16_t index, uint8_t rank) {
  if (symbol == nullptr || symbol->image == nullptr) return false;
  const QueuedIcon icon{at, symbol, index, SymbolBoxAt(symbol, at), rank, false};
  if (count_ < kCapacity) {
    icons_[count_++] = icon;
    return true;
  }
  // Full: the last collected of the lowest rank gives way to a higher one.
  size_t lowest = 0;
  // The <= moves on to the later icon on a tie: ranks 5, 2, 7, 2 give index 3.
  for (size_t n = 1; n < count_; ++n)
    if (icons_[n].rank <= icons_[lowest].rank) lowest = n;
  // A newcomer of equal rank is refused, so earlier icons win within a rank.
  if (icons_[lowest].rank >= rank) return false;
  // The others keep their order: the icons after it move up one.
  std::move(icons_ + lowest + 1, icons_ + count_, icons_ + lowest);
  icons_[count_ - 1] = icon;
  return true;
}

// The sort must be stable to keep the collected order within a rank. Clearing the flags stops
// results of an earlier placement from blocking icons in this one.
void IconPlacer::RankOrder() {
  for (size_t n = 0; n < count_; ++n) order_[n] = uint16_t(n);
  std::stable_sort(order_, order_ + count_,
                   [this](uint16_t a, uint16_t b) { return icons_[a].rank > icons_[b].rank; });
  for (size_t n = 0; n < count_; ++n) icons_[n].kept = false;
}

bool IconPlacer::MeetsKeptIcon(const ImageRect& box, int32_t gap) const {
  for (size_t i = 0; i < count_; ++i)
    if (icons_[i].kept && BoxesWithin(icons_[i].box, box, gap)) return true;
  return false;
}

void IconPlacer::Place(const LabelManager& labels, const StreetLabeler& streets) {
  RankOrder();
  for (size_t k = 0; k < count_; ++k) {
    QueuedIcon& icon = icons_[order_[k]];
    // The icon's own flag is still false while this is evaluated, so it cannot collide with
    // itself.
    icon.kept = !MeetsKeptRoom(icon.box, kLabelClearance) && !MeetsPlacedLabels(icon.box, labels, kLabelClearance) &&
                !MeetsStreetNames(icon.box, streets, kLabelClearance) && !MeetsKeptIcon(icon.box, kIconClearance);
  }
}

void IconPlacer::PlaceAlone() {
  RankOrder();
  for (size_t k = 0; k < count_; ++k) {
    QueuedIcon& icon = icons_[order_[k]];
    icon.kept = !MeetsKeptRoom(icon.box, kLabelClearance) && !MeetsKeptIcon(icon.box, kIconClearance);
  }
}

void IconPlacer::Draw() const {
  // By symbol: each change of symbol draws it into the sprite slot again.
  const MapSymbol* drawn[kCapacity];
  size_t symbols = 0;
  const PointStyle& style = PointStyleEntry(kSymbolOnlyStyle);
  for (size_t n = 0; n < count_; ++n) {
    const MapSymbol* symbol = icons_[n].symbol;
    // Each symbol is handled once, at its first kept icon. With kept icons of symbols A, B, A, the
    // drawing order is A, A, B.
    if (!icons_[n].kept || std::find(drawn, drawn + symbols, symbol) != drawn + symbols) continue;
    drawn[symbols++] = symbol;
    for (size_t m = n; m < count_; ++m) {
      const QueuedIcon& icon = icons_[m];
      if (!icon.kept || icon.symbol != symbol) continue;
      // Asked before each icon, so a stop leaves the remaining ones undrawn.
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
