#include "comm/receiver/link/receiver_link_thread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "comm/receiver/decode/receiver_decode_position.h"
#include "comm/receiver/decode/receiver_message_handler.h"
#include "frame/device/device_clock.h"
#include "navigation/almanac/almanac_store.h"
#include "frame/time/gps_clock.h"
#include "frame/time/utc_time.h"

namespace ostrel {
namespace {

// A receiver port absent at start is tried again after a second, then after
// twice the previous pause, up to ten seconds. One whose line failed is
// tried every second: a receiver unplugged or restarted is usually back
// soon, and its user waits for it.
constexpr uint32_t kOpenRetryMs = 1000;
constexpr uint32_t kLongestOpenRetryMs = 10000;
constexpr uint32_t kSettleMs = 500;
// What the reader waits for on the line: received bytes, and its failure.
constexpr uint32_t kLinkEvents = serial::kEventRxChar | serial::kEventError;

std::unique_ptr<ReceiverMessageListener> MakeProgramHandlers(ReceiverMessageRouter& router) {
  return std::make_unique<ReceiverMessageHandler>(&router);
}

std::atomic<ReceiverHandlerFactory> handlerFactory{nullptr};

}  // namespace

void SetReceiverHandlerFactoryForTest(ReceiverHandlerFactory factory) { handlerFactory.store(factory); }

ReceiverLinkThread& GetReceiverLinkThread() {
  // Never destroyed: a thread that outlives the shutdown still finds it.
  static auto* runnable = new ReceiverLinkThread;
  return *runnable;
}

void ReceiverLinkThread::Rearm() {
  std::lock_guard lock(mutex_);
  stop_.store(false);
}

void ReceiverLinkThread::Stop() {
  std::lock_guard lock(mutex_);
  if (router_) router_->Stop();
  if (commander_) commander_->Stop();
  stop_.store(true);
  // A cleared event mask ends a read waiting on the line.
  if (port_.IsOpen()) port_.SetEventMask(0);
  wake_.notify_all();
}

bool ReceiverLinkThread::Pause(uint32_t ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Stopped(); });
}

bool ReceiverLinkThread::OpenPort() {
  std::lock_guard lock(mutex_);
  if (Stopped()) return false;
  port_.Open(kReceiverPortName);
  // The reader waits for received bytes through this mask; Stop clears it.
  if (port_.IsOpen()) port_.SetEventMask(kLinkEvents);
  return port_.IsOpen();
}

bool ReceiverLinkThread::OpenPortRetrying(bool afterFailure) {
  uint32_t retryMs = kOpenRetryMs;
  while (!OpenPort()) {
    if (!Pause(retryMs)) return false;
    if (!afterFailure) retryMs = std::min(2 * retryMs, kLongestOpenRetryMs);
  }
  return true;
}

void ReceiverLinkThread::DropFailedPort() {
  ClosePort();
  DecodeReceiverGone();
  std::fprintf(stderr, "ostrel: the receiver's line (%s) failed; looking for the receiver again every second\n",
               kReceiverPortName);
}

void ReceiverLinkThread::ClosePort() {
  std::lock_guard lock(mutex_);
  port_.Close();
}

void ReceiverLinkThread::MakeObjects() {
  auto reader = std::make_unique<ReceiverPortReader>(&port_);
  auto router = std::make_unique<ReceiverMessageRouter>(reader.get());
  ReceiverHandlerFactory factory = handlerFactory.load();
  auto handlers = (factory != nullptr ? factory : MakeProgramHandlers)(*router);
  auto commander = std::make_unique<ReceiverCommander>(router.get(), &port_);
  std::lock_guard lock(mutex_);
  // Objects of an earlier run go, the newest first.
  commander_.reset();
  handlers_.reset();
  router_.reset();
  reader_ = std::move(reader);
  router_ = std::move(router);
  handlers_ = std::move(handlers);
  commander_ = std::move(commander);
  // A stop that came while they were made reaches them too.
  if (Stopped()) {
    router_->Stop();
    commander_->Stop();
  }
}

void ReceiverLinkThread::SeedGpsClock() {
  int16_t week = 0;
  double seconds = 0.0;
  GetSystemClockWeekSeconds(week, seconds);
  UtcToGps(week, seconds);
  SetGpsClockFromReceiver(seconds, week);
}

uint32_t ReceiverLinkThread::Run() {
  // Once more from the opening of the port, as at start, each time the
  // line fails under the link.
  for (bool afterFailure = false;; afterFailure = true) {
    if (!OpenPortRetrying(afterFailure) || Stopped()) {
      ClosePort();
      return afterFailure ? kLinkEndedNormally : kLinkStoppedBeforeOpen;
    }
    AlmanacStore::Validate(0);
    port_.SetBaud(kReceiverBaud);
    Pause(kSettleMs);
    port_.Purge(serial::kPurgeTxClear | serial::kPurgeRxClear);
    Pause(kSettleMs);
    MakeObjects();
    SeedGpsClock();
    if (!commander_->Setup()) {
      if (!Stopped() && port_.HasFailed()) {
        DropFailedPort();
        continue;
      }
      ClosePort();
      return kLinkSetupFailed;
    }
    router_->Run();
    if (Stopped() || !port_.HasFailed()) break;
    DropFailedPort();
  }
  commander_->SendAllOff();
  ClosePort();
  return kLinkEndedNormally;
}

}  // namespace ostrel
