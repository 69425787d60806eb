// Comparing map names without letter case, and the initial-letter steps of
// the name lists.
//
// One case-folding rule serves every comparison of names from map data
// (building the name index, searching it, sorting and matching name
// lists): the code page 1252 upper-case table of FoldUpperCp1252, which
// folds a-z and the accented lower-case letters. Folded bytes compare as
// unsigned values (strcmp order).
#pragma once
#include <cstddef>
#include <string_view>

namespace ostrel {

// Walks both texts in step (a text ends at its first zero byte or at the
// end of the view): 0 when equal, -1 when the first differing folded byte
// of a is smaller, 1 when it is larger.
int CompareUpperCase(std::string_view a, std::string_view b);
// The same over at most n bytes; n = 0 gives 0.
int CompareUpperCaseN(std::string_view a, std::string_view b, size_t n);

// The next initial in a direction: a-z are upper-cased first; direction 1
// gives the next character below 'Z' and a blank from 'Z' on; direction -1
// gives 'Z' for a blank and every lower code, else the previous character;
// direction 0 the (upper-cased) character itself. Characters count as
// signed, so every start ends up in the cycle blank, punctuation, digits,
// A-Z.
char NextInitialLetter(char c, int direction);

}  // namespace ostrel
