#include "comm/serial/serial_reader_runnable.h"

#include <chrono>
#include <optional>
#include <string>

#include "comm/serial/carrier_detector.h"

namespace ostrel {
namespace {

constexpr uint32_t kReaderExitCode = 2;
// A line with modem lines is looked at this often for its carrier while the
// reader waits for it to come on, and its waits for bytes end this often for
// a look too: Linux gives no event of a modem-line change that a wait could
// end on (its device looks at the lines every 250 ms during a wait that asks
// for their events, and this look catches a change made between the
// reader's last look and the start of its wait). A line without modem lines
// changes its carrier only by a detector's notice, which wakes the reader.
constexpr auto kModemCarrierCheck = std::chrono::milliseconds(1000);
constexpr uint32_t kModemCarrierWatchMs = 1000;

}  // namespace

SerialReaderRunnable::SerialReaderRunnable(SerialPort* port, RingBuffer* ring)
    : port_(port), ring_(ring), buffer_(new uint8_t[kReaderBlockSize]) {}

SerialReaderRunnable::~SerialReaderRunnable() { Stop(); }

void SerialReaderRunnable::Stop() {
  {
    std::lock_guard lock(maskMutex_);
    stop_.store(true);
    armedMask_ = 0;
    if (port_->IsOpen()) port_->SetEventMask(0);
  }
  stopped_.notify_all();
}

bool SerialReaderRunnable::ArmEvents(uint32_t mask) {
  std::lock_guard lock(maskMutex_);
  if (Stopped()) return false;
  armedMask_ = mask;
  port_->SetEventMask(mask);
  return true;
}

void SerialReaderRunnable::CarrierMayHaveChanged() {
  {
    std::lock_guard lock(maskMutex_);
    ++carrierNotices_;
    // Setting the mask again ends a wait for bytes in progress (or the next
    // one, which began before this look).
    if (!Stopped() && armedMask_ != 0 && port_->IsOpen()) port_->SetEventMask(armedMask_);
  }
  stopped_.notify_all();
}

void SerialReaderRunnable::ClosePort() {
  std::lock_guard lock(maskMutex_);
  port_->Close();
}

bool SerialReaderRunnable::WaitForCarrier() {
  std::unique_lock lock(maskMutex_);
  while (!Stopped()) {
    const uint64_t seen = carrierNotices_;
    if (port_->IsCarrierOn()) {
      std::string name = port_->GetName();
      port_->Close();
      port_->Open(name);
      return !Stopped();
    }
    // Until a stop or a detector's notice; a line with modem lines is looked
    // at again each second.
    auto woken = [this, seen] { return Stopped() || carrierNotices_ != seen; };
    if (port_->HasModemLines()) {
      stopped_.wait_for(lock, kModemCarrierCheck, woken);
    } else {
      stopped_.wait(lock, woken);
    }
  }
  return false;
}

void SerialReaderRunnable::Drain() {
  // What the line holds, a block at a time; a short block was all of it.
  for (;;) {
    uint32_t got = 0;
    if (!port_->ReadNow(buffer_.get(), kReaderBlockSize, got) || got == 0) return;
    ring_->Put(buffer_.get(), got);
    if (got < kReaderBlockSize) return;
  }
}

uint32_t SerialReaderRunnable::Run() {
  const bool watchCarrier = port_->IsUsbFunction();
  // A detector's notice wakes the waits below while the thread runs.
  std::optional<CarrierWatch> watch;
  if (watchCarrier) watch.emplace([this] { CarrierMayHaveChanged(); });
  if (watchCarrier && !Stopped()) WaitForCarrier();
  port_->SetTimeouts(kPortReadInterval, kPortReadMultiplier, kPortReadConstant);
  const uint32_t mask = watchCarrier ? serial::kEventRxChar | serial::kEventRlsd : serial::kEventRxChar;
  // The mask stays armed across waits; it is armed again after a reopen.
  bool armed = ArmEvents(mask);
  // The mask's changes up to the last look at the carrier: a notice after
  // that look sets the mask again and so ends the next wait at once.
  uint64_t looked = port_->EventMaskChanges();
  bool carrierWasOn = watchCarrier && port_->IsCarrierOn();
  while (armed && !Stopped()) {
    const uint32_t waitMs = watchCarrier && port_->HasModemLines() ? kModemCarrierWatchMs : serial::kMaxTimeout;
    uint32_t events = 0;
    const bool waited =
        watchCarrier ? port_->WaitEvent(events, waitMs, looked) : port_->WaitEvent(events, waitMs);
    if (!waited) {
      // A closed port (a failed reopen) has nothing more to read.
      if (!port_->IsOpen()) break;
      continue;
    }
    if (events & serial::kEventRxChar) {
      Drain();
      continue;
    }
    if (!watchCarrier) continue;
    // The carrier is looked at too, since a line without modem events only
    // shows its change through the detector.
    looked = port_->EventMaskChanges();
    bool carrierOn = port_->IsCarrierOn();
    bool changed = (events & serial::kEventRlsd) != 0 || carrierOn != carrierWasOn;
    carrierWasOn = carrierOn;
    if (!changed) continue;
    if (Stopped() || !WaitForCarrier()) break;
    armed = ArmEvents(mask);
    looked = port_->EventMaskChanges();
    carrierWasOn = port_->IsCarrierOn();
  }
  ClosePort();
  return kReaderExitCode;
}

}  // namespace ostrel
