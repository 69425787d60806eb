/*
 * Reads the number back out of the named text kXte, 647.
 */
#include "frame/texts/text_ids.h"

namespace probe {

int LastTextNumber() { return text::kXte.Number(); }

}  // namespace probe
