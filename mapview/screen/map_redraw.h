// The map redraw sequence: the vector map rendered into the 384 x 384 map
// image (surface 2), then the overlays drawn on top of it in a fixed order
// (raster map, track trail, navigation lines, waypoints, route waypoints,
// point list, profile line, job features). The update cycle
// (map_update.h) renders when the map content changed and draws the
// overlays afterwards, so an interrupted render never leaves half-drawn
// overlays: its result stays pending and the next overlay pass renders
// again first. Also the zoom keys: each step updates the scale display at
// once and renders when the level changed. GUI thread only.
#pragma once
#include <cstdint>

#include "mapview/view/map_types.h"

namespace ostrel {

// The result of a render pass.
inline constexpr int32_t kRenderComplete = 0;
inline constexpr int32_t kRenderIncomplete = 3;

// The render request: the whole image, or the narrower square drawn while
// the map turns with the course (Track Up outside cursor mode).
inline constexpr ImageRect kRenderRequestFull{0, 0, 383, 383};
inline constexpr ImageRect kRenderRequestTrackUp{15, 0, 367, 367};

// Renders the map image: the transform's viewport becomes the image, the
// render pass runs, the overlay anchors follow the new view.
void RenderMapImage(uint32_t flags);
// Builds the request, sets the pan lock to whether the Track Up request was
// used, runs the pass and keeps its result (also as the pending render).
int32_t RunMapRender();
// Forgets the drawn profile, goto and trail lines, opens the label frame
// and renders the map set; kRenderIncomplete when the render was aborted
// or the renderer could not finish, else kRenderComplete.
int32_t RunRenderPass(const ImageRect& request);
// Renders again first while a render is pending; then, unless the refresh
// word asks only for a zoom or less than the overlays or the refresh was
// aborted, draws the overlays over a completed render and flushes the
// layers. 1 when a render had to be repeated.
int RedrawMapOverlays();
// One zoom key (0x20 in, 0x40 out) and the ones queued behind it: the
// aborted flag, 0, or the refresh word that ended the loop.
uint32_t ZoomByKeys(uint32_t direction);

// The redraw state: the result of the last render, whether it must be
// repeated, whether the overlays wait for drawing, and the three state
// words (0, 2 and the render result after start-up).
void InitMapRedrawState();
void GetMapRedrawState(int32_t words[3]);
int32_t LastRenderResult();
bool IsRenderPending();
// The render passes run so far: what samples the map image (the map page's
// profile strip) can tell that the image was drawn again since.
uint32_t MapRenderCount();
uint8_t& OverlaysPending();

}  // namespace ostrel
