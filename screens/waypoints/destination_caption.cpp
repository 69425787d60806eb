/*
 * Fills a caller's buffer with the caption prefix in the interface language; a null buffer is
 * skipped like zero capacity.
 */
#include "screens/waypoints/destination_caption.h"

#include "frame/language/ui_messages.h"
#include "ui/text_cut.h"

namespace ostrel {
namespace {
constexpr int kMsgTextTo = 119;
}  // namespace

void FormatDestinationCaption(char* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return;
  CopyCut(buffer, capacity, GetUiMessage(kMsgTextTo), capacity - 1);
}

}  // namespace ostrel
