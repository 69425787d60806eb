/*
 * Chooses which detector answers for the carrier and runs the registered callbacks when that
 * answer may have changed. A test's detector, while set, takes the place of the modem-status one,
 * and swapping it also notifies, so waiting readers ask again. Watches and notifier share one list
 * of callback addresses under one mutex.
 */
#include "comm/serial/carrier_detector.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/serial/serial_device.h"

namespace ostrel {
namespace {

class ModemStatusDetector : public CarrierDetector {
 public:
  bool IsCarrierOn(const serial::SerialDevice& device) override {
    uint32_t status = 0;
    // A failed status query counts as carrier off.
    if (!device.GetModemStatus(status)) return false;
    return (status & serial::kModemRlsdOn) != 0;
  }
};

std::atomic<CarrierDetector*> testDetector{nullptr};

// The live watches. Never destroyed: a reader thread may end while the
// process ends.
struct Watches {
  std::mutex mutex;
  std::vector<const std::function<void()>*> callbacks;
};

Watches& TheWatches() {
  static auto* watches = new Watches;
  return *watches;
}

}  // namespace

CarrierDetector& ActiveCarrierDetector() {
  static ModemStatusDetector modemStatus;
  CarrierDetector* detector = testDetector.load();
  return detector != nullptr ? *detector : modemStatus;
}

void SetCarrierDetectorForTest(CarrierDetector* detector) {
  testDetector.store(detector);
  NotifyCarrierChange();
}

void NotifyCarrierChange() {
  Watches& w = TheWatches();
  // Held while the callbacks run, so a watch's destructor waits for them and no callback is called
  // after its watch is gone.
  std::lock_guard lock(w.mutex);
  for (const std::function<void()>* onChange : w.callbacks) (*onChange)();
}

CarrierWatch::CarrierWatch(std::function<void()> onChange) : onChange_(std::move(onChange)) {
  Watches& w = TheWatches();
  std::lock_guard lock(w.mutex);
  w.callbacks.push_back(&onChange_);
}

CarrierWatch::~CarrierWatch() {
  Watches& w = TheWatches();
  std::lock_guard lock(w.mutex);
  w.callbacks.erase(std::remove(w.callbacks.begin(), w.callbacks.end(), &onChange_), w.callbacks.end());
}

}  // namespace ostrel
