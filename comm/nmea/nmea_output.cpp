/*
 * Once per tick the scheduler reads the COM1 port's sentence set from the settings, gathers fix,
 * velocity and guidance into one NmeaFixData, has the builders turn it into text and passes each
 * finished text to SendNmeaSentence. The output mode and the pause count are atomics, so other
 * threads may change them while a tick runs. OutputTickWorker paces the ticks and sleeps on a
 * condition variable while NmeaOutputTickHasWork finds nothing to do, so code that creates work
 * must call WakeNmeaOutput afterwards. Starting rearms the worker before its thread exists;
 * stopping waits for the thread's end before dropping it.
 */
#include "comm/nmea/nmea_output.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>

#include "comm/nmea/nmea_output_sentences.h"
#include "comm/nmea/nmea_output_status.h"
#include "comm/receiver/state/receiver_recorders.h"
#include "comm/serial/port_write_lock.h"
#include "comm/serial/serial_port.h"
#include "comm/serial/serial_port_hub.h"
#include "frame/base/critical_section.h"
#include "frame/device/device_hooks.h"
#include "frame/settings/settings_store.h"
#include "frame/base/status_flags.h"
#include "navigation/track/fix_pipeline.h"
#include "frame/time/gps_clock.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/stores/waypoint_name_index.h"

