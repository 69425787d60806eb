// Sentence text as the PC link tests write and read it on the PC's side:
// where the fields of a "$PZTLxxx," sentence start, lines with their
// standard checksums, the acknowledgement of a body, the fixed replies, and
// a line cut into its fields.
#pragma once
#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pc_peer.h"

namespace ostrel::testing {

// Characters before a sentence's first field: "$PZTLxxx,".
inline constexpr size_t kFieldsStart = 9;

inline constexpr char kEndReply[] = "$PZTLCMD,END*3B";
inline constexpr char kUnableReply[] = "$PZTLCMD,UNABLE*65";

// "$" + body + "*hh" with the standard checksum and no CR LF: a line as the
// peer reads it from the device, or as a waypoint file holds it.
inline std::string Line(const std::string& body) {
  const std::string sentence = PcSentence(body);
  return sentence.substr(0, sentence.size() - 2);
}

// The acknowledgement the device sends for a body the PC sent.
inline std::string AckOf(const std::string& body) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02X", XorOf(body));
  return Line(std::string("PZTLCSM,") + digits);
}

inline bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The comma-separated fields of a line up to its '*'.
inline std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line.substr(0, line.find('*')));
  std::string field;
  while (std::getline(stream, field, ',')) fields.push_back(field);
  return fields;
}

}  // namespace ostrel::testing
