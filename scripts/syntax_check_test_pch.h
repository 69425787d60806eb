// The headers most test files include beside the program's common ones
// (syntax_check_pch.h, which comes first), parsed once into a precompiled
// header for the test files' clang syntax pass (scripts/syntax_check.py):
// GoogleTest's is most of a test file's parse. A test file's own includes
// still decide what it may use, as the GCC build compiles every test file
// without it.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
