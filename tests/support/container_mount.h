// Opens container bytes as map container 0, as the start-up opener would:
// every container is closed first, the bytes are written as a file on the
// device root's internal storage and its directory is loaded. False when
// the file cannot be opened or its directory is refused. Container 1 (the
// detail container) is opened beside an open container 0.
#pragma once
#include <string>

#include "tests/support/test_root.h"

namespace ostrel::testing {

bool MountContainerBytes(const TestRoot& root, const std::string& fileName, const std::string& bytes,
                         int container = 0);

}  // namespace ostrel::testing
