// A header that no frame/ file includes: only the compiler's reading of the
// header itself shows where it reaches.
#pragma once
#include "gis/target.h"

namespace probe {
constexpr int kHeaderOnly = kGisTarget;
}
