// Converts the number given on its command line to int. Run with 1e300 by
// CTest in the sanitizer build, it must be stopped by the float-cast-overflow
// check, which the fuzz corpora are replayed under; a build that lets the
// conversion pass prints the result and ends normally.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const double value = std::strtod(argv[1], nullptr);
  const int converted = static_cast<int>(value);
  std::printf("converted to %d\n", converted);
  return 0;
}
