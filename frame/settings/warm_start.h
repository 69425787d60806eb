// The warm-start marker: says whether the state in memory is valid and may
// be saved to MEMORY.DAT. Set at the end of the start-up initialisation;
// cleared by the factory reset and the PC link's memory clear, so that the
// shutdown then writes nothing. It lives in memory only.
#pragma once
#include <cstdint>

namespace ostrel {

bool IsWarmStartMarkerSet();
// Sets the marker when the low 16 bits of flag are non-zero, else clears it.
void SetWarmStartMarker(uint32_t flag);

}  // namespace ostrel
