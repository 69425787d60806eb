// The thread body that moves a port's received bytes into its ring. It never
// waits for the ring's readers. It sleeps until bytes come, then takes what
// the line holds in one read (a block at most) and puts it in the ring in one
// go. On the USB-function port nothing is read until the far end's carrier
// is on; after a carrier change the port is closed and opened again once the
// carrier is back. Only that port watches the carrier: the carrier
// detector's notice (carrier_detector.h) ends its wait, and a line with
// modem lines is also looked at each second (their changes wake no wait).
//
// Stop may come from any thread at any moment: it sets the stop flag and
// clears the port's event mask under the same lock that the thread takes to
// arm the mask, so a thread about to wait either sees the flag or is woken.
// The thread closes its port on its way out.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "comm/serial/ring_buffer.h"
#include "comm/serial/serial_port.h"
#include "frame/base/worker_thread.h"

namespace ostrel {

inline constexpr uint32_t kReaderBlockSize = 1200;

class SerialReaderRunnable : public Runnable {
 public:
  SerialReaderRunnable(SerialPort* port, RingBuffer* ring);
  ~SerialReaderRunnable() override;

  // Returns 2.
  uint32_t Run() override;
  void Stop() override;

 private:
  bool Stopped() const { return stop_.load(); }
  // Waits until the carrier is on (looked at again at each notice, and each
  // second on a line with modem lines) and reopens the port; false when
  // stopped meanwhile.
  bool WaitForCarrier();
  // Arms the event mask unless stopped; false when stopped.
  bool ArmEvents(uint32_t mask);
  // A detector's notice: ends the wait in progress.
  void CarrierMayHaveChanged();
  void Drain();
  void ClosePort();

  SerialPort* port_;
  RingBuffer* ring_;
  std::atomic<bool> stop_{false};
  std::mutex maskMutex_;
  std::condition_variable stopped_;
  uint32_t armedMask_ = 0;        // under maskMutex_
  uint64_t carrierNotices_ = 0;   // under maskMutex_
  std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace ostrel
