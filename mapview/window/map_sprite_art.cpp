#include "mapview/window/map_sprite_art.h"

#include <cmath>
#include <functional>
#include <vector>

#include "geodesy/datums/geodesy_constants.h"
#include "mapview/canvas/map_symbols.h"

namespace ostrel {
namespace {

constexpr uint8_t kWhite = 0;  // where the map shows through
constexpr uint8_t kGrey = 1;
constexpr uint8_t kBlack = 3;
constexpr uint8_t kRed = 7;

// The sprite's point: column 8, row 7.
constexpr double kCentreX = 8.0;
constexpr double kCentreY = 7.0;

// A 16 x 16 bitmap of 4 bits per pixel, column by column.
class SpriteBitmap {
 public:
  static constexpr size_t kColumnBytes = kSpriteSize / 2;

  SpriteBitmap() : bytes_(kColumnBytes * kSpriteSize, 0) {
    bitmap_ = MapBitmap{4, uint16_t(kSpriteSize), uint16_t(kSpriteSize), bytes_.data(), bytes_.size()};
  }
  SpriteBitmap(const SpriteBitmap& other) : bytes_(other.bytes_), bitmap_(other.bitmap_) { bitmap_.pixels = bytes_.data(); }
  SpriteBitmap& operator=(const SpriteBitmap& other) {
    bytes_ = other.bytes_;
    bitmap_ = other.bitmap_;
    bitmap_.pixels = bytes_.data();
    return *this;
  }

  void Set(int x, int y, uint8_t color) {
    if (x < 0 || y < 0 || x >= kSpriteSize || y >= kSpriteSize) return;
    uint8_t& b = bytes_[size_t(x) * kColumnBytes + size_t(y) / 2];
    b = (y % 2 == 0) ? uint8_t((b & 0x0F) | color << 4) : uint8_t((b & 0xF0) | (color & 0x0F));
  }
  uint8_t Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSpriteSize || y >= kSpriteSize) return kWhite;
    const uint8_t b = bytes_[size_t(x) * kColumnBytes + size_t(y) / 2];
    return (y % 2 == 0) ? uint8_t(b >> 4) : uint8_t(b & 0x0F);
  }
  const MapBitmap& Get() const { return bitmap_; }

 private:
  std::vector<uint8_t> bytes_;
  MapBitmap bitmap_;
};

// Black under every non-white pixel of the image, white elsewhere.
SpriteBitmap MaskOf(const SpriteBitmap& image) {
  SpriteBitmap mask;
  for (int x = 0; x < kSpriteSize; ++x) {
    for (int y = 0; y < kSpriteSize; ++y) mask.Set(x, y, image.Get(x, y) == kWhite ? kWhite : kBlack);
  }
  return mask;
}

// Pixels whose centre passes the test (pixel offsets from the sprite's
// point) in the fill colour, with a black outline around them.
SpriteBitmap Filled(const std::function<bool(double, double)>& inside, uint8_t fill) {
  SpriteBitmap art;
  auto in = [&](int x, int y) { return inside(x - kCentreX, y - kCentreY); };
  for (int x = 0; x < kSpriteSize; ++x) {
    for (int y = 0; y < kSpriteSize; ++y) {
      if (in(x, y)) {
        art.Set(x, y, fill);
      } else if (in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1)) {
        art.Set(x, y, kBlack);
      }
    }
  }
  return art;
}

