// A hand-made kit font for tests: every glyph a solid block `width` x
// `height` pixels, for the codes first..last; records can be chained.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gui/base/gui_types.h"

namespace ostrel::testing {

class BlockFont {
 public:
  BlockFont(uint16_t first, uint16_t last, int width, int height);
  const gui::GuiFont* Get() const { return &font_; }
  void ChainTo(const BlockFont& next) { font_.next = next.Get(); }

 private:
  gui::GuiFont font_;
  std::vector<uint16_t> offsets_;
  std::vector<uint8_t> strip_;
};

}  // namespace ostrel::testing
