#include "comm/receiver/link/receiver_link_thread.h"

#include <algorithm>
#include <chrono>

#include "comm/receiver/decode/receiver_message_handler.h"
#include "frame/device/device_clock.h"
#include "navigation/almanac/almanac_store.h"
#include "frame/time/gps_clock.h"
#include "frame/time/utc_time.h"

namespace ostrel {
namespace {

// An absent receiver port is tried again after a second, then after twice
// the previous pause, up to ten seconds.
constexpr uint32_t kOpenRetryMs = 1000;
constexpr uint32_t kLongestOpenRetryMs = 10000;
constexpr uint32_t kSettleMs = 500;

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
  if (port_.IsOpen()) port_.SetEventMask(serial::kEventRxChar);
  return port_.IsOpen();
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
  for (uint32_t retryMs = kOpenRetryMs; !OpenPort(); retryMs = std::min(2 * retryMs, kLongestOpenRetryMs)) {
    if (!Pause(retryMs)) break;
  }
  if (Stopped()) {
    ClosePort();
    return kLinkStoppedBeforeOpen;
  }
  AlmanacStore::Validate(0);
  port_.SetBaud(kReceiverBaud);
  Pause(kSettleMs);
  port_.Purge(serial::kPurgeTxClear | serial::kPurgeRxClear);
  Pause(kSettleMs);
  MakeObjects();
  SeedGpsClock();
  if (!commander_->Setup()) {
    ClosePort();
    return kLinkSetupFailed;
  }
  router_->Run();
  commander_->SendAllOff();
  ClosePort();
  return kLinkEndedNormally;
}

}  // namespace ostrel
