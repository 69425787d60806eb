#include "comm/serial/serial_reader_runnable.h"

#include <chrono>
#include <string>
#include <thread>

namespace ostrel {
namespace {

constexpr uint32_t kReaderExitCode = 2;
constexpr uint32_t kCarrierCheckMs = 1000;
constexpr uint32_t kCarrierSliceMs = 50;
constexpr uint32_t kReaderEvents = serial::kEventRxChar | serial::kEventRlsd;
// A waiter that missed its wake-up still looks at the stop flag this often.
constexpr uint32_t kEventWaitMs = 1000;

}  // namespace

SerialReaderRunnable::SerialReaderRunnable(SerialPort* port, RingBuffer* ring)
    : port_(port), ring_(ring), buffer_(new uint8_t[kReaderBlockSize]) {}

SerialReaderRunnable::~SerialReaderRunnable() { Stop(); }

void SerialReaderRunnable::Stop() {
  std::lock_guard lock(maskMutex_);
  stop_.store(true);
  if (port_->IsOpen()) port_->SetEventMask(0);
}

bool SerialReaderRunnable::ArmEvents() {
  std::lock_guard lock(maskMutex_);
  if (Stopped()) return false;
  port_->SetEventMask(kReaderEvents);
  return true;
}

void SerialReaderRunnable::ClosePort() {
  std::lock_guard lock(maskMutex_);
  port_->Close();
}

bool SerialReaderRunnable::WaitForCarrier() {
  while (!Stopped()) {
    if (port_->IsCarrierOn()) {
      std::string name = port_->GetName();
      std::lock_guard lock(maskMutex_);
      port_->Close();
      port_->Open(name);
      return !Stopped();
    }
    // Sleep a second in slices, so that a stop is seen soon.
    for (uint32_t slept = 0; slept < kCarrierCheckMs && !Stopped(); slept += kCarrierSliceMs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kCarrierSliceMs));
    }
  }
  return false;
}

void SerialReaderRunnable::Drain() {
  for (;;) {
    uint32_t errors = 0;
    uint32_t queued = 0;
    if (!port_->ClearError(errors, queued) || queued == 0) return;
    uint32_t got = 0;
    if (!port_->Read(buffer_.get(), std::min(queued, kReaderBlockSize), got, 0)) return;
    for (uint32_t i = 0; i < got; ++i) ring_->Put(buffer_[i]);
    if (got == 0) return;
  }
}

uint32_t SerialReaderRunnable::Run() {
  if (port_->IsUsbFunction() && !Stopped()) WaitForCarrier();
  port_->SetTimeouts(kPortReadInterval, kPortReadMultiplier, kPortReadConstant);
  bool carrierWasOn = port_->IsCarrierOn();
  while (ArmEvents()) {
    uint32_t events = 0;
    if (!port_->WaitEvent(events, kEventWaitMs)) {
      // A closed port (a failed reopen) has nothing more to read.
      if (!port_->IsOpen()) break;
      continue;
    }
    if (events & serial::kEventRxChar) {
      Drain();
      continue;
    }
    if (!port_->IsUsbFunction()) continue;
    // The carrier is looked at too, since a line without modem events only
    // shows its change through the detector.
    bool carrierOn = port_->IsCarrierOn();
    bool changed = (events & serial::kEventRlsd) != 0 || carrierOn != carrierWasOn;
    carrierWasOn = carrierOn;
    if (changed && !Stopped() && !WaitForCarrier()) break;
    carrierWasOn = port_->IsCarrierOn();
  }
  ClosePort();
  return kReaderExitCode;
}

}  // namespace ostrel
