#include "mapview/canvas/drawing_state.h"

namespace ostrel {

std::array<std::atomic<uint16_t>, 2>& MapViewFlagWords() {
  static std::array<std::atomic<uint16_t>, 2> words{};
  return words;
}

}  // namespace ostrel
