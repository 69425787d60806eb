// The map display control: the update cycle that the map screens run when
// a refresh is pending (RunMapUpdate), the flags and redraw timer around
// it, the key translation of the map pages, and the set-up of the map
// display at start-up.
//
// The map is redrawn lazily: changes post bits into the refresh word
// (map_refresh_flags.h); RunMapUpdate reads it, does the cheapest work that
// satisfies it (re-centre the map image layer, rebuild the view around a
// view record, render, redraw only the overlays, step the zoom), clears
// what it has done and leaves bits that arrived meanwhile for the next
// cycle. A cycle cut short by the abort bit (0x100) leaves every other
// pending bit, so the next cycle finishes the work. GUI thread only.
#pragma once
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

// MapUpdateActive: set while RunMapUpdate runs; the main window sends no
// periodic message meanwhile. Cleared on every way out of the cycle.
bool IsMapUpdateActive();
void SetMapUpdateActive(bool active);
// MapViewShown: 0 from InitMapDisplay until the first ShowMapAt.
bool IsMapViewShown();
// MapRenderBusy: set around a render of the map image.
bool IsMapRenderBusy();
void SetMapRenderBusy();
void ClearMapRenderBusy();
// OverlaysDirty: the overlays must be flushed because the map image was
// rendered anew.
uint8_t& OverlaysDirty();

// The cursor's display words, kept in the cursor view record: the cursor
// style (0 sprites, 2 none, any other value the cross-hair) and the
// edge-jump word (1 while the cursor information box is shown). Both are 0
// after start-up: sprites, no edge jump.
bool IsSpriteCursorStyle();
bool IsMapCursorDrawn();
bool IsCursorEdgeJumpMode();
void ClearCursorDisplayWords();

// The redraw timer (MapRedrawDeadline): due once the tick counter has
// passed now + delay (signed 32-bit difference). The tick counter advances
// by 256 every 700 ms, so a delay of 53 falls due at the next step.
inline constexpr int32_t kMapRedrawDelay = 53;
void ScheduleMapRedraw(int32_t delay);
bool IsMapRedrawDue();

// Copies the map screen's layers (map image, position marker, heading
// indicator, scale panel) into the screen image and marks the canvas as due
// for the window; the map screens present it. 1.
int FlushMapLayers();
// The same, then the cursor is composed anew.
void FlushMapLayersNow();
// FlushMapLayersNow when the redraw is due.
void FlushIfRedrawDue();
// FlushMapLayersNow at once when no cursor is drawn, else only when the
// redraw is due.
void FlushMapLayersIfDue();
// Called by the update cycle and by the renderer during a long render with
// the objects drawn so far: after the first call of a render the map image
// layer, the markers and the overlay anchors follow the new image; the
// layers are copied to the screen at most once per redraw period while
// they must be (overlays dirty, a held map, a zoom step).
void ProgressMapDisplay(int16_t count);
// The last render completed (render result 0).
bool IsLastRenderComplete();
// The map turns with the course: Track Up and not in cursor mode.
bool IsTrackUpRender();

// The map pages' keys as refresh bits (TranslateMapKey): zoom in (2) and
// out (3) replace the word by 0x20 or 0x40; the arrows and diagonals change
// nothing; ESC (1) and the page key (5) leave cursor mode (0x180) where
// they may, else abort (0x100); 8, 9, 12, 13, 17, 18 abort (0x100); any
// other key asks for the overlays (0x10). With merge the bits are ORed in,
// without it they replace the word. The new word.
uint32_t TranslateMapKey(int16_t key, uint8_t merge);
// MapPageKeyCode: the key code the map's key poll translates; the map page
// sets it to -1 when it gains focus and nothing else writes it (0 at
// start).
int16_t& MapPageKeyCode();
// MarkScreenOpen: 1 while a map position screen holds the map; the map keys
// then do not return the map to the present position.
uint8_t& MarkScreenOpen();
// The key of the map page (MapPageKeyCode) translated without merge, after
// the render's key poll; forgets the last key unless it stays meaningful.
// The new word.
uint32_t PollMapKeyRefresh();

// Start-up and the view.
// The map display defaults (called once by InitMapEngine): the flags, the
// cursor words, the sprite surface, the redraw state, the map screen's
// layers, a pending rebuild around the view record (0x8000), the cursor
// information.
void InitMapDisplay();
// Opens the map set from "lay_info.ini" and puts the position state to its
// start; whether it opened.
bool OpenStartupMapSet();
bool IsStartupMapSetOpen();
// The start-up set is gone with the containers it was read from: the map
// screens stop running the update cycle over it until it opens again.
void CloseStartupMapSet();
// Before the first view, with the start-up set open: the configured
// start-up view at the current zoom, and a rebuild around the view record.
void ReloadMapSet();
// Centres, zooms (to the MapZoomLevel setting before the first view) and
// renders the map at a position (degrees), with the scale display.
void ShowMapAt(double longitude, double latitude);
void ApplyZoomAndRender();
// Centres the map on a position and turns it by heading degrees.
void RotateAndCenter(float heading, double longitude, double latitude);
// The map image point a quarter of the free margin ahead of the window
// centre, in the direction of the last move.
MapImagePoint GetScrollAheadPoint();
// The update cycle.
void RunMapUpdate();
// A screen that takes the map over from the map page (the map position
// screen, the path drawing screen) opens on blank images: the screen image
// and the current surface (the map image) are cleared and the map is
// rendered anew by the next update cycle. The render is asked for also when
// the screen keeps the map's level and place, where the cycle would only
// move the cleared image.
void ClearMapForNewScreen();

// The passes of the scroll step (0x20000) one cycle may take: a nudge at
// the date line posts the bit again, and the rest waits for the next cycle.
inline constexpr int kMaxScrollPasses = 4;

}  // namespace ostrel
