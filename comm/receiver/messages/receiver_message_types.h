// The receiver's messages: their numbers, and the type table by which a
// frame is recognised (its header), read (text up to CR LF, or a fixed
// number of binary bytes after the header) and checked (its validator).
//
// Types 1-8 are NMEA 0183 sentences, 9-25 the receiver's own responses.
// Type 26 is a frame whose header matched no row; as a handler slot it also
// means "after every valid frame". Type 27 is the router's idle tick and has
// no row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

enum ReceiverMessageType : int {
  kReceiverNone = 0,
  kReceiverAlm = 1,
  kReceiverGga = 2,
  kReceiverGll = 3,
  kReceiverGsa = 4,
  kReceiverGsv = 5,
  kReceiverRmc = 6,
  kReceiverVtg = 7,
  kReceiverZda = 8,
  kReceiverSat = 9,
  kReceiverPos = 10,
  kReceiverMca = 11,
  kReceiverMpc = 12,
  kReceiverMbn = 13,
  kReceiverPbn = 14,
  kReceiverSnv = 15,
  kReceiverSng = 16,
  kReceiverSnw = 17,
  kReceiverSba = 18,
  kReceiverIon = 19,
  kReceiverTim = 20,
  kReceiverAck = 21,
  kReceiverNak = 22,
  kReceiverPrt = 23,
  kReceiverObi = 24,
  kReceiverA2d = 25,
  kReceiverAny = 26,
  kReceiverIdle = 27,
};

inline constexpr int kReceiverTableRows = 27;     // types 0..26
inline constexpr int kReceiverHandlerTypes = 27;  // types 1..27
inline constexpr int kReceiverTextLength = -2;

// A complete frame: its first byte is the '$', length counts up to and
// including the LF, and a NUL follows the LF.
struct ReceiverFrame {
  const char* data = nullptr;
  size_t length = 0;
};

using ReceiverFrameValidator = bool (*)(const char* frame, size_t length);

struct ReceiverMessageTypeRow {
  const char* shortName;  // null for types 0 and 26
  const char* header;     // null for types 0 and 26
  int payloadLength;      // kReceiverTextLength for a text frame
  ReceiverFrameValidator validator;
};

// The row of type 0..26; type 0 for anything else.
const ReceiverMessageTypeRow& ReceiverMessageTypeTable(int type);

// The type whose header equals the collected header; kReceiverAny when no
// row matches.
int MatchReceiverHeader(std::string_view header);

}  // namespace ostrel
