/*
 * Draws the position marker, the north arrow and the loading banner. Marker and arrow are not
 * painted onto the map: their pictures go to an off-screen source surface, and drawing layers show
 * them over the map. Drawing a picture, placing its layer and flushing it are separate steps, so a
 * changed marker needs all that apply. InitMapSpriteSurface fills the whole sprite surface and
 * must run before single sprites are redrawn, as it would overwrite them.
 */
#include "mapview/screen/map_marker.h"

#include <cmath>
#include <cstring>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "mapview/canvas/drawing_layers.h"
#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/canvas/map_symbols.h"
#include "mapview/canvas/map_text.h"
#include "mapview/window/map_sprite_art.h"
#include "mapview/view/map_view_record.h"
#include "mapview/window/map_window.h"
#include "mapview/screen/map_scale_display.h"
#include "mapview/screen/map_status.h"

namespace ostrel {
namespace {

constexpr SurfacePoint kFullScreenBanner{0, 296};
constexpr int16_t kBannerRows = 9;
constexpr uint8_t kBannerColor = 3;
constexpr uint8_t kSpriteBackground = 0;

// Draws a bitmap at a point of the sprite surface.
void DrawSprite(const MapBitmap& bitmap, SurfacePoint at) {
  const uint8_t surface = SetCurrentSurface(kSurfaceSprites);
  DrawIcon(&bitmap, at.x, at.y);
  SetCurrentSurface(surface);
}

void SetBannerTextStyle() {
  TextStyle style;
  style.font = DefaultMapTextFont();
  style.color = kBannerColor;
  style.transparent = 1;
  SetTextStyle(style);
}

}  // namespace

// Image and mask are taken for the same heading sector, since the two must match in shape. Only
// the sprite surface changes here; FlushPositionMarker handles the layers.
void DrawPositionMarkerSprites() {
  const int sector = GetMapViewRecord(kPositionViewRecord).HeadingSector;
  DrawSprite(PositionMarkerImage(sector), SpriteSlotPoint(kSpriteMarkerImage));
  DrawSprite(PositionMarkerMask(sector), SpriteSlotPoint(kSpriteMarkerMask));
}

void PlaceMarkerLayers() {
  const MapViewRecord& position = GetMapViewRecord(kPositionViewRecord);
  // Both layers get this one rectangle, so mask and image coincide on the screen and differ only
  // in their source slot.
  const SurfaceRect r = MarkerRectAt(position.X, position.Y);
  const MapScreenLayers& layers = GetMapScreenLayers();
  const SurfacePoint image = SpriteSlotPoint(kSpriteMarkerImage), mask = SpriteSlotPoint(kSpriteMarkerMask);
  PlaceDrawingLayer(layers.markerImage, r.left, r.right, r.top, r.bottom, image.x, image.y);
  PlaceDrawingLayer(layers.markerMask, r.left, r.right, r.top, r.bottom, mask.x, mask.y);
}

void FlushPositionMarker() {
  const MapScreenLayers& layers = GetMapScreenLayers();
  FlushDrawingLayer(layers.markerMask);
  FlushDrawingLayer(layers.markerImage);
}

void FlushHeadingIndicator() {
  // With north up the map does not turn, so the arrow's layer needs no flush.
  if (ReadSetting(setting::MapOrientation) != kOrientationNorthUp) FlushDrawingLayer(GetMapScreenLayers().headingIndicator);
}

// Picks one of eight arrows, each for 45 degrees of rotation centred on its direction. 697.5 is
// 720 less half a sector: rotation 0 gives 337.5, whose quotient floors to 7, so index 0; rotation
// 45 gives 292.5, floor 6, index 1. Rotation 22.5 still gives 0, and 337.5 gives 7.
int NorthArrowIndex(float rotation) {
  double turned = std::fmod(697.5 - double(rotation), 360.0);
  // fmod keeps the sign of its first operand, so a rotation above 697.5 comes out negative and is
  // moved up by a full turn.
  if (turned < 0) turned += 360.0;
  const int index = 7 - int(std::floor(turned / 45.0));
  // A value that rounded up to exactly 360 would floor to 8 and give -1; it is taken as index 0.
  return index < 0 ? 0 : index;
}

void DrawHeadingIndicator(float rotation) {
  DrawingLayer layer;
  if (!GetDrawingLayer(layer, GetMapScreenLayers().headingIndicator)) return;
  const uint8_t surface = SetCurrentSurface(layer.sourceSurface);
  TextStyle savedText;
  GetTextStyle(savedText);
  SetTextFont(DefaultMapTextFont());
  const uint8_t background = GetBackgroundColor();
  SetBackgroundColor(kSpriteBackground);
  // Layer bounds include their last pixel: left 10 and right 33 make a width of 24, and the arrow
  // is centred 12 pixels from the source's left edge.
  const int32_t width = layer.right - layer.left + 1, height = layer.bottom - layer.top + 1;
  // FillSurfaceRect fills right - left by bottom - top pixels.
  FillSurfaceRect({layer.sourceX, layer.sourceX + width, layer.sourceY, layer.sourceY + height});
  DrawCenteredSymbol(&NorthArrowSymbol(NorthArrowIndex(rotation)), layer.sourceX + width / 2,
                     layer.sourceY + height / 2);
  SetBackgroundColor(background);
  if (savedText.font != nullptr) SetTextStyle(savedText);
  SetCurrentSurface(surface);
}

// Nothing is restored at the end: the font, the fill style and the line style stay as set, and the
// map image is left as the current surface for the drawing that follows.
void InitMapSpriteSurface() {
  SetTextFont(DefaultMapTextFont());
  SetCurrentSurface(kSurfaceSprites);
  FillSurface(kSpriteBackground);
  for (const MapSpritePlacement& p : MapSpritePlacements()) {
    // A slot without a bitmap keeps the plain background.
    if (p.bitmap != nullptr) DrawIcon(p.bitmap, p.x, p.y);
  }
  FillStyle fill;
  fill.mode = 2;
  fill.color = 3;
  SetFillStyle(fill);
  LineStyle line;
  line.width = 3;
  SetLineStyle(line);
  SetCurrentSurface(kSurfaceMapImage);
}

void DrawLoadingBanner() {
  const char* text = GetUiMessage(text::kLoading);
  const int n = int(std::strlen(text));
  TextStyle savedText;
  GetTextStyle(savedText);
  const uint8_t foreground = GetForegroundColor();
  const MapScreenLayers& layers = GetMapScreenLayers();
  DrawingLayer panel;
  if (IsDataStripShown()) {
    // With the data strip the text goes into the scale panel's source, where the scale is cleared
    // first to make room; without that layer no banner is drawn.
    if (GetDrawingLayer(panel, layers.scalePanel)) {
      ClearScaleArea();
      const uint8_t surface = SetCurrentSurface(panel.sourceSurface);
      SetBannerTextStyle();
      if (SetTextPosition({panel.sourceX, panel.sourceY})) DrawMapText(text, n);
      SetCurrentSurface(surface);
      FlushDrawingLayer(layers.scalePanel);
    }
  } else {
    const uint8_t surface = SetCurrentSurface(kSurfaceScreen);
    SetBannerTextStyle();
    // Measured only after the banner style is set, so that the width belongs to the font the text
    // is drawn in.
    const int16_t width = int16_t(MeasureTextWidth(text, n));
    if (SetTextPosition(kFullScreenBanner)) DrawMapText(text, n);
    SetCurrentSurface(surface);
    // The text is drawn straight onto the screen surface, so its area must be marked by hand: 9
    // rows from 296 run to 304.
    AddLayerDirtyRect(CompositionBaseLayer(), int16_t(kFullScreenBanner.x), int16_t(kFullScreenBanner.y),
                      int16_t(kFullScreenBanner.x + width), int16_t(kFullScreenBanner.y + kBannerRows - 1));
  }
  if (savedText.font != nullptr) SetTextStyle(savedText);
  SetForegroundColor(foreground);
}

}  // namespace ostrel
