// The small status items of the map screen: the position marker (its
// sprites for the heading sector and its two layers), the north arrow of a
// turned map in the heading indicator, the "Loading ... " banner, and the
// sprite surface (surface 3) they and the cursor are drawn from. GUI
// thread.
#pragma once
#include <cstdint>

namespace ostrel {

// Draws the image and mask of the position view's heading sector into the
// marker layers' sources.
void DrawPositionMarkerSprites();
// Places the marker layers on the position view's point.
void PlaceMarkerLayers();
// Copies the marker (mask, then image) into the screen image.
void FlushPositionMarker();
// Copies the heading indicator unless the map is North Up.
void FlushHeadingIndicator();

// The north arrow (0..7, pointing 45 x i degrees clockwise from up) of a
// map turned by rotation degrees.
int NorthArrowIndex(float rotation);
// Draws that arrow into the heading indicator's source.
void DrawHeadingIndicator(float rotation);

// Surface 3 filled white with the start-up sprites at their places; the
// fill and line styles the map status drawing uses; surface 2 selected.
void InitMapSpriteSurface();
// "Loading ... " in the scale panel (data strip) or at the bottom of the
// full-screen map.
void DrawLoadingBanner();

}  // namespace ostrel
