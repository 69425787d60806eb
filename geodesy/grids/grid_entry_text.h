// Checks of entered grid texts against their edit masks, before any digit is
// read: the text has exactly one character per mask letter, every run of
// digit positions ('n') holds digits, optionally after the blanks that the
// edit field puts in place of leading zeros, and letter positions ('a') hold
// capital letters. Fixed positions ('s') may hold any character.
#pragma once
#include <cstdint>

namespace ostrel {

bool TextFitsMask(const char* text, const char* mask);

// The digits of n characters from start (blanks before the first digit
// skipped). Only for a text that passed TextFitsMask.
uint32_t ReadDigitGroup(const char* text, int start, int n);

}  // namespace ostrel
