// How a port learns whether the far end's carrier (receive-line-signal
// detect) is on. The real answer comes from the line's modem status; a host
// line without modem lines (a pseudo-terminal) never reports one, so tests put
// their own detector in its place.
#pragma once

namespace ostrel {

namespace serial {
class SerialDevice;
}

class CarrierDetector {
 public:
  virtual ~CarrierDetector() = default;
  virtual bool IsCarrierOn(const serial::SerialDevice& device) = 0;
};

// The detector every port asks: the modem-status one unless a test set its own.
CarrierDetector& ActiveCarrierDetector();
// Null puts the modem-status detector back.
void SetCarrierDetectorForTest(CarrierDetector* detector);

}  // namespace ostrel
