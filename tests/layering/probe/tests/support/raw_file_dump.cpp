#include "tests/support/raw_file_dump.h"

namespace probe {

int DumpRaw() { return 5; }

}  // namespace probe
