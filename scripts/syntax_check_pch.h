// The standard headers that most of the program's sources include, parsed
// once into a precompiled header for the clang syntax pass
// (scripts/syntax_check.py); a source's own includes still decide what it
// may use, as the GCC build compiles every source without it.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
