#include "comm/serial/serial_reader_runnable.h"

#include <chrono>
#include <string>

namespace ostrel {
namespace {

constexpr uint32_t kReaderExitCode = 2;
constexpr auto kCarrierCheck = std::chrono::milliseconds(1000);
// The USB-function port asks its carrier detector this often while it waits
// for bytes; every other port sleeps until bytes come or it is stopped.
constexpr uint32_t kCarrierWatchMs = 1000;

}  // namespace

SerialReaderRunnable::SerialReaderRunnable(SerialPort* port, RingBuffer* ring)
    : port_(port), ring_(ring), buffer_(new uint8_t[kReaderBlockSize]) {}

SerialReaderRunnable::~SerialReaderRunnable() { Stop(); }

void SerialReaderRunnable::Stop() {
  {
    std::lock_guard lock(maskMutex_);
    stop_.store(true);
    if (port_->IsOpen()) port_->SetEventMask(0);
  }
  stopped_.notify_all();
}

bool SerialReaderRunnable::ArmEvents(uint32_t mask) {
  std::lock_guard lock(maskMutex_);
  if (Stopped()) return false;
  port_->SetEventMask(mask);
  return true;
}

void SerialReaderRunnable::ClosePort() {
  std::lock_guard lock(maskMutex_);
  port_->Close();
}

bool SerialReaderRunnable::WaitForCarrier() {
  std::unique_lock lock(maskMutex_);
  while (!Stopped()) {
    if (port_->IsCarrierOn()) {
      std::string name = port_->GetName();
      port_->Close();
      port_->Open(name);
      return !Stopped();
    }
    // A second between looks; a stop ends the wait at once.
    stopped_.wait_for(lock, kCarrierCheck, [this] { return Stopped(); });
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
  if (watchCarrier && !Stopped()) WaitForCarrier();
  port_->SetTimeouts(kPortReadInterval, kPortReadMultiplier, kPortReadConstant);
  const uint32_t mask = watchCarrier ? serial::kEventRxChar | serial::kEventRlsd : serial::kEventRxChar;
  const uint32_t waitMs = watchCarrier ? kCarrierWatchMs : serial::kMaxTimeout;
  bool carrierWasOn = watchCarrier && port_->IsCarrierOn();
  // The mask stays armed across waits; it is armed again after a reopen.
  bool armed = ArmEvents(mask);
  while (armed && !Stopped()) {
    uint32_t events = 0;
    if (!port_->WaitEvent(events, waitMs)) {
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
    bool carrierOn = port_->IsCarrierOn();
    bool changed = (events & serial::kEventRlsd) != 0 || carrierOn != carrierWasOn;
    carrierWasOn = carrierOn;
    if (!changed) continue;
    if (Stopped() || !WaitForCarrier()) break;
    carrierWasOn = port_->IsCarrierOn();
    armed = ArmEvents(mask);
  }
  ClosePort();
  return kReaderExitCode;
}

}  // namespace ostrel