namespace ostrel {
namespace {

// While this status bit is set the output stays silent.
constexpr auto kTickPeriod = std::chrono::milliseconds(2000);
constexpr int kPauseExtraTicks = 300;
constexpr int kShortestPause = 60;
// Fix ages in seconds: from 31 to 67 the fix is still sent but marked stale, from 68 on no
// sentence is built from it.
constexpr int32_t kStaleAge = 30;
constexpr int32_t kOldestAge = 68;
// Sentence sets kept for the first two ports; baud codes from the ninth byte.
constexpr int kSentenceSetPorts = 2;
constexpr size_t kBaudCodeOffset = 8;
constexpr uint8_t kSlowBaudCodes = 2;  // codes 0 and 1: 1200 and 4800 baud

std::atomic<uint32_t>& OutputMode() {
  static std::atomic<uint32_t> mode{static_cast<uint32_t>(NmeaOutputMode::kHubCom1)};
  return mode;
}

std::atomic<uint16_t>& PauseTicks() {
  static std::atomic<uint16_t> ticks{0};
  return ticks;
}

// The dedicated output port; it lives (closed unless opened) for the run.
SerialPort& NmeaOutputPort() {
  // Allocated once and never deleted, so no static destructor can take the port from a thread that
  // still writes at exit.
  static auto* port = new SerialPort;
  return *port;
}

struct Schedule {
  int sentenceSet = 0;
  bool slowLine = false;
};

Schedule ReadSchedule() {
  std::array<uint8_t, 12> settings = ReadSetting(setting::PcLinkPortSettings);
  const int16_t port = SerialPortHub::GetCom1Port();
  Schedule s;
  // Port 1, for example, has its set in bytes 4 to 7 and its baud code in byte 9. The set is
  // copied byte by byte because the array need not be aligned for an int32_t; a value outside 1..3
  // counts as no set.
  if (port >= 0 && port < kSentenceSetPorts) {
    int32_t set = 0;
    std::copy_n(settings.begin() + port * 4, 4, reinterpret_cast<uint8_t*>(&set));
    s.sentenceSet = set >= 1 && set <= 3 ? set : 0;
  }
  if (port >= 0 && kBaudCodeOffset + static_cast<size_t>(port) < settings.size()) {
    s.slowLine = settings[kBaudCodeOffset + static_cast<size_t>(port)] < kSlowBaudCodes;
  }
  return s;
}

// The current fix, velocity and guidance; false when no receiver fix exists
// or it is 68 s old or older.
bool ReadFixData(NmeaFixData& d) {
  FixHeader header{};
  if (GetCurrentFix(d.fix, header) == 0) return false;
  if ((StatusFlags().load() & kStatusReceiverPosition) == 0) return false;
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  // The week difference carries the age over a week change: now second 5, fix at second 604790.6
  // of the week before, gives 5 + 604800 - 604790 = 15. A fix ahead of the clock has a negative
  // age and counts as fresh.
  const int64_t age = seconds + int64_t{week - d.fix.week} * kSecondsPerWeek -
                      static_cast<int64_t>(d.fix.secondsOfWeek);
  if (age >= kOldestAge) return false;
  d.stale = age > kStaleAge;
  GetVelocity(d.velocity);
  d.navValid = GetNavSolution(d.nav) != 0;
  return true;
}

// A builder without data leaves its text empty; such a text, or one that is not Ok, is dropped
// here instead of reaching the port.
void Send(const NmeaSentenceText& text) {
  if (text.Ok() && text.Length() > 0) SendNmeaSentence(text.Data(), text.Length());
}

using Builder = void (*)(const NmeaFixData&, NmeaSentenceText&);

// Each builder gets a fresh text, so one that fails or stays empty does not affect the sentences
// after it.
void SendEach(const NmeaFixData& d, std::initializer_list<Builder> builders) {
  for (Builder build : builders) {
    NmeaSentenceText text;
    build(d, text);
    Send(text);
  }
}

void SendSatellitesAndStatus(bool slowLine) {
  // On a slow line GSV and ST take turns, GSV first.
  static std::atomic<bool> statusTurn{false};
  // The exchange returns the old value, false on the first call, which gives GSV the first turn.
  // The turn also flips on a fast line, where it has no effect.
  const bool turn = statusTurn.exchange(!statusTurn.load());
  const bool gsv = !slowLine || !turn;
  const bool st = !slowLine || turn;
  if (gsv) {
    NmeaSentenceText text;
    BuildGsvSentences(ReadNmeaSatelliteData(), text);
    Send(text);
  }
  if (st) {
    NmeaSentenceText text;
    BuildStSentence(ReadNmeaStatusData(), text);
    Send(text);
  }
}

// Sets 1 and 2 differ only in their first sentence and stay silent without a usable fix. Set 3
// sends satellites and status even then.
void SendSentenceSet(const Schedule& s) {
  NmeaFixData d;
  const bool fix = ReadFixData(d);
  if (fix && s.sentenceSet == 1) {
    SendEach(d, {BuildApaSentence, BuildShortGllSentence, BuildBwcSentence, BuildVtgSentence});
  } else if (fix && s.sentenceSet == 2) {
    SendEach(d, {BuildXteSentence, BuildShortGllSentence, BuildBwcSentence, BuildVtgSentence});
  } else if (s.sentenceSet == 3) {
    if (fix) {
      SendEach(d, {BuildGllSentence, BuildGgaSentence, BuildRmbSentence, BuildRmcSentence,
                   BuildApbSentence, BuildGsaSentence});
    }
    SendSatellitesAndStatus(s.slowLine);
  }
}

}  // namespace

void SetNmeaOutputMode(NmeaOutputMode mode) { OutputMode().store(static_cast<uint32_t>(mode)); }

NmeaOutputMode GetNmeaOutputMode() { return static_cast<NmeaOutputMode>(OutputMode().load()); }

void PauseNmeaOutput() {
  // With 500 waypoints the pause is 800 ticks, about 27 minutes at 2 s each. The cap at 65535
  // keeps a large count from wrapping in the 16-bit counter.
  const int ticks = std::max(WaypointNameIndex::Count() + kPauseExtraTicks, kShortestPause);
  PauseTicks().store(static_cast<uint16_t>(std::min(ticks, 65535)));
  WakeNmeaOutput();  // the pause is counted in ticks
}

void ResumeNmeaOutput() { PauseTicks().store(0); }

uint16_t GetNmeaOutputPause() { return PauseTicks().load(); }

void RunNmeaOutput() {
  // Tested before the countdown, so a pause does not run down while this bit is set.
  if (StatusFlags().load() & kStatusSurveyInitialised) return;
  const Schedule schedule = ReadSchedule();
  uint16_t pause = PauseTicks().load();
  // Takes one tick off the pause. A failed exchange reloads `pause`, so a new pause or a resume
  // from another thread is not overwritten with an old count. After success `pause` still holds
  // the value before the decrement: a count of 1 stores 0 but skips this tick too, so a pause of n
  // skips n ticks.
  while (pause != 0 && !PauseTicks().compare_exchange_weak(pause, static_cast<uint16_t>(pause - 1))) {
  }
  if (pause != 0) return;
  if (schedule.sentenceSet != 0) SendSentenceSet(schedule);
}

bool SendNmeaSentence(const char* text, size_t length) {
  if (text == nullptr || length == 0) return false;
  switch (GetNmeaOutputMode()) {
    case NmeaOutputMode::kHubCom1:
      return WritePortLocked(text, length, SerialPortHub::GetCom1Port());
    case NmeaOutputMode::kDedicatedPort: {
      uint32_t written = 0;
      SerialPort& port = NmeaOutputPort();
      return port.IsOpen() && port.Write(text, static_cast<uint32_t>(length), written) &&
             written == length;
    }
    case NmeaOutputMode::kNone:
      break;
  }
  return false;
}

bool NmeaOutputTickHasWork() {
  // A pause counts as work even with no set chosen; otherwise the worker would sleep and the count
  // would stand still.
  if (PauseTicks().load() != 0) return true;
  if (ReadSchedule().sentenceSet != 0) return true;
  const ReceiverRecorders& recorders = GetReceiverRecorders();
  if (recorders.beforeOutputTick == nullptr && recorders.afterOutputTick == nullptr) return false;
  // Recorders that give no wantsOutputTick are taken to want every tick.
  return recorders.wantsOutputTick == nullptr || recorders.wantsOutputTick();
}

void WakeNmeaOutput() { GetOutputTickWorker().Wake(); }

uint32_t OutputTickWorker::Run() {
  const Clock::time_point start = Clock::now();
  while (WaitForNextTick(start)) {
    const ReceiverRecorders& recorders = GetReceiverRecorders();
    if (recorders.beforeOutputTick) recorders.beforeOutputTick();
    RunNmeaOutput();
    if (recorders.afterOutputTick) recorders.afterOutputTick();
    IdleHook();
  }
  return 1;
}

bool OutputTickWorker::WaitForNextTick(Clock::time_point start) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stop_) return false;
    // Cleared before the question is asked, not after it: clearing later would erase a wake-up
    // that came during the check, and the worker could sleep on with work waiting.
    woken_ = false;
    // Asked with the lock free (it reads the settings and the recorders);
    // a wake-up meanwhile is kept in woken_.
    lock.unlock();
    const bool work = NmeaOutputTickHasWork();
    lock.lock();
    auto interrupted = [this] { return stop_ || woken_; };
    if (!work) {
      // Nothing to send or record: asleep until something changes that.
      wake_.wait(lock, interrupted);
      continue;
    }
    // The ticks fall on the worker's start plus whole periods: the next one
    // after now.
    const auto periods = (Clock::now() - start) / kTickPeriod + 1;
    // False means the time came without a stop or wake-up, so the tick is due. Otherwise the loop
    // asks again and does not tick early.
    if (!wake_.wait_until(lock, start + periods * kTickPeriod, interrupted)) return true;
  }
}

