/*
 * Translates between the letters of PC link sentences and the numbers the dispatcher switches on,
 * and reads the parameters of a CMD sentence. ParseCmdWord takes the word from the first field,
 * looks up its number and lets SetParameter pick what that word needs. Field reads stop at a
 * comma, '*' or NUL, so a short or missing field yields NUL instead of text from its neighbour.
 */
#include "comm/pclink/pc_link_commands.h"

#include <cstring>
#include <iterator>

#include "comm/pclink/pc_link_sentence.h"

namespace ostrel {
namespace {

// The position in this table is the PcLinkCommand number, so a new code needs the same place in
// both.
constexpr const char* kCommandCodes[kPcLinkCommandCount] = {
    "CSM", "CMD", "GGA", "APA", "APB", "BWC", "WPL", "RMC", "RMB", "VTG", "GLL",
    "ALM", "EPH", "RTE", "VER", "TRK", "DRT", "DWP", "FIL", "LAN", "MEM", "FRE",
};

struct CmdWordEntry {
  char word[4];
  int number;
};

constexpr CmdWordEntry kCmdWords[] = {
    {"ALM", kCmdAlm}, {"END", kCmdEnd}, {"EPH", kCmdEph}, {"FIX", kCmdFix}, {"ROU", kCmdRou},
    {"STO", kCmdSto}, {"TRA", kCmdTra}, {"VER", kCmdVer}, {"WAY", kCmdWay}, {"HAN", kCmdHan},
    {"DEL", kCmdDel}, {"UNA", kCmdUna}, {"TON", kCmdTon}, {"TOF", kCmdTof}, {"DBU", kCmdDbu},
    {"PIU", kCmdPiu}, {"PIH", kCmdPih}, {"MPU", kCmdMpu}, {"MPH", kCmdMph}, {"NME", kCmdNme},
    {"BAU", kCmdBau}, {"FIL", kCmdFil}, {"LAN", kCmdLan}, {"BAR", kCmdBar}, {"MEM", kCmdMem},
    {"MAP", kCmdMap}, {"GRD", kCmdGrd}, {"SNA", kCmdSna}, {"NOS", kCmdNos}, {"PML", kCmdPml},
    {"SAG", kCmdSag}, {"ROT", kCmdRot}, {"VTG", kCmdVtg}, {"OSD", kCmdOsd}, {"VBW", kCmdVbw},
    {"GGA", kCmdGga}, {"RMC", kCmdRmc}, {"VHW", kCmdVhw}, {"HDT", kCmdHdt}, {"ID ", kCmdId},
    {"USN", kCmdUsn}, {"BWC", kCmdBwc}, {"WPL", kCmdWpl}, {"UCU", kCmdUcu}, {"FRE", kCmdFre},
};
static_assert(std::size(kCmdWords) == 45);

bool EndsField(char c) { return c == '\0' || c == ',' || c == '*'; }

// Character i of the field that starts at field, or NUL past its end.
char FieldChar(const char* field, size_t i) {
  // Every character before i is checked, because the field may end earlier: for "ON,X" and i = 3
  // the comma at 2 gives NUL, not 'X'.
  for (size_t k = 0; k < i; ++k) {
    if (EndsField(field[k])) return '\0';
  }
  return EndsField(field[i]) ? '\0' : field[i];
}

int LookUpWord(const char (&word)[4]) {
  for (const CmdWordEntry& entry : kCmdWords) {
    // Only three characters are compared; the blank in "ID " matches the padding made by
    // ParseCmdWord.
    if (std::memcmp(entry.word, word, 3) == 0) return entry.number;
  }
  return kCmdUnlisted;
}

void SetParameter(PcLinkCmd& cmd, const char* first, const char* second) {
  switch (cmd.word) {
    case kCmdDel:
      for (size_t i = 0; i < 3; ++i) cmd.argument[i] = FieldChar(second, i);
      break;
    case kCmdHan:
    case kCmdNme:
      // "NMEAON" gives 'N' and "NMEAOFF" gives 'F'. A field of five characters or fewer gives 0,
      // not -1.
      cmd.parameter = static_cast<unsigned char>(FieldChar(first, 5));
      break;
    case kCmdMpu: {
      char digit = FieldChar(second, 0);
      cmd.parameter = digit >= '0' && digit <= '9' ? digit - '0' : -1;
      break;
    }
    case kCmdTra:
    case kCmdVer:
      cmd.parameter = static_cast<unsigned char>(FieldChar(second, 0));
      break;
    default:
      break;
  }
}

}  // namespace

const char* PcLinkCommandCode(int command) {
  if (command < 0 || command >= kPcLinkCommandCount) return nullptr;
  return kCommandCodes[command];
}

int FindPcLinkCommand(const char* code) {
  for (int i = 0; i < kPcLinkCommandCount; ++i) {
    if (std::strncmp(kCommandCodes[i], code, 3) == 0) return i;
  }
  return kPcLinkCommandCount;
}

PcLinkCmd ParseCmdWord(const char* fields) {
  PcLinkCmd cmd;
  char word[4] = {' ', ' ', ' ', '\0'};
  for (size_t i = 0; i < 3; ++i) {
    char c = FieldChar(fields, i);
    if (c == '\0') break;
    word[i] = c;
  }
  // An absent word leaves the defaults: kCmdUnlisted and parameter -1.
  if (word[0] == ' ') return cmd;
  cmd.word = LookUpWord(word);
  // For "DEL,WAY*" this is offset 4. Without a second field it points at the '*' or NUL, which
  // FieldChar reads as empty.
  const char* second = fields + FieldOffset(fields, 1);
  SetParameter(cmd, fields, second);
  return cmd;
}

size_t FieldOffset(const char* sentence, int n) {
  size_t i = 0;
  // The index moves past the comma that ends the count: in "A,B*" n = 1 gives 2, while n = 2 stops
  // at the '*' and gives 3.
  for (int commas = 0; commas < n; ++i) {
    if (i >= kPcLinkSentenceBytes || sentence[i] == '\0' || sentence[i] == '*') return i;
    if (sentence[i] == ',') ++commas;
  }
  return i;
}

}  // namespace ostrel
