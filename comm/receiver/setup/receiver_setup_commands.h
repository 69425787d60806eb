// What the handheld says to its receiver: the receiver's baud codes, the
// order in which the set-up searches them, and the command templates of the
// set-up ("%c" stands for the receiver port letter; each command ends in
// CR LF on the wire).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ostrel {

// Codes 0..9 of the receiver's speed commands and port replies.
inline constexpr int kReceiverBaudCodes = 10;
inline constexpr std::array<uint32_t, kReceiverBaudCodes> ReceiverBaudTable = {
    300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// The speed the handheld runs the receiver at.
inline constexpr int kReceiverLinkBaudCode = 8;
// 57600 first, then the receiver's usual factory rates.
inline constexpr std::array<int, kReceiverBaudCodes> kReceiverBaudSearchOrder = {8, 4, 5, 7, 6, 3, 2, 1, 0, 9};

enum ReceiverCommandIndex : int {
  kCommandQueryPort = 0,
  kCommandSetSpeed = 1,
  kCommandAllMessagesOff = 2,
  kCommandQuerySbas = 3,
  kCommandFirstMessageOn = 4,  // from here to the end: the messages decoded
};

// The templates in order; the list ends at the empty entry.
inline constexpr const char* ReceiverCommandList[] = {
    "$PKVRQ,PRT",
    "$PKVRS,SPD,%c,8",
    "$PKVRS,NME,ALL,%c,OFF",
    "$PKVRQ,SBA",
    "$PKVRS,NME,SNV,%c,ON",
    "$PKVRS,NME,SNW,%c,ON",
    "$PKVRQ,ALM,%c",
    "$PKVRS,NME,POS,%c,ON",
    "$PKVRS,NME,PBN,%c,ON",
    "$PKVRS,NME,MCA,%c,ON",
    "$PKVRS,NME,ZDA,%c,ON",
    "$PKVRS,NME,OBI,%c,ON",
    "$PKVRS,NME,A2D,%c,ON",
    "$PKVRS,NME,ION,%c,ON",
    "",
};
inline constexpr int kReceiverCommandCount = static_cast<int>(std::size(ReceiverCommandList)) - 1;

// The observation-indicator reset, sent on request while the link runs.
inline constexpr char kReceiverObservationResetCommand[] = "$PKVRS,OBI,RST\r\n";

// Command index with "%c" replaced by the port letter, plus CR LF; empty
// for an index outside the list.
std::string FormatReceiverCommand(int index, char portLetter);

}  // namespace ostrel
