// NavFieldChoiceTable: the data-field kinds the user can choose for a page's
// fields, in the order the Customize popup lists them, each with the UI
// message of its label. Kind 4 and kinds 17..24 have no row: pages use them
// directly and the user cannot pick them.
#pragma once
#include <cstdint>
#include <span>

#include "frame/texts/text_id.h"

namespace ostrel {

struct NavFieldChoice {
  TextId message;   // UI message of the label
  int32_t kind;  // NavFieldKind
};

constexpr int kNavFieldChoiceCount = 16;

// The 16 rows, top to bottom.
std::span<const NavFieldChoice> NavFieldChoiceTable();
// The row of a kind (0..15), -1 when the kind has none.
int FindNavFieldChoice(int32_t kind);
// The current language's label of a kind; null when the kind has no row.
const char* NavFieldLabel(int32_t kind);

}  // namespace ostrel
