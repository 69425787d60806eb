// The map view's refresh request word, MapRefreshFlags: any part of the
// program (the GUI thread, the receiver link, the PC link) posts bits that
// say what the map must redraw, and the map update cycle consumes them. The
// word is atomic, so bits posted from several threads at once are never
// lost.
//
// Also the map view's two 16-bit flag words; the external-power check of the
// navigation engine clears bit 0x1000 in both.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

namespace ostrel {

constexpr uint32_t kMapRefreshOverlays = 0x10;      // overlays and status only; ends an update cycle
constexpr uint32_t kMapRefreshZoomIn = 0x20;
constexpr uint32_t kMapRefreshZoomOut = 0x40;
constexpr uint32_t kMapRefreshPositionView = 0x80;  // leave cursor mode
constexpr uint32_t kMapRefreshAbort = 0x100;        // stop the running render or update
constexpr uint32_t kMapRefreshFullLayout = 0x200;   // full-screen map layout
constexpr uint32_t kMapRefreshStripLayout = 0x400;  // layout with the data strip
constexpr uint32_t kMapRefreshFull = 0x800;         // re-render the map image
constexpr uint32_t kMapRefreshNoCursorInfo = 0x1000;
constexpr uint32_t kMapRefreshWaypoints = 0x2000;   // the overlays changed
constexpr uint32_t kMapRefreshViewRecord = 0x8000;  // rebuild the view around the selected view record
constexpr uint32_t kMapRefreshRecentre = 0x10000;   // re-centre the map image; a render is pending
constexpr uint32_t kMapRefreshScrolledOut = 0x20000;

// Bits a request with kMapRefreshOverlays or kMapRefreshAbort keeps.
constexpr uint32_t kMapRefreshKeptOnRestart =
    kMapRefreshScrolledOut | kMapRefreshRecentre | kMapRefreshAbort | kMapRefreshPositionView;

// A request holding 0x10 or 0x100 makes the word (word & 0x30180) | bits,
// dropping the pending work; any other request ORs its bits in. One atomic
// step either way.
void RequestMapRefresh(uint32_t bits);
// word |= bits and word = bits: plain bit operations for the key
// translation, which must not drop pending work.
void MergeMapRefresh(uint32_t bits);
void SetMapRefresh(uint32_t word);
// word &= ~bits.
void ClearMapRefresh(uint32_t bits);
uint32_t GetMapRefresh();
bool IsMapRefreshAborted();

constexpr uint16_t kMapViewExternalPowerBit = 0x1000;
std::array<std::atomic<uint16_t>, 2>& MapViewFlagWords();

}  // namespace ostrel
