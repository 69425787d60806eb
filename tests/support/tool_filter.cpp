/*
 * Puts the lines into a temporary file, runs the command through the shell with that file as its
 * input, and returns what it prints, line by line.
 */
#include "tests/support/tool_filter.h"

#include <unistd.h>

#include <cstdio>

namespace ostrel::testing {

std::vector<std::string> RunFilter(const std::string& command, const std::vector<std::string>& lines) {
  char path[] = "/tmp/ostrel_filter_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  FILE* input = fdopen(fd, "w");
  if (input == nullptr) {
    close(fd);
    unlink(path);
    return {};
  }
  for (const std::string& line : lines) std::fprintf(input, "%s\n", line.c_str());
  std::fclose(input);
  std::vector<std::string> output;
  if (FILE* pipe = popen((command + " < " + path + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      output.push_back(line);
    }
    pclose(pipe);
  }
  unlink(path);
  // Results pair with inputs by index, so a differing count voids them all; standard error is
  // merged in, so an error message counts as a line too.
  if (output.size() != lines.size()) output.clear();
  return output;
}

}  // namespace ostrel::testing
