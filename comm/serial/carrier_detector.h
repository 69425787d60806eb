// How a port learns whether the far end's carrier (receive-line-signal
// detect) is on. The real answer comes from the line's modem status; a host
// line without modem lines (a pseudo-terminal) never reports one, so tests put
// their own detector in its place.
//
// Nobody asks a detector on a clock: a port reader asks it when it starts and
// when something can have changed the answer. A line's modem-line changes
// are port events; any other detector announces each change of its answer
// with NotifyCarrierChange, which wakes the readers that watch the carrier.
#pragma once
#include <functional>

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

// Tells every watcher that a detector's answer may have changed; any thread.
void NotifyCarrierChange();

// While it lives, NotifyCarrierChange calls onChange (on the notifying
// thread; onChange must not create or destroy a watch).
class CarrierWatch {
 public:
  explicit CarrierWatch(std::function<void()> onChange);
  ~CarrierWatch();
  CarrierWatch(const CarrierWatch&) = delete;
  CarrierWatch& operator=(const CarrierWatch&) = delete;

 private:
  std::function<void()> onChange_;
};

}  // namespace ostrel
