#include "geo_convert.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ostrel::test {

std::vector<std::string> RunGeoConvert(const std::string& options,
                                       const std::vector<LatLonDegrees>& points) {
  char path[] = "/tmp/ostrel_geoconvert_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  FILE* input = fdopen(fd, "w");
  if (input == nullptr) {
    close(fd);
    unlink(path);
    return {};
  }
  for (const LatLonDegrees& p : points) std::fprintf(input, "%.12f %.12f\n", p.lat, p.lon);
  std::fclose(input);
  const std::string command = "GeoConvert " + options + " < " + path + " 2>&1";
  std::vector<std::string> lines;
  if (FILE* output = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, output) != nullptr) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      lines.push_back(line);
    }
    pclose(output);
  }
  unlink(path);
  if (lines.size() != points.size()) lines.clear();
  return lines;
}

}  // namespace ostrel::test
