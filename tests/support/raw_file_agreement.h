// The program's reader of raw-data files (gis/raw/raw_file_reader.h) held
// against the tests' own (raw_file_dump.h, written from the layouts alone):
// both must take the same records with the same values, and stop at the
// same place for the same reason (cut short or damaged, and what).
#pragma once
#include <string>

namespace ostrel::testing {

// The first disagreement between the two readings of bytes ("record 3
// (offset 98): epoch satellite 2 code ..."); empty when they agree.
std::string RawReadingDisagreement(const std::string& bytes);

}  // namespace ostrel::testing