void OutputTickWorker::Wake() {
  {
    // Set under the mutex, so the change cannot slip in between the worker's test of the flag and
    // its falling asleep, where the notification would be lost.
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

void OutputTickWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
}

// stop_ stays set after a stop; without this reset a new thread's Run would return at once.
void OutputTickWorker::Rearm() {
  std::lock_guard lock(mutex_);
  stop_ = false;
  woken_ = false;
}

OutputTickWorker& GetOutputTickWorker() {
  static auto* worker = new OutputTickWorker;
  return *worker;
}

namespace {

// Null while no thread runs. No lock guards it, so starting and stopping must not overlap.
std::unique_ptr<WorkerThread>& OutputThread() {
  static std::unique_ptr<WorkerThread> thread;
  return thread;
}

}  // namespace

void StartNmeaOutput() {
  if (OutputThread()) return;
  GetOutputTickWorker().Rearm();
  OutputThread() = std::make_unique<WorkerThread>(&GetOutputTickWorker());
}

void StopNmeaOutput() {
  std::unique_ptr<WorkerThread>& thread = OutputThread();
  if (!thread) return;
  thread->StopRunnable();
  // Waits without limit for Run to return, so this must not be called from the worker's own
  // thread.
  thread->Wait(kWaitForever);
  thread.reset();
}

}  // namespace ostrel
