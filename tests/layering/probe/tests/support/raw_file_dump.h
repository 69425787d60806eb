// The test support's reader that the one named exception lets the raw-data
// export use (TEST_CODE_EXCEPTION in check_layering.py).
#pragma once

namespace probe {

int DumpRaw();

}  // namespace probe
