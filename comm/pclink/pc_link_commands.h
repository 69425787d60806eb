// The PC link's tables: the sentence codes after "$PZTL" with their numbers,
// and the command words of a "CMD" sentence (only their first three letters
// count), with the reading of a CMD sentence's word and parameter.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

// Sentence codes (PcLinkCommandTable).
enum PcLinkCommand : int {
  kPcLinkCsm = 0, kPcLinkCmd = 1, kPcLinkGga = 2, kPcLinkApa = 3, kPcLinkApb = 4, kPcLinkBwc = 5,
  kPcLinkWpl = 6, kPcLinkRmc = 7, kPcLinkRmb = 8, kPcLinkVtg = 9, kPcLinkGll = 10, kPcLinkAlm = 11,
  kPcLinkEph = 12, kPcLinkRte = 13, kPcLinkVer = 14, kPcLinkTrk = 15, kPcLinkDrt = 16, kPcLinkDwp = 17,
  kPcLinkFil = 18, kPcLinkLan = 19, kPcLinkMem = 20, kPcLinkFre = 21,
  kPcLinkCommandCount = 22,  // ends the table; also "not found"
};

// Extra sentence code: the MPH reply (shares the formatter, not the table).
inline constexpr char kPcLinkMapPartitionCode[] = "MPH";

// The three letters of a command number; null outside 0 .. 21.
const char* PcLinkCommandCode(int command);
// The number of the three letters at code; kPcLinkCommandCount when unlisted.
int FindPcLinkCommand(const char* code);

// Command words (PcLinkCmdWordTable).
enum PcLinkCmdWord : int {
  kCmdAlm = 0, kCmdEnd = 1, kCmdEph = 2, kCmdFix = 3, kCmdRou = 4, kCmdSto = 5, kCmdTra = 6,
  kCmdVer = 7, kCmdWay = 8, kCmdHan = 9, kCmdDel = 10, kCmdUna = 11, kCmdTon = 12, kCmdTof = 13,
  kCmdDbu = 14, kCmdPiu = 15, kCmdPih = 16, kCmdMpu = 17, kCmdMph = 18, kCmdNme = 19, kCmdBau = 20,
  kCmdFil = 21, kCmdLan = 22, kCmdBar = 23, kCmdMem = 24, kCmdMap = 25, kCmdGrd = 26, kCmdSna = 27,
  kCmdNos = 28, kCmdPml = 29, kCmdSag = 30, kCmdRot = 31, kCmdVtg = 32, kCmdOsd = 33, kCmdVbw = 34,
  kCmdGga = 35, kCmdRmc = 36, kCmdVhw = 37, kCmdHdt = 38, kCmdId = 39, kCmdUsn = 40, kCmdBwc = 41,
  kCmdWpl = 42, kCmdUcu = 43, kCmdFre = 45,
  kCmdUnlisted = 46,
};

// A CMD sentence's word and parameter.
struct PcLinkCmd {
  int word = kCmdUnlisted;
  // HAN, NME: the sixth character of the first field ('N' in "ON", 'F' in
  // "OFF"); MPU: the digit of the second field; TRA, VER: the first character
  // of the second field; else -1.
  int parameter = -1;
  // DEL: the first three characters of the second field, terminated.
  char argument[4] = {};
};

// Reads the fields after "$PZTLCMD,". The word is the first field's first
// three characters (blank-padded when shorter); a missing word is unlisted.
PcLinkCmd ParseCmdWord(const char* fields);

// Index just behind the n-th comma of the text; it stops at the NUL, at '*'
// or after kPcLinkSentenceBytes characters (n = 0 gives 0).
size_t FieldOffset(const char* sentence, int n);

}  // namespace ostrel
