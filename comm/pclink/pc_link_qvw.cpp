/*
 * Feeds the WPL and RTE sentences of a waypoint file's text to the PC link's own sentence parsers.
 * ReadQvwText empties the reader, cuts the text at each LF, hands the pieces to ReadQvwLine and
 * empties the reader again. The reader carries a route under construction from line to line, so
 * lines must come in file order. A route finds its points by name, so their waypoints must be
 * stored before its sentence is read.
 */
#include "comm/pclink/pc_link_qvw.h"

#include <cstring>

#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_sentence.h"
#include "comm/pclink/pc_link_waypoints.h"

namespace ostrel {
namespace {

constexpr char kWplPrefix[] = "$PZTLWPL,";
constexpr char kRtePrefix[] = "$PZTLRTE,";
constexpr size_t kPrefixLength = sizeof kWplPrefix - 1;

// Lower-case digits give -1 too, so a line ending in "*4a" is refused.
int UpperHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// No '*' at all, or "*hh" with the XOR of the text after the '$' (or with
// the '$') and nothing behind it.
bool ChecksumHolds(const char* sentence, size_t length) {
  // For "$A*41" the star is at 2 and the length 5, and the XOR without '$' is 0x41; "$A*65" holds
  // as well, since 0x41 ^ 0x24 = 0x65.
  const char* star = static_cast<const char*>(std::memchr(sentence, '*', length));
  if (star == nullptr) return true;
  const size_t at = static_cast<size_t>(star - sentence);
  if (length != at + 3) return false;
  const int high = UpperHexValue(star[1]), low = UpperHexValue(star[2]);
  if (high < 0 || low < 0) return false;
  uint8_t sum = 0;
  for (size_t i = 1; i < at; ++i) sum = static_cast<uint8_t>(sum ^ static_cast<uint8_t>(sentence[i]));
  const int given = high * 16 + low;
  return given == sum || given == (sum ^ '$');
}

size_t LineLength(const char* line, size_t length) {
  size_t n = 0;
  while (n < length && line[n] != '\0' && line[n] != '\r' && line[n] != '\n') ++n;
  return n;
}

}  // namespace

void BeginQvwFile(QvwReader& reader) { ResetRouteReception(reader.routes); }

void EndQvwFile(QvwReader& reader) { ResetRouteReception(reader.routes); }

QvwLineResult ReadQvwLine(QvwReader& reader, const char* line, size_t length) {
  if (line == nullptr) return QvwLineResult::kIgnored;
  const size_t n = LineLength(line, length);
  const bool waypoint = n >= kPrefixLength && std::memcmp(line, kWplPrefix, kPrefixLength) == 0;
  const bool route = n >= kPrefixLength && std::memcmp(line, kRtePrefix, kPrefixLength) == 0;
  if (!waypoint && !route) return QvwLineResult::kIgnored;
  // One byte must stay free for the NUL. A route sentence refused here leaves the reception as it
  // was, so its successor arrives with the wrong number and drops the route.
  if (n >= kPcLinkSentenceBytes || !ChecksumHolds(line, n)) return QvwLineResult::kRefused;
  char sentence[kPcLinkSentenceBytes];
  std::memcpy(sentence, line, n);
  sentence[n] = '\0';
  const char* fields = sentence + kPrefixLength;
  const int result = waypoint ? ParseWplSentence(fields) : ParseRteSentence(fields, reader.routes);
  return result == kPcLinkAck ? QvwLineResult::kStored : QvwLineResult::kRefused;
}

int ReadQvwText(const char* text, size_t length) {
  if (text == nullptr) return 0;
  QvwReader reader;
  BeginQvwFile(reader);
  int stored = 0;
  // "A\r\nB" gives "A\r" (LineLength cuts the CR), then start = 3 gives "B" up to the end of the
  // text.
  for (size_t start = 0; start < length;) {
    const char* line = text + start;
    const void* newline = std::memchr(line, '\n', length - start);
    const size_t end = newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - text) : length;
    if (ReadQvwLine(reader, line, end - start) == QvwLineResult::kStored) ++stored;
    start = end + 1;
  }
  EndQvwFile(reader);
  return stored;
}

}  // namespace ostrel
