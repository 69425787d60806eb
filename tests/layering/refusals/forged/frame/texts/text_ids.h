// A header whose path ends in the catalogue's (frame/texts/text_ids.h) but
// lies elsewhere: bare_numbers.cpp includes it for the place
// text_suffix_home, and the compiler must refuse the text it makes.
#pragma once
#include "frame/texts/text_id.h"

namespace ostrel::probe_forged {

inline TextId ForgedText() { return TextId(3); }  // refused here

}  // namespace ostrel::probe_forged
