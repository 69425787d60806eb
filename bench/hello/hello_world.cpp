// The smallest program the start-up benchmark compares with: it prints one
// line. Built twice, plain and linked to libgdal (then it names GDAL's
// version, so that the library is loaded and its initialisers run).
#include <cstdio>

#ifdef OSTREL_HELLO_GDAL
#include <gdal.h>
#endif

int main() {
#ifdef OSTREL_HELLO_GDAL
  std::printf("hello, world, with GDAL %s\n", GDALVersionInfo("RELEASE_NAME"));
#else
  std::printf("hello, world\n");
#endif
  return 0;
}
