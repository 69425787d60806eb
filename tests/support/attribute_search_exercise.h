// Runs every read and search of an open attribute database, for the fuzz
// target and the fuzz-style tests of damaged databases: entries with their
// fields and objects, labels, names, field texts and labels, address texts,
// house numbers, the records of objects, name searches and paging, and the
// category records, and the name lists' entry readers and jumps by name.
// `check` is told of every promise the tables make of
// what they return (terminated texts, counts in range); it must stop the
// run when one does not hold.
#pragma once
#include <cstdint>

namespace ostrel {
class AttributeDatabase;
}

namespace ostrel::testing {

struct ExerciseCounts {
  uint32_t entries = 0;  // entries read
  uint32_t found = 0;    // searches that positioned
};

using ExerciseCheck = void (*)(bool holds, const char* promise);

ExerciseCounts ExerciseAttributeDatabase(AttributeDatabase& database, ExerciseCheck check);

}  // namespace ostrel::testing
