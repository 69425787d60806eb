// A caption that keeps its own short text (at most 19 bytes) and can rebuild
// it (the navigation pages rebuild theirs as "To:" and the active
// destination). Built with a target, it
// tells the target about itself with MsgCaptionCreated (16420: source = the
// caption, payload word = its text), once.
#pragma once
#include <cstddef>

#include "ui/screen/caption_bar.h"

namespace ostrel {

class ShortCaption : public CaptionBar {
 public:
  static constexpr size_t kTextSize = 20;

  ShortCaption(const char* text, gui::GuiWidget* target, uint16_t style);

  // With a target, refills the text with what format writes into its
  // buffer (at most capacity bytes with the terminator); it does not draw
  // (the caller redraws).
  void Refill(void (*format)(char* buffer, size_t capacity));
  const char* OwnText() const { return text_; }
  gui::GuiWidget* Target() const { return target_; }

 private:
  gui::GuiWidget* target_ = nullptr;
  char text_[kTextSize] = {};
};

}  // namespace ostrel
