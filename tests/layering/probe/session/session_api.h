// The layer the desktop libraries stand on (a device root, its start-up
// steps, its jobs), above the domain layers and below the composition root.
#pragma once

namespace probe {
constexpr int kSessionValue = 2;
int SessionValue();
}
