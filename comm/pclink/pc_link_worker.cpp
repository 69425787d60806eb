/*
 * Runs the thread loop that serves the PC protocol on the hub ports chosen through the registry.
 * Run reads the port list once and prepares the state of those ports, then alternates dispatch
 * passes with sleeps on the hub's input signal. Stop sets a flag, aborts a running transfer and
 * wakes that signal; the loop tests the flag before each port and after each sleep. The flag stays
 * set until Rearm clears it, so a new run needs Rearm first.
 */
#include "comm/pclink/pc_link_worker.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <thread>

#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_framer.h"
#include "comm/pclink/pc_link_state.h"
#include "comm/receiver/link/receiver_link_thread.h"
#include "comm/serial/input_signal.h"
#include "comm/serial/serial_port_hub.h"
#include "comm/xmodem/xmodem.h"
#include "platform/win/registry.h"

namespace ostrel {
namespace {

// Set by the worker around a transfer and read by Stop from another thread, hence atomic.
std::atomic<bool> transferRunning{false};

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Empty entries are dropped and names are trimmed and upper-cased: " com1: ;;COM3:" gives "COM1:"
// and "COM3:".
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string name = list.substr(start, end - start);
    // For a name of spaces only, the search returns npos and this erases everything; the next line
    // then gets npos + 1, which is 0, and erases nothing more.
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) names.push_back(UpperCase(name));
    start = end + 1;
  }
  return names;
}

}  // namespace

uint32_t PcLinkInputWorker::Run() {
  // Read once per run, so a changed registry value takes effect when the worker is started again.
  std::vector<int16_t> ports = PcLinkServedPorts();
  for (int16_t port : ports) {
    SerialPortHub::SetActivePort(port);
    PcLinkState& state = GetPcLinkState(port);
    PcLinkInit(state);
    PcLinkReset(state);
  }
  while (!StopRequested()) {
    for (int16_t port : ports) {
      if (StopRequested()) break;
      SerialPortHub::SetActivePort(port);
      PcLinkDispatch(GetPcLinkState(port));
      std::this_thread::yield();
    }
    if (!WaitForInput(ports)) break;
  }
  return 1;
}

bool PcLinkInputWorker::WaitForInput(const std::vector<int16_t>& ports) {
  auto ready = [this, &ports] {
    if (StopRequested()) return true;
    for (int16_t port : ports) {
      // A queued sentence has already left the port's input, so the byte test alone would let the
      // worker sleep on it.
      if (!SerialPortHub::IsInputEmptyA(port) || GetPcLinkState(port).pendingCount != 0) return true;
    }
    return false;
  };
  const uint32_t sleepMs = GetPcLinkTiming().passSleepMs;
  // The sentinel is UINT32_MAX and means no time limit; used as milliseconds it would end the
  // sleep after about 49.7 days.
  if (sleepMs == kPcLinkSleepUntilInput) {
    HubInputSignal().Wait(ready);
  } else {
    HubInputSignal().WaitUntil(InputSignal::Clock::now() + std::chrono::milliseconds(sleepMs), ready);
  }
  return !StopRequested();
}

void PcLinkInputWorker::Stop() {
  stop_.store(true);
  // Seen together with BeginPcLinkTransfer's order (flag, then stop test):
  // either the transfer sees the stop, or the stop sees the transfer.
  if (transferRunning.load()) XmodemAbort();
  // Every wait of the worker (between passes, for an acknowledgement, of a
  // transfer) sleeps on the hub's input signal.
  SerialPortHub::WakeInputWaiters();
}

void PcLinkInputWorker::Rearm() { stop_.store(false); }

PcLinkInputWorker& GetPcLinkInputWorker() {
  // Never destroyed: a thread that outlives the shutdown still finds it.
  static auto* runnable = new PcLinkInputWorker;
  return *runnable;
}

bool PcLinkStopRequested() { return GetPcLinkInputWorker().StopRequested(); }

bool BeginPcLinkTransfer() {
  // The flag must be set before the stop test. The other way round, Stop could run between the
  // two, find no transfer to abort, and the transfer would then start regardless.
  transferRunning.store(true);
  if (!PcLinkStopRequested()) return true;
  transferRunning.store(false);
  return false;
}

// Belongs after a Begin that returned true; a refused Begin has already cleared the flag itself.
void EndPcLinkTransfer() { transferRunning.store(false); }

std::vector<int16_t> PcLinkServedPorts() {
  std::optional<std::string> list = win::ReadRegistryString(kPcLinkRegistryKey, kPcLinkPortsValue);
  // The default applies only when the value cannot be read. A value holding nothing but separators
  // yields no names, and then no port is served.
  std::vector<std::string> names = SplitNames(list ? *list : std::string(kPcLinkDefaultPorts));
  std::vector<int16_t> ports;
  // Ports beyond the limit have no state of their own and would share the spare one.
  int16_t count = std::min(SerialPortHub::GetPortCount(), kPcLinkMaxPorts);
  for (int16_t i = 0; i < count; ++i) {
    const std::string name = UpperCase(SerialPortHub::GetPortName(i));
    // The hub's name is upper-cased before this test, so the constant has to be in upper case to
    // match.
    if (name == kReceiverPortName) continue;  // the receiver's own line is never served
    if (std::find(names.begin(), names.end(), name) != names.end()) ports.push_back(i);
  }
  return ports;
}

// Ignores its argument and changes nothing.
int ResetTransferState(int /*mode*/) { return 0; }

}  // namespace ostrel
