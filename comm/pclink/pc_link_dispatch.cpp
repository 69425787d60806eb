/*
 * Takes sentences from one port, runs the operation each asks for and turns the operation's result
 * into a reply. PcLinkDispatch loops over NextSentence, which prefers queued sentences to new ones
 * from the framer, and hands each to HandlePcLinkSentence. That checks the beginning, splits code
 * from fields and goes through RunCodeOperation, where a CMD sentence branches again by its word.
 * Operations may send sentences of their own and wait for acknowledgements, so the loop works on a
 * copy of the text, not on the shared framer buffer.
 */
#include "comm/pclink/pc_link_dispatch.h"

#include <array>
#include <cstring>

#include "comm/nmea/nmea_output.h"
#include "comm/pclink/pc_link_almanac.h"
#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_delete.h"
#include "comm/pclink/pc_link_files.h"
#include "comm/pclink/pc_link_framer.h"
#include "comm/pclink/pc_link_reports.h"
#include "comm/pclink/pc_link_routes.h"
#include "comm/pclink/pc_link_sender.h"
#include "comm/pclink/pc_link_settings.h"
#include "comm/pclink/pc_link_track.h"
#include "comm/pclink/pc_link_waypoints.h"
#include "comm/serial/serial_port_hub.h"
#include "frame/settings/settings_store.h"

