/*
 * Holds the constant table that ties each message type to its header, payload length and
 * validator, with a lookup each way. The router first turns a collected header into a type, then
 * uses the type to fetch the row that says how to read and check the rest.
 */
#include "comm/receiver/messages/receiver_message_types.h"

#include "comm/receiver/messages/receiver_checksums.h"

namespace ostrel {
namespace {

constexpr int kText = kReceiverTextLength;

// The row index is the type number, so rows must keep the order of ReceiverMessageType: "$GPRMC"
// in row 6 is kReceiverRmc.
constexpr ReceiverMessageTypeRow kRows[kReceiverTableRows] = {
    {nullptr, nullptr, kText, nullptr},
    {"ALM", "$GPALM", kText, CheckTextChecksum},
    {"GGA", "$GPGGA", kText, CheckTextChecksum},
    {"GLL", "$GPGLL", kText, CheckTextChecksum},
    {"GSA", "$GPGSA", kText, CheckTextChecksum},
    {"GSV", "$GPGSV", kText, CheckTextChecksum},
    {"RMC", "$GPRMC", kText, CheckTextChecksum},
    {"VTG", "$GPVTG", kText, CheckTextChecksum},
    {"ZDA", "$GPZDA", kText, CheckTextChecksum},
    {"SAT", "$PKVRR,SAT", kText, CheckTextChecksum},
    {"POS", "$PKVRR,POS", kText, CheckTextChecksum},
    {"MCA", "$PKVRR,MCA", 38, CheckBinaryXor},
    {"MPC", "$PKVRR,MPC", 96, CheckBinaryXor},
    {"MBN", "$PKVRR,MBN", 43, CheckBinarySum},
    {"PBN", "$PKVRR,PBN", 57, CheckBinarySum},
    {"SNV", "$PKVRR,SNV", 133, CheckBinarySum},
    {"SNG", "$PKVRR,SNG", 83, CheckBinarySum},
    {"SNW", "$PKVRR,SNW", 71, CheckBinarySum},
    {"SBA", "$PKVRR,SBA", kText, CheckTextChecksum},
    {"ION", "$PKVRR,ION", 77, CheckBinarySum},
    {"TIM", "$PKVRR,TIM", kText, CheckBinaryXor},
    {"ACK", "$PKVRR,ACK", kText, CheckTextChecksum},
    {"NAK", "$PKVRR,NAK", kText, CheckTextChecksum},
    {"PRT", "$PKVRR,PRT", kText, CheckTextChecksum},
    {"OBI", "$PKVRR,OBI", kText, CheckTextChecksum},
    {"A2D", "$PKVRR,A2D", kText, CheckTextChecksum},
    {nullptr, nullptr, kText, CheckTextChecksum},
};

}  // namespace

const ReceiverMessageTypeRow& ReceiverMessageTypeTable(int type) {
  // Row 0 has no validator, so callers must test for null before calling it.
  if (type < 0 || type >= kReceiverTableRows) return kRows[kReceiverNone];
  return kRows[type];
}

int MatchReceiverHeader(std::string_view header) {
  // The null header of row 26 ends the search; starting at 1 steps over row 0, whose null would
  // end it at once.
  for (int type = kReceiverAlm; kRows[type].header != nullptr; ++type) {
    if (header == kRows[type].header) return type;
  }
  return kReceiverAny;
}

}  // namespace ostrel
