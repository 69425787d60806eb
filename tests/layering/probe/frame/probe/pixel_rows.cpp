// Rows of pixel positions beside named text numbers, read through a row of
// an unnamed struct: the pixel rows are no text numbers, and the check
// finds nothing here.
#include "frame/base/base.h"
#include "frame/texts/text_ids.h"

namespace probe {

int DrawRow(int top, int bottom, const char* text) { return top + bottom + (text[0] != 0); }

int DrawPercentRows() {
  const struct {
    int top, bottom, message, percent;
  } rows[] = {
      {234, 252, text::kXte, 10},
      {254, 272, text::kXte, 20},
  };
  int drawn = 0;
  for (const auto& r : rows) drawn += DrawRow(r.top, r.bottom, GetUiMessage(r.message)) + r.percent;
  return drawn;
}

}  // namespace probe