// Even-odd test of a point against a closed polygon.
bool InPolygon(const std::vector<std::array<double, 2>>& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const double xi = polygon[i][0], yi = polygon[i][1], xj = polygon[j][0], yj = polygon[j][1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// Turns a shape drawn pointing up by degrees clockwise on the screen.
std::vector<std::array<double, 2>> Turned(std::vector<std::array<double, 2>> shape, double degrees) {
  const double a = DegreesToRadians(degrees), c = std::cos(a), s = std::sin(a);
  for (auto& p : shape) p = {p[0] * c - p[1] * s, p[0] * s + p[1] * c};
  return shape;
}

// The position marker: an arrow head pointing up with a notch at its back.
const std::vector<std::array<double, 2>> kMarkerArrow = {{0.0, -6.0}, {4.5, 5.0}, {0.0, 2.5}, {-4.5, 5.0}};
constexpr double kRoundMarkerRadius = 4.5;

// The north arrow: a red head and a black tail within a grey ring.
const std::vector<std::array<double, 2>> kArrowHead = {{0.0, -6.0}, {3.0, 0.5}, {-3.0, 0.5}};
const std::vector<std::array<double, 2>> kArrowTail = {{1.0, 0.5}, {1.0, 5.5}, {-1.0, 5.5}, {-1.0, 0.5}};
constexpr double kRingInner = 7.0;
// Symbols are drawn centred on the 16 x 16 square, whose middle is 7.5, 7.5.
constexpr double kMiddle = 7.5;

bool OnRing(double x, double y) {
  const double r = std::hypot(x, y);
  return r >= kRingInner && r < kRingInner + 1.0;
}

SpriteBitmap RingBackground() {
  SpriteBitmap art;
  for (int x = 0; x < kSpriteSize; ++x) {
    for (int y = 0; y < kSpriteSize; ++y) {
      if (OnRing(x - kMiddle, y - kMiddle)) art.Set(x, y, kGrey);
    }
  }
  return art;
}

SpriteBitmap NorthArrow(double degrees) {
  SpriteBitmap art = RingBackground();
  const auto head = Turned(kArrowHead, degrees), tail = Turned(kArrowTail, degrees);
  for (int x = 0; x < kSpriteSize; ++x) {
    for (int y = 0; y < kSpriteSize; ++y) {
      const double px = x - kMiddle, py = y - kMiddle;
      if (InPolygon(head, px, py)) {
        art.Set(x, y, kRed);
      } else if (InPolygon(tail, px, py)) {
        art.Set(x, y, kBlack);
      }
    }
  }
  return art;
}

// The cross-hair: four black arms with a grey edge, a gap of two pixels
// about a red centre dot. The arms end two columns short of the sprite's
// edge, so that the odd-column copy (one column on) loses nothing.
constexpr int kArmEnd = 5;
SpriteBitmap CursorCross() {
  auto arm = [](int x, int y) {
    const int dx = x - int(kCentreX), dy = y - int(kCentreY);
    const int along = std::abs(dx) + std::abs(dy);
    return (dx == 0 || dy == 0) && along >= 3 && along <= kArmEnd;
  };
  SpriteBitmap art;
  for (int x = 0; x < kSpriteSize; ++x) {
    for (int y = 0; y < kSpriteSize; ++y) {
      if (arm(x, y)) {
        art.Set(x, y, kBlack);
      } else if (arm(x - 1, y) || arm(x + 1, y) || arm(x, y - 1) || arm(x, y + 1)) {
        art.Set(x, y, kGrey);
      }
    }
  }
  art.Set(int(kCentreX), int(kCentreY), kRed);
  return art;
}

SpriteBitmap ShiftedRight(const SpriteBitmap& art) {
  SpriteBitmap shifted;
  for (int x = 1; x < kSpriteSize; ++x) {
    for (int y = 0; y < kSpriteSize; ++y) shifted.Set(x, y, art.Get(x - 1, y));
  }
  return shifted;
}

struct Artwork {
  std::vector<SpriteBitmap> cursorImage, cursorMask;
  std::vector<SpriteBitmap> markerImage, markerMask;
  std::vector<SpriteBitmap> arrows;
  std::vector<MapSymbol> arrowSymbols;
  SpriteBitmap headingBackground;

  Artwork() : headingBackground(RingBackground()) {
    const SpriteBitmap cross = CursorCross();
    cursorImage = {cross, ShiftedRight(cross)};
    for (const SpriteBitmap& image : cursorImage) cursorMask.push_back(MaskOf(image));
    for (int sector = 0; sector < kMarkerSectorCount; ++sector) {
      const auto arrow = Turned(kMarkerArrow, sector * 22.5);
      markerImage.push_back(Filled([&](double x, double y) { return InPolygon(arrow, x, y); }, kRed));
    }
    markerImage.push_back(
        Filled([](double x, double y) { return std::hypot(x, y) <= kRoundMarkerRadius; }, kRed));
    for (const SpriteBitmap& image : markerImage) markerMask.push_back(MaskOf(image));
    for (int i = 0; i < kNorthArrowCount; ++i) arrows.push_back(NorthArrow(i * 45.0));
    for (const SpriteBitmap& arrow : arrows) arrowSymbols.push_back(MapSymbol{&arrow.Get(), nullptr});
  }
};

const Artwork& Art() {
  static const Artwork art;
  return art;
}

size_t MarkerIndex(int sector) { return sector >= 0 && sector < kMarkerSectorCount ? size_t(sector) : kNoHeadingSector; }

}  // namespace

const MapBitmap& CursorSpriteImage(int phase) { return Art().cursorImage[size_t(phase & 1)].Get(); }
const MapBitmap& CursorSpriteMask(int phase) { return Art().cursorMask[size_t(phase & 1)].Get(); }
const MapBitmap& PositionMarkerImage(int sector) { return Art().markerImage[MarkerIndex(sector)].Get(); }
const MapBitmap& PositionMarkerMask(int sector) { return Art().markerMask[MarkerIndex(sector)].Get(); }
const MapSymbol& NorthArrowSymbol(int index) { return Art().arrowSymbols[size_t(index & (kNorthArrowCount - 1))]; }
const MapBitmap& HeadingIndicatorBackground() { return Art().headingBackground.Get(); }

const std::array<MapSpritePlacement, kSpriteSlotCount>& MapSpritePlacements() {
  static const std::array<MapSpritePlacement, kSpriteSlotCount> placements = {{
      {0, 8, &PositionMarkerImage(kNoHeadingSector)},
      {20, 8, &PositionMarkerMask(kNoHeadingSector)},
      {40, 8, &CursorSpriteImage(0)},
      {60, 8, &CursorSpriteMask(0)},
      {80, 8, &CursorSpriteImage(1)},
      {100, 8, &CursorSpriteMask(1)},
      {218, 8, &HeadingIndicatorBackground()},
      {0, 40, nullptr},
      {60, 40, nullptr},
      {0, 246, nullptr},
  }};
  return placements;
}

}  // namespace ostrel
