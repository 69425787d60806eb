// The one named exception: the raw-data export reads with the test
// support's reader; its include, its call and its library's link pass.
#include "tests/support/raw_file_dump.h"

namespace probe {

int ExportRaw() { return DumpRaw(); }

}  // namespace probe
