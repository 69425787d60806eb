// The scale display beside the map: a 58-pixel bar with end ticks and,
// centred in it, the distance the bar stands for at the current zoom level
// in the user's distance units, rounded to a round number; on a wide info
// panel also the maximum elevation of the elevation display ("Max:").
// Also the zoom to a given level, step by step. GUI thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mapview/canvas/canvas_types.h"

namespace ostrel {

// The scale text: the number in exactly four characters (right-aligned),
// the two-character unit and NUL.
inline constexpr size_t kScaleTextSize = 18;
inline constexpr int32_t kScaleBarWidth = 58;
inline constexpr int32_t kScaleBarHeight = 12;

// Clears the scale text and computes it again.
void ResetScaleDisplay();
const char* GetScaleText();
// The text of the current zoom level's bar in the DistanceUnits setting's
// units: the small unit (metres, feet, yards) below the unit's switch
// distance, else the large one.
void UpdateScaleText(char* text);
// The same text for a distance in metres.
void FormatScaleDistance(float metres, char* text);
// A distance in metres as the four characters of the number in the large
// unit of the current units.
void FormatScaleValue(float value, char* text);
// A value in the unit as it is shown: rounded by RoundScaleValue, at most
// 9999, with 2, 1 or no decimals.
void FormatRoundedScaleValue(float value, char* text);
// The round number nearest a value (1, 2, 5 and 2.5 steps of its decade).
float RoundScaleValue(float value);
// The distance (metres) the bar stands for at a zoom level.
float ScaleBarLength(int16_t level);

// The bar, and the maximum elevation when the info panel is wide, into the
// info-panel layer's source.
void DrawScaleDisplay();
// The bar at (x, y) of a surface: its area cleared, the text, the ticks.
void DrawScaleBar(uint8_t surface, int32_t x, int32_t y);
// The ticks at both ends and the half bars left and right of the text gap.
void DrawScaleBarLines(int32_t gap, int32_t x, int32_t y);
// "Max:" and the elevation beside the bar.
void DrawMaxElevationText(uint8_t surface, int32_t x, int32_t y);
// The elevation range (whole metres) of the map page's profile graph's last
// samples, which the maximum elevation text shows; the map view resets it to
// (0, 0) when it sets up a map.
void SetProfileElevationRange(int16_t minimum, int16_t maximum);
void GetProfileElevationRange(int16_t& minimum, int16_t& maximum);
// After the profile graph sampled anew: when the wide panel's "Max:" text
// shows another maximum than the range holds now, the scale display is
// drawn again and flushed to the screen surface; true then, with the
// panel's rectangle on that surface, which the caller has presented.
bool RefreshMaxElevationText(SurfaceRect& panelArea);
// Fills the info-panel layer's source rectangle with the background colour.
void ClearScaleArea();

// Steps the zoom toward a level (not below 1, not beyond the last) and
// stores the level reached; the scale text follows.
void ZoomToLevel(int16_t target);

}  // namespace ostrel