namespace ostrel {
namespace {

// Each entry is compared as a prefix of the text behind the '$'. Only "PZTL" sentences lead to an
// operation; the others just mark the PC as talking.
constexpr const char* kAcceptedBeginnings[] = {
    "PZTL", "PMLR", "PDAS,HRP,", "GPROT", "GPVTG", "GPOSD", "GPVBW", "GPGGA", "GPVHW", "GPHDT", "GPBWC", "GPWPL",
};
constexpr char kPztl[] = "PZTL";
// "$PZTL" and the three-letter code; the fields follow its comma.
constexpr size_t kCodeOffset = 5;
// In "$PZTLCMD,ALM" the '$' is at 0, the code at 5 to 7, the comma at 8 and the first field at 9.
constexpr size_t kFieldsOffset = 9;
// NME: sentence set of the first port.
constexpr int32_t kNmeaSetOn = 3;

struct Sentence {
  const char* fields;
  PcLinkState& state;
};

int SetNmeaSentenceSet(const PcLinkCmd& cmd) {
  // Anything but ON or OFF, including the 0 of a field that is too short, leaves the setting
  // alone.
  if (cmd.parameter != 'N' && cmd.parameter != 'F') return kPcLinkNoReply;
  const int32_t set = cmd.parameter == 'N' ? kNmeaSetOn : 0;
  UpdateSetting(setting::PcLinkPortSettings,
                [set](std::array<uint8_t, 12>& ports) { std::memcpy(ports.data(), &set, sizeof set); });
  WakeNmeaOutput();
  return kPcLinkNoReply;
}

struct WordOperation {
  int word;
  int (*run)(const Sentence& s, const PcLinkCmd& cmd);
};

// The operations of the CMD words; a word not listed does nothing more.
constexpr WordOperation kWordOperations[] = {
    {kCmdAlm, [](const Sentence& s, const PcLinkCmd&) { return SendAlmanac(s.state); }},
    {kCmdRou, [](const Sentence& s, const PcLinkCmd&) { PauseNmeaOutput(); return SendRoutes(s.state); }},
    {kCmdTra, [](const Sentence& s, const PcLinkCmd& c) { PauseNmeaOutput(); return SendTrack(s.state, c.parameter); }},
    {kCmdVer, [](const Sentence& s, const PcLinkCmd& c) { return SendVersion(s.state, c.parameter); }},
    {kCmdWay, [](const Sentence& s, const PcLinkCmd&) { PauseNmeaOutput(); return SendWaypoints(s.state); }},
    {kCmdHan, [](const Sentence& s, const PcLinkCmd& c) {
       // Only 'F' switches the handshake off; a missing or unknown parameter switches it on.
       s.state.handshake = c.parameter != 'F';
       return int{kPcLinkNoReply};
     }},
    {kCmdDel, [](const Sentence&, const PcLinkCmd& c) { return DeleteByCommand(c.argument); }},
    {kCmdTon, [](const Sentence&, const PcLinkCmd&) { return int{kPcLinkEnd}; }},
    {kCmdTof, [](const Sentence&, const PcLinkCmd&) { return int{kPcLinkEnd}; }},
    {kCmdNme, [](const Sentence&, const PcLinkCmd& c) { return SetNmeaSentenceSet(c); }},
    {kCmdBau, [](const Sentence& s, const PcLinkCmd&) { return HandleBaudCommand(s.state, s.fields); }},
    {kCmdFil, [](const Sentence& s, const PcLinkCmd&) { return HandleFileCommand(s.state, s.fields); }},
    {kCmdMem, [](const Sentence& s, const PcLinkCmd&) { return SendMemoryReport(s.state); }},
    {kCmdMap, [](const Sentence& s, const PcLinkCmd&) { return HandleMapCommand(s.fields); }},
    {kCmdMph, [](const Sentence& s, const PcLinkCmd&) { return SendMapPartitionReply(s.state); }},
    {kCmdFre, [](const Sentence& s, const PcLinkCmd&) { return SendFreeSpace(s.state); }},
};

int RunWordOperation(const Sentence& s, const PcLinkCmd& cmd) {
  for (const WordOperation& operation : kWordOperations) {
    // The first entry with the word wins, so a word should stand in the table once.
    if (operation.word == cmd.word) return operation.run(s, cmd);
  }
  return kPcLinkNoReply;
}

int RunCodeOperation(int code, const Sentence& s, uint8_t checksumAtStar) {
  switch (code) {
    case kPcLinkCmd: {
      PcLinkCmd cmd = ParseCmdWord(s.fields);
      // The acknowledgement goes out before the operation, which may itself send many sentences or
      // run a whole file transfer. Reply leaves it out for the end and unable results of a CMD for
      // this reason.
      SendChecksumAck(s.state, checksumAtStar);
      return RunWordOperation(s, cmd);
    }
    case kPcLinkWpl: return ParseWplSentence(s.fields);
    case kPcLinkRte: return ParseRteSentence(s.fields);
    case kPcLinkTrk: return ReceiveTrackPoint(s.fields);
    case kPcLinkDrt: return DeleteRouteSentence(s.fields);
    case kPcLinkDwp: return DeleteWaypointSentence(s.fields);
    default: return kPcLinkNoReply;
  }
}

void Reply(PcLinkState& state, int result, bool wasCmd, uint8_t checksumAtStar) {
  switch (result) {
    case kPcLinkAck:
    case kPcLinkAckToo:
      SendChecksumAck(state, checksumAtStar);
      break;
    case kPcLinkEnd:
      if (!wasCmd) SendChecksumAck(state, checksumAtStar);
      SendCommandEnd();
      // The route, track and waypoint words pause the NMEA output before they send; within this
      // dispatcher only this result resumes it.
      ResumeNmeaOutput();
      break;
    case kPcLinkUnable:
      if (!wasCmd) SendChecksumAck(state, checksumAtStar);
      SendCommandUnable();
      break;
    default:
      break;
  }
}

void DrainCursorB(int16_t port) {
  uint8_t byte = 0;
  while (SerialPortHub::ReadByteB(byte, port)) {
  }
}

// Moves the oldest queued sentence into copy; false when none is queued.
bool TakePending(PcLinkState& state, PcLinkPendingSentence& copy) {
  if (state.pendingCount == 0) return false;
  copy = state.pending[0];
  // The rest moves down one place, so sentences are handled in the order they were queued.
  for (uint32_t i = 1; i < state.pendingCount; ++i) state.pending[i - 1] = state.pending[i];
  --state.pendingCount;
  return true;
}

// The next sentence of the port, copied out of the framer's buffer (the
// operations frame acknowledgements into it while they run).
bool NextSentence(PcLinkState& state, PcLinkPendingSentence& copy) {
  // Queued sentences were received before anything the framer can still deliver, so they go first.
  if (TakePending(state, copy)) return true;
  uint32_t length = PcLinkFramer(state);
  if (length == 0) return false;
  // The extra byte copies the terminating NUL, which the string functions used on the copy rely
  // on.
  std::memcpy(copy.text, state.buffer, length + 1);
  copy.length = length;
  copy.checksumAtStar = state.checksumAtStar;
  return true;
}

}  // namespace

bool IsAcceptedPcLinkSentence(const char* sentence) {
  if (sentence[0] != '$') return false;
  for (const char* beginning : kAcceptedBeginnings) {
    if (std::strncmp(sentence + 1, beginning, std::strlen(beginning)) == 0) return true;
  }
  return false;
}

void HandlePcLinkSentence(PcLinkState& state, const char* sentence, uint8_t checksumAtStar) {
  if (!IsAcceptedPcLinkSentence(sentence)) return;
  state.pcTalking = 1;
  // Nine characters are needed before the separator at index 8 may be read: "$PZTLALM" has only
  // eight and is dropped.
  if (std::strncmp(sentence + 1, kPztl, 4) != 0 || std::strlen(sentence) < kFieldsOffset) return;
  int code = FindPcLinkCommand(sentence + kCodeOffset);
  // Without a comma behind the code the fields are empty, so "$PZTLCMD*" parses to an unlisted
  // word and not to whatever follows the '*'.
  const char* fields = sentence[kFieldsOffset - 1] == ',' ? sentence + kFieldsOffset : "";
  Sentence s{fields, state};
  int result = RunCodeOperation(code, s, checksumAtStar);
  // An unlisted code arrives as kPcLinkCommandCount, takes the default case and gets no reply.
  Reply(state, result, code == kPcLinkCmd, checksumAtStar);
}

void PcLinkDispatch(PcLinkState& state) {
  uint8_t flag = ReadSetting(setting::PcLinkInputFlag);
  // The link is initialised only when the flag goes from off to on; inputEnabled remembers the
  // flag of the previous poll.
  if (flag != 0 && state.inputEnabled == 0) PcLinkInit(state);
  state.inputEnabled = flag;
  if (flag != 0) DrainCursorB(state.port);
  PcLinkPendingSentence sentence;
  // Sentences that an operation queues while it waits are picked up by this same loop, before the
  // poll ends.
  while (NextSentence(state, sentence)) {
    HandlePcLinkSentence(state, sentence.text, sentence.checksumAtStar);
  }
}

}  // namespace ostrel
