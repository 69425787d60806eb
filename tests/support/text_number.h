// A UI text by its number, for a test that names a text by its number in the
// catalogue (a fact of the test's own). A number out of range throws, so the
// test fails.
#pragma once
#include "frame/texts/text_id.h"

namespace ostrel::testing {

inline TextId TextNumber(int number) { return TextIdFromNumber(number).value(); }

}  // namespace ostrel::testing
