// The street names of the search benchmarks' databases: name n of two words
// of a fixed list, a number and, after a tab, a street type ("OAK OAK 0\tST"),
// a different name for every n.
#pragma once
#include <iterator>
#include <string>

namespace ostrel::bench {

inline std::string StreetName(int n) {
  static const char* const kWords[] = {"OAK",   "MAPLE", "PINE",   "CEDAR", "ELM",   "BIRCH", "WILLOW", "ASPEN",
                                       "LAKE",  "RIVER", "HILL",   "VALLEY", "PARK", "MILL",  "BRIDGE", "SPRING",
                                       "NORTH", "SOUTH", "CHURCH", "MARKET", "HIGH", "STATION", "FOREST", "MEADOW"};
  static const char* const kTypes[] = {"ST", "AVE", "RD", "LN", "DR", "CT", "PL", "WAY"};
  const int words = int(std::size(kWords));
  std::string name = std::string(kWords[n % words]) + " " + kWords[(n / words) % words];
  name += " " + std::to_string(n / (words * words));
  return name + "\t" + kTypes[(n / 7) % int(std::size(kTypes))];
}

}  // namespace ostrel::bench
