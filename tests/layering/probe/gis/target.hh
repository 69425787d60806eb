// The same, in a header with another ending.
#pragma once

namespace probe {
constexpr int kGisTargetHh = 2;
}
