#include "comm/serial/carrier_detector.h"

#include <atomic>

#include "platform/serial/serial_device.h"

namespace ostrel {
namespace {

class ModemStatusDetector : public CarrierDetector {
 public:
  bool IsCarrierOn(const serial::SerialDevice& device) override {
    uint32_t status = 0;
    if (!device.GetModemStatus(status)) return false;
    return (status & serial::kModemRlsdOn) != 0;
  }
};

std::atomic<CarrierDetector*> testDetector{nullptr};

}  // namespace

CarrierDetector& ActiveCarrierDetector() {
  static ModemStatusDetector modemStatus;
  CarrierDetector* detector = testDetector.load();
  return detector != nullptr ? *detector : modemStatus;
}

void SetCarrierDetectorForTest(CarrierDetector* detector) { testDetector.store(detector); }

}  // namespace ostrel
