// Sentences from the PC: each input line is one framed sentence (cut to the
// framer's 255 characters) handed to the PC link's dispatcher, which parses
// its fields and runs what it asks: waypoints, routes, track points, deletes,
// settings, map choices and file commands on the process's device root.
// Replies go to a port that is not open; every wait is shortened to the least.
#include <cstdint>
#include <cstring>
#include <string>

#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_state.h"
#include "comm/xmodem/xmodem.h"
#include "frame/settings/settings_store.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  fuzz::World();
  static const bool timed = [] {
    PcLinkTiming& link = GetPcLinkTiming();
    link.ackPollMs = 0;
    link.ackPolls = 1;
    link.sendTries = 1;
    link.passSleepMs = 0;
    link.baudSettleMs = 0;
    XmodemTiming& xmodem = GetXmodemTiming();
    xmodem = XmodemTiming{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    return true;
  }();
  (void)timed;
  ResetSettingsToFactory();
  ResetAllPcLinkStates();
  PcLinkState& state = GetPcLinkState(0);
  fuzz::InputCursor in(data, size);
  while (!in.Empty()) {
    std::string line = in.Line();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    char sentence[kPcLinkSentenceBytes] = {};
    std::memcpy(sentence, line.data(), std::min(line.size(), kPcLinkSentenceBytes - 1));
    uint8_t xorAtStar = 0;
    for (const char* c = sentence; *c != '\0' && *c != '*'; ++c) xorAtStar ^= uint8_t(*c);
    HandlePcLinkSentence(state, sentence, xorAtStar);
  }
  return 0;
}
