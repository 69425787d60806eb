#include "comm/pclink/pc_link_state.h"

namespace ostrel {
namespace {

struct PcLinkStates {
  PcLinkStates() { Reset(); }
  void Reset() {
    for (int16_t i = 0; i <= kPcLinkMaxPorts; ++i) {
      states[static_cast<size_t>(i)] = PcLinkState{};
      states[static_cast<size_t>(i)].port = i < kPcLinkMaxPorts ? i : int16_t{-1};
    }
  }
  // One per port and the spare at the end.
  std::array<PcLinkState, kPcLinkMaxPorts + 1> states;
};

PcLinkStates& States() {
  // Never destroyed: a worker still running at exit finds it.
  static auto* states = new PcLinkStates;
  return *states;
}

PcLinkTiming& Timing() {
  static PcLinkTiming timing;
  return timing;
}

}  // namespace

PcLinkState& GetPcLinkState(int16_t port) {
  PcLinkStates& all = States();
  if (port < 0 || port >= kPcLinkMaxPorts) return all.states[kPcLinkMaxPorts];
  return all.states[static_cast<size_t>(port)];
}

void ResetAllPcLinkStates() { States().Reset(); }

PcLinkTiming& GetPcLinkTiming() { return Timing(); }

void ResetPcLinkTiming() { Timing() = PcLinkTiming{}; }

}  // namespace ostrel
