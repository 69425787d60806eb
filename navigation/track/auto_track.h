// Automatic track point selection for the track modes Auto (1) and Auto
// Detailed (2): for each fix it decides whether the path has turned enough
// since the newest track point, and if so hands back the previous fix (the
// turning point) to be stored. Works on the track log's integer Mercator
// coordinates (318550000 units per radian). Called by the track log on the
// thread that feeds the fix pipeline, under GlobalDataLock.
#pragma once
#include <cstdint>

namespace ostrel {

// An east-west Mercator difference taken the short way round.
int32_t WrapMercatorX(int32_t dx);

// Squared distance threshold in Mercator units from the current speed:
// (10 s + 30 m) in mode 1, (2 s + 10 m) otherwise, times 50 / cos latitude.
float AutoTrackThreshold(float cosLatitude);

// 1 when a point is to be stored; north and east then hold the previous
// fix's coordinates. A non-zero reset re-arms the selection at the given
// position and answers 1.
int SelectAutoTrackPoint(int32_t& north, int32_t& east, int16_t reset, float cosLatitude);

}  // namespace ostrel
