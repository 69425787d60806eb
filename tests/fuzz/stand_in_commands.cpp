// The commands the receiver stand-ins (the receiver emulator, the gpsd
// bridge) answer on their pty: any bytes from the handheld, in pieces, each
// piece at a line rate, through the stand-ins' command answering.
//
// Input: pieces, each a steering byte (its low four bits the piece's line
// rate code; 10 and above: the receiver's own rate at the time) and a part
// (a big-endian 16-bit length and the bytes).
//
// The target's own reading of the command rules: a command is a line ended
// by LF, its CRs left out, of at most 200 characters (a longer one goes
// unanswered); a piece is heard when its rate is the receiver's at its
// start, and a line is answered when its LF is heard. The receiver (port A,
// first at 57600 baud, code 8) answers a line "$PKVRQ,<CODE>..." or
// "$PKVRS,<CODE>..." whose CODE is three upper-case letters, field by field
// (fields split at commas), and nothing else:
// - "$PKVRQ,PRT": "$PKVRR,PRT,A,<its rate code>,8,N,1";
// - "$PKVRQ,SBA": "$PKVRR,SBA,AUT,Y";
// - "$PKVRQ,ALM,A": acknowledged, the almanac requested;
// - "$PKVRS,SPD,A,<one digit>": acknowledged, the rate code taken after the
//   reply;
// - "$PKVRS,NME,<NAM>,A,ON" or "OFF" (NAM three characters): acknowledged,
//   the message switched on or off; "ALL" with OFF switches all off (with ON
//   nothing);
// - any other form of these codes: refused (NAK); any other code:
//   acknowledged ("$PKVRS,OBI,RST" included).
// Replies are "$<body>*hh\r\n" with the XOR checksum; an acknowledgement
// "$PKVRR,ACK,<CODE>", a refusal "$PKVRR,NAK,<CODE>".
//
// It holds that exactly the lines heard are answered, in order, each with
// the reply, the rate change and the almanac request of the reading, and
// that the messages switched on are the reading's after every command.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/gnss/receiver_line.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using ostrel::desktop::CommandAnswering;
using ostrel::fuzz::Check;

constexpr size_t kLongest = 200;

std::string Sentence(const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char sum[3];
  std::snprintf(sum, sizeof sum, "%02X", x);
  return "$" + body + "*" + sum + "\r\n";
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (true) {
    const size_t comma = line.find(',', at);
    fields.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) return fields;
    at = comma + 1;
  }
}

struct Reading {
  int baud = 8;
  std::vector<std::string> enabled = {"GGA", "RMC", "POS", "MCA", "PBN", "ZDA"};

  // The answer the rules give to one command line.
  CommandAnswering::Answer To(const std::string& line) {
    CommandAnswering::Answer a;
    a.command = line;
    const std::vector<std::string> f = Fields(line);
    if (f[0] != "$PKVRQ" && f[0] != "$PKVRS") return a;
    if (f.size() < 2 || f[1].size() != 3 || !std::all_of(f[1].begin(), f[1].end(), [](char c) {
          return c >= 'A' && c <= 'Z';
        }))
      return a;
    const bool query = f[0] == "$PKVRQ";
    const std::string& code = f[1];
    auto ack = [&](bool ok) { a.reply = Sentence(std::string(ok ? "PKVRR,ACK," : "PKVRR,NAK,") + code); };
    if (query && code == "PRT") {
      if (f.size() == 2)
        a.reply = Sentence("PKVRR,PRT,A," + std::to_string(baud) + ",8,N,1");
      else
        ack(false);
    } else if (query && code == "SBA") {
      if (f.size() == 2)
        a.reply = Sentence("PKVRR,SBA,AUT,Y");
      else
        ack(false);
    } else if (query && code == "ALM") {
      a.almanacRequested = f.size() == 3 && f[2] == "A";
      ack(a.almanacRequested);
    } else if (!query && code == "SPD") {
      const bool ok = f.size() == 4 && f[2] == "A" && f[3].size() == 1 && f[3][0] >= '0' && f[3][0] <= '9';
      if (ok) a.newBaudCode = f[3][0] - '0';
      ack(ok);
    } else if (!query && code == "NME") {
      const bool ok = f.size() == 5 && f[2].size() == 3 && f[3] == "A" && (f[4] == "ON" || f[4] == "OFF");
      ack(ok);
      if (!ok) return a;
      const bool on = f[4] == "ON";
      const auto found = std::find(enabled.begin(), enabled.end(), f[2]);
      if (f[2] == "ALL") {
        if (!on) enabled.clear();
      } else if (on && found == enabled.end()) {
        enabled.push_back(f[2]);
      } else if (!on && found != enabled.end()) {
        enabled.erase(found);
      }
    } else {
      ack(true);
    }
    return a;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ostrel::fuzz::InputCursor in(data, size);
  CommandAnswering answering(8);
  Reading reading;
  std::string line;
  size_t length = 0;  // the line's characters, CRs left out, past the 200 kept too
  while (!in.Empty()) {
    const int rate = in.Byte() & 0x0F;
    const std::string_view piece = in.Part();
    Check(answering.BaudCode() == reading.baud, "the receiver's rate is the reading's");
    const bool heard = rate >= 10 || rate == reading.baud;
    std::vector<CommandAnswering::Answer> expected;
    for (char c : piece) {
      if (c == '\n') {
        if (heard && length <= kLongest) {
          expected.push_back(reading.To(line));
          if (expected.back().newBaudCode >= 0) reading.baud = expected.back().newBaudCode;
        }
        line.clear();
        length = 0;
      } else if (c != '\r') {
        ++length;
        if (line.size() < kLongest + 1) line.push_back(c);
      }
    }
    size_t next = 0;
    int baud = answering.BaudCode();
    answering.Hear(piece, heard, [&](const CommandAnswering::Answer& a) {
      Check(next < expected.size(), "only the lines heard are answered");
      const CommandAnswering::Answer& x = expected[next++];
      Check(a.command == x.command, "the command is the line heard");
      Check(a.reply == x.reply, "the reply is the one the rules give");
      Check(a.newBaudCode == x.newBaudCode, "a new rate only as the rules give");
      Check(a.almanacRequested == x.almanacRequested, "the almanac requested only as the rules give");
      Check(answering.BaudCode() == baud, "the rate changes after the reply");
      if (a.newBaudCode >= 0) baud = a.newBaudCode;
    });
    Check(next == expected.size(), "every line heard is answered");
    Check(answering.Enabled() == reading.enabled, "the messages switched on are the reading's");
  }
  return 0;
}
