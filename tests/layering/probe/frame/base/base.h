// The bottom of the probe tree.
#pragma once

namespace probe {
int BaseValue();
}
