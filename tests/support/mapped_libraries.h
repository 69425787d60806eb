// Which shared libraries the test process has mapped, from /proc/self/maps:
// a library loaded at run time shows there once it is loaded.
#pragma once
#include <string_view>

namespace ostrel::testing {

// Whether a mapped file's name starts with `prefix` ("libgdal.so").
bool IsLibraryMapped(std::string_view prefix);

}  // namespace ostrel::testing
